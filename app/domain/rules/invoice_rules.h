#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QString>

#include "domain/rules/invoice_rule_def.h"
#include "domain/rules/rule_bundle.h"
#include "domain/rules/unmet_condition.h"
#include "domain/sale/sale_document.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// The catalogue's category of a line's product, which may know better than
/// the line itself; nullopt when it does not know.
using LineCategoryLookup = std::function<std::optional<QString>(const SaleLine& line)>;

/// What evaluation needs to know about the sale's customer besides the document.
struct InvoiceRuleCustomer {
    /// The customer is the location's walk-in customer.
    bool customerIsDefault = false;
    /// Stored custom-field values of the customer (field id → value); the
    /// document's own customer fields win over them.
    QHash<QString, QString> customerValues{};
    /// Id of the location's walk-in customer.
    QString defaultCustomerId{};
};

/// The conditions of the bundle's rules that the sale does not meet: first
/// "customer_required" of customer rules in rule order, then missing fields
/// by the field's sort order (ties in the order found), then missing
/// confirmations by the rule's registration time (ties in rule order). Empty
/// when the sale may proceed, when the bundle is off, and for returns and
/// paused documents. A value counts as filled only when it passes
/// validateCustomFieldValue.
std::vector<UnmetCondition> evaluateInvoiceRules(const RuleBundle& bundle, const SaleDocument& sale,
                                                 const LineCategoryLookup& categoryOf,
                                                 const InvoiceRuleCustomer& customer = {});

/// Indexes of the lines a rule applies to, or nullopt when it does not apply
/// to this sale at all. Lines with a quantity of 0 or less and removed lines
/// (status "9") never count; scope "all" applies even to a sale without lines.
std::optional<std::vector<std::int64_t>> matchingLines(const InvoiceRuleDef& rule, const SaleDocument& sale,
                                                       const LineCategoryLookup& categoryOf);

/// Rules apply to everything except return bills and paused documents.
bool isRuleCheckedSale(const SaleDocument& sale);

/// The sale names a customer who is not the walk-in customer.
bool isRealCustomer(const SaleDocument& sale, bool customerIsDefault, const QString& defaultCustomerId);

/// Whether some "require_field" rule for `fieldId` applies to the line at
/// `lineIndex` of the sale (the line dialog marks the field as required).
/// Ignores whether the bundle is off.
bool lineRequiresField(const RuleBundle& bundle, const SaleDocument& sale, std::int64_t lineIndex,
                       const QString& fieldId, const LineCategoryLookup& categoryOf);
/// The same for a line given by itself: a line of `sale.details`, or the line
/// there with the same id; false when it is not on the sale.
bool lineRequiresField(const RuleBundle& bundle, const SaleDocument& sale, const SaleLine& line, const QString& fieldId,
                       const LineCategoryLookup& categoryOf);

}  // namespace vyk
