/*
 * Checks a sale against the back office's invoice rules and lists the conditions still unmet.
 * evaluateInvoiceRules() asks matchingLines() whether each rule applies and to which lines, then
 * tests it by kind: a real customer, a filled field or a given confirmation. Unmet conditions are
 * gathered in three lists, so the result runs from customer to field to confirmation conditions.
 * lineRequiresField() uses the same matching to answer for a single line.
 */
#include "domain/rules/invoice_rules.h"

#include <algorithm>

#include "domain/custom_fields/custom_field_value.h"

namespace vyk {

namespace {

// An absent value is never filled; a present one must also pass the field's own validation.
bool isFilled(const CustomFieldDef& field, const std::optional<QString>& value) {
    return value && validateCustomFieldValue(field, *value).isValid();
}

// The result points into bundle.fields, so it holds only while the bundle lives unchanged; nullptr
// means the bundle has no such field.
const CustomFieldDef* findField(const RuleBundle& bundle, const QString& fieldId) {
    for (const CustomFieldDef& field : bundle.fields)
        if (field.customFieldId == fieldId) return &field;
    return nullptr;
}

// Carries the field's sort order beside the condition until sorting is done; only the condition
// reaches the result.
struct FieldCondition {
    UnmetCondition condition;
    std::int64_t sortOrder;
};

struct ConfirmationCondition {
    UnmetCondition condition;
    QString regDttm;
};

}  // namespace

// No rule applies to a return bill or to a document with dispStatus "4".
bool isRuleCheckedSale(const SaleDocument& sale) {
    return !sale.isReturnBill() && sale.dispStatus != u"4";
}

// Any one sign of the default customer is enough to refuse: the sale's flag, the caller's flag or
// an id equal to the default one. An empty defaultCustomerId skips the id comparison.
bool isRealCustomer(const SaleDocument& sale, bool customerIsDefault, const QString& defaultCustomerId) {
    const QString id = sale.customerId.trimmed();
    if (id.isEmpty() || sale.isDefaultCustomer || customerIsDefault) return false;
    const QString walkIn = defaultCustomerId.trimmed();
    return walkIn.isEmpty() || walkIn != id;
}

// nullopt means the rule does not apply, while an empty list means it applies to the sale but to
// no line. Only scope "all" can give the empty list, so a customer or confirm rule of that scope
// still holds when no line counts.
std::optional<std::vector<std::int64_t>> matchingLines(const InvoiceRuleDef& rule, const SaleDocument& sale,
                                                       const LineCategoryLookup& categoryOf) {
    if (!isRuleCheckedSale(sale)) return std::nullopt;
    const bool byCategory = rule.itemScope == u"category";
    const bool byProduct = rule.itemScope == u"product";
    const QStringList& categoryIds = rule.expandedCategoryIds.isEmpty() ? rule.itemIds : rule.expandedCategoryIds;

    std::vector<std::int64_t> lines;
    for (std::size_t i = 0; i < sale.details.size(); ++i) {
        const SaleLine& line = sale.details[i];
        // Skipped lines keep their place in the numbering, as results are positions in
        // sale.details: under scope "all", three lines with the first at quantity 0 give 1 and 2.
        if (line.quantity <= Decimal(0) || line.dispStatus == u"9") continue;
        bool counts = true;
        if (byCategory) {
            // The lookup wins over the line's own category even when it returns an empty text,
            // which then matches nothing; only nullopt falls back to productCategoryId.
            std::optional<QString> category = categoryOf ? categoryOf(line) : std::nullopt;
            const QString id = category.value_or(line.productCategoryId).trimmed();
            counts = !id.isEmpty() && categoryIds.contains(id);
        } else if (byProduct) {
            counts = rule.itemIds.contains(line.productId.trimmed());
        }
        if (counts) lines.push_back(static_cast<std::int64_t>(i));
    }
    if (rule.itemScope == u"all" || !lines.empty()) return lines;
    return std::nullopt;
}

std::vector<UnmetCondition> evaluateInvoiceRules(const RuleBundle& bundle, const SaleDocument& sale,
                                                 const LineCategoryLookup& categoryOf,
                                                 const InvoiceRuleCustomer& customer) {
    if (bundle.isOff() || !isRuleCheckedSale(sale)) return {};

    const bool realCustomer = isRealCustomer(sale, customer.customerIsDefault, customer.defaultCustomerId);
    QHash<QString, QString> customerValues = customer.customerValues;
    // The sale's values go in last, so they override the customer's stored ones for the same
    // field.
    for (const auto& [fieldId, value] : sale.customerFields) customerValues.insert(fieldId, value);

    std::vector<UnmetCondition> customerConditions;
    std::vector<FieldCondition> fieldConditions;
    std::vector<ConfirmationCondition> confirmationConditions;

    for (const InvoiceRuleDef& rule : bundle.rules) {
        const auto lines = matchingLines(rule, sale, categoryOf);
        if (!lines) continue;
        if (rule.ruleKind == u"require_customer") {
            if (!realCustomer) customerConditions.push_back({QStringLiteral("customer_required"), rule.ruleId, {}, {}});
        } else if (rule.ruleKind == u"require_field") {
            const CustomFieldDef* field = findField(bundle, rule.fieldId);
            // Without a definition there is nothing to validate against, so the rule is skipped.
            if (!field) continue;
            if (field->targetType == u"customer") {
                // Reported among the field conditions with the field's id and sort order, so it
                // comes after those of the "require_customer" rules.
                if (!realCustomer) {
                    fieldConditions.push_back(
                        {{QStringLiteral("customer_required"), rule.ruleId, field->customFieldId, {}},
                         field->sortOrder});
                } else {
                    const auto it = customerValues.constFind(field->customFieldId);
                    const auto value = it == customerValues.cend() ? std::nullopt : std::optional<QString>(*it);
                    if (!isFilled(*field, value))
                        fieldConditions.push_back(
                            {{QStringLiteral("field_missing"), rule.ruleId, field->customFieldId, {}},
                             field->sortOrder});
                }
            } else {
                for (const std::int64_t index : *lines) {
                    const SaleLine& line = sale.details[static_cast<std::size_t>(index)];
                    if (!isFilled(*field, line.customFields.value(field->customFieldId)))
                        fieldConditions.push_back(
                            {{QStringLiteral("field_missing"), rule.ruleId, field->customFieldId, index},
                             field->sortOrder});
                }
            }
        } else if (rule.ruleKind == u"confirm") {
            const bool confirmed = std::any_of(sale.ruleConfirmations.begin(), sale.ruleConfirmations.end(),
                                               [&](const RuleConfirmation& c) { return c.ruleId == rule.ruleId; });
            if (!confirmed)
                confirmationConditions.push_back(
                    {{QStringLiteral("confirmation_missing"), rule.ruleId, {}, {}}, rule.regDttm});
        }
    }

    // Stable sorts keep insertion (and so rule) order among equals.
    std::stable_sort(fieldConditions.begin(), fieldConditions.end(),
                     [](const FieldCondition& a, const FieldCondition& b) { return a.sortOrder < b.sortOrder; });
    // The times are compared as text, which follows the clock only while the server writes them in
    // one sortable format.
    std::stable_sort(confirmationConditions.begin(), confirmationConditions.end(),
                     [](const ConfirmationCondition& a, const ConfirmationCondition& b) {
                         return a.regDttm.compare(b.regDttm) < 0;
                     });

    std::vector<UnmetCondition> result = std::move(customerConditions);
    for (FieldCondition& c : fieldConditions) result.push_back(std::move(c.condition));
    for (ConfirmationCondition& c : confirmationConditions) result.push_back(std::move(c.condition));
    return result;
}

// Tells whether a rule asks for the field on this line, not whether it is filled in. It does not
// consult bundle.isOff(), and an index out of range gives false.
bool lineRequiresField(const RuleBundle& bundle, const SaleDocument& sale, std::int64_t lineIndex,
                       const QString& fieldId, const LineCategoryLookup& categoryOf) {
    if (lineIndex < 0 || lineIndex >= static_cast<std::int64_t>(sale.details.size())) return false;
    for (const InvoiceRuleDef& rule : bundle.rules) {
        if (rule.ruleKind != u"require_field" || rule.fieldId != fieldId) continue;
        const auto lines = matchingLines(rule, sale, categoryOf);
        if (lines && std::find(lines->begin(), lines->end(), lineIndex) != lines->end()) return true;
    }
    return false;
}

// Looks for the line by address first, so lines with equal ids are told apart; a copy is then
// found by its id, the first match winning. If both fail, the index stays -1 and the other
// overload returns false.
bool lineRequiresField(const RuleBundle& bundle, const SaleDocument& sale, const SaleLine& line, const QString& fieldId,
                       const LineCategoryLookup& categoryOf) {
    const auto& details = sale.details;
    std::int64_t index = -1;
    for (std::size_t i = 0; i < details.size() && index < 0; ++i)
        if (&details[i] == &line) index = static_cast<std::int64_t>(i);
    for (std::size_t i = 0; i < details.size() && index < 0 && !line.id.isEmpty(); ++i)
        if (details[i].id == line.id) index = static_cast<std::int64_t>(i);
    return lineRequiresField(bundle, sale, index, fieldId, categoryOf);
}

}  // namespace vyk
