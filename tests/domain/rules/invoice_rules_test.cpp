/*
 * Checks which conditions of a rule bundle a sale document still fails, and in what order they are
 * reported. Small builders make lines, rules, fields and documents, which the tests pass to
 * evaluateInvoiceRules, matchingLines, lineRequiresField and isRealCustomer. A category lookup
 * goes along with most of these calls and can override the category stored on a line. A rule on a
 * line field is reported once per matching line that lacks the value, while customer and
 * confirmation conditions carry no line index.
 */
#include "domain/rules/invoice_rules.h"

#include <gtest/gtest.h>

#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::CustomFieldDef;
using vyk::Decimal;
using vyk::InvoiceRuleDef;
using vyk::RuleBundle;
using vyk::SaleDocument;
using vyk::SaleLine;
using vyk::UnmetCondition;

// The default quantity of 1 matters: lines with a zero or negative quantity are matched by no
// rule.
SaleLine line(const QString& productId, const QString& categoryId, int quantity = 1) {
    return SaleLine{.productId = productId, .productCategoryId = categoryId, .quantity = Decimal(quantity)};
}

// The arguments follow the member order of UnmetCondition. Without a line, the condition concerns
// the whole document.
UnmetCondition unmet(const QString& code, const QString& rule, const QString& field = {},
                     std::optional<std::int64_t> line = std::nullopt) {
    return {code, rule, field, line};
}

// Scope "all" needs no item ids; "product" and "category" compare them with the lines.
InvoiceRuleDef requireCustomer(const QString& id, const QString& scope = u"all"_s, QStringList items = {}) {
    return {.ruleId = id, .ruleKind = u"require_customer"_s, .itemScope = scope, .itemIds = items};
}

InvoiceRuleDef requireField(const QString& id, const QString& field, const QString& scope = u"all"_s,
                            QStringList items = {}, QStringList expanded = {}) {
    return {.ruleId = id,
            .ruleKind = u"require_field"_s,
            .fieldId = field,
            .itemScope = scope,
            .itemIds = items,
            .expandedCategoryIds = expanded};
}

InvoiceRuleDef confirm(const QString& id, const QString& regDttm) {
    return {.ruleId = id, .ruleKind = u"confirm"_s, .questionText = u"OK?"_s, .regDttm = regDttm};
}

CustomFieldDef field(const QString& id, const QString& target, std::int64_t sortOrder,
                     const QString& type = u"text"_s) {
    return {.customFieldId = id, .targetType = target, .fieldType = type, .sortOrder = sortOrder};
}

SaleDocument sale(std::vector<SaleLine> lines, const QString& customerId = u"C1"_s) {
    return SaleDocument{.customerId = customerId, .details = std::move(lines)};
}

// Knows no category for a line, so the line's own productCategoryId decides.
const vyk::LineCategoryLookup kNoLookup = [](const SaleLine&) { return std::optional<QString>(); };

TEST(InvoiceRules, ConditionsComeOutCustomerThenFieldsBySortOrderThenConfirmationsByTime) {
    RuleBundle bundle{.version = u"3"_s};
    // The fields are not listed by sort order: serial with 1 has to come out before plate with 2,
    // and tax with 5 last.
    bundle.fields = {field(u"plate"_s, u"invoice_line"_s, 2), field(u"serial"_s, u"invoice_line"_s, 1),
                     field(u"tax"_s, u"customer"_s, 5, u"number"_s)};
    // The rules are shuffled against the expected order, so passing them through in bundle order
    // would fail. The unknown kind "teleport" yields no condition and no error.
    bundle.rules = {
        confirm(u"late"_s, u"2024-05-02 08:00:00"_s),
        requireField(u"r-plate"_s, u"plate"_s),
        requireCustomer(u"r-cust"_s),
        confirm(u"early"_s, u"2024-05-01 08:00:00"_s),
        requireField(u"r-serial"_s, u"serial"_s),
        requireField(u"r-tax"_s, u"tax"_s),
        requireField(u"r-unknown"_s, u"nope"_s),  // field not in the bundle: ignored
        {.ruleId = u"r-odd"_s, .ruleKind = u"teleport"_s},
        confirm(u"done"_s, u"2024-01-01"_s),
    };
    // The empty customer id is what makes r-cust and r-tax fail.
    SaleDocument document = sale({line(u"p1"_s, u"c1"_s), line(u"p2"_s, u"c2"_s)}, QString());
    document.details[1].customFields.insert(u"plate"_s, u"51A-123"_s);
    document.ruleConfirmations.push_back({.ruleId = u"done"_s});

    const auto conditions = vyk::evaluateInvoiceRules(bundle, document, kNoLookup);
    const std::vector<UnmetCondition> expected = {
        unmet(u"customer_required"_s, u"r-cust"_s),
        unmet(u"field_missing"_s, u"r-serial"_s, u"serial"_s, 0),
        unmet(u"field_missing"_s, u"r-serial"_s, u"serial"_s, 1),
        unmet(u"field_missing"_s, u"r-plate"_s, u"plate"_s, 0),
        unmet(u"customer_required"_s, u"r-tax"_s, u"tax"_s),  // no real customer for a customer field
        unmet(u"confirmation_missing"_s, u"early"_s),
        unmet(u"confirmation_missing"_s, u"late"_s),
    };
    EXPECT_EQ(conditions, expected);
}

TEST(InvoiceRules, NothingForOffBundlesReturnsAndPausedDocuments) {
    RuleBundle bundle{.version = u"off"_s, .rules = {requireCustomer(u"r"_s)}};
    // Without a customer this document breaks the rule, so an empty result below comes from the
    // bundle or document state.
    const SaleDocument walkIn = sale({}, QString());
    EXPECT_TRUE(vyk::evaluateInvoiceRules(bundle, walkIn, kNoLookup).empty());
    bundle.version = u"1"_s;
    EXPECT_EQ(vyk::evaluateInvoiceRules(bundle, walkIn, kNoLookup).size(), 1u);  // scope "all" without lines

    SaleDocument returned = walkIn;
    // A reference to an earlier transaction marks a return, which is exempt. matchingLines then
    // gives nullopt even for a rule of scope "all".
    returned.refTransactionCode = u"xBL.240501.1.00001"_s;
    EXPECT_TRUE(vyk::evaluateInvoiceRules(bundle, returned, kNoLookup).empty());
    EXPECT_FALSE(vyk::matchingLines(bundle.rules[0], returned, kNoLookup));
    SaleDocument paused = walkIn;
    paused.dispStatus = u"4"_s;
    EXPECT_TRUE(vyk::evaluateInvoiceRules(bundle, paused, kNoLookup).empty());
}

TEST(InvoiceRules, LinesOfARule) {
    // Of indexes 0 to 4, index 1 drops out for its zero quantity and index 2 for its negative one;
    // index 3 is taken out by its status below.
    SaleDocument document = sale({line(u"p1"_s, u"c1"_s), line(u"p2"_s, u"c2"_s, 0), line(u"p3"_s, u"c3"_s, -1),
                                  line(u"p4"_s, u"c4"_s), line(u" p5 "_s, u""_s)});
    document.details[3].dispStatus = u"9"_s;
    const auto lines = [&](const InvoiceRuleDef& rule, const vyk::LineCategoryLookup& lookup = kNoLookup) {
        return vyk::matchingLines(rule, document, lookup);
    };
    using Lines = std::optional<std::vector<std::int64_t>>;
    // The indexes point into document.details, not into a filtered list, hence 0 and 4 instead of
    // 0 and 1.
    EXPECT_EQ(lines(requireCustomer(u"r"_s)), (Lines{{0, 4}}));
    // The id " p5 " matches after trimming; p2 is listed too, but its quantity is zero.
    EXPECT_EQ(lines(requireCustomer(u"r"_s, u"product"_s, {u"p5"_s, u"p2"_s})), (Lines{{4}}));
    // No match gives nullopt, not an empty list.
    EXPECT_EQ(lines(requireCustomer(u"r"_s, u"product"_s, {u"p9"_s})), std::nullopt);
    EXPECT_EQ(lines(requireCustomer(u"r"_s, u"product"_s, {u"p4"_s})), std::nullopt);  // removed line
    EXPECT_EQ(lines(requireField(u"r"_s, u"f"_s, u"category"_s, {u"c1"_s})), (Lines{{0}}));
    // Expanded ids replace the plain ones when there are any.
    EXPECT_EQ(lines(requireField(u"r"_s, u"f"_s, u"category"_s, {u"c1"_s}, {u"c9"_s})), std::nullopt);
    // The catalogue's category wins over the line's own; nothing known falls back to the line's.
    const vyk::LineCategoryLookup lookup = [](const SaleLine& l) -> std::optional<QString> {
        // The padded category shows that the lookup's answer is trimmed as well.
        if (l.productId == u" p5 "_s) return u" c9 "_s;
        return std::nullopt;
    };
    EXPECT_EQ(lines(requireField(u"r"_s, u"f"_s, u"category"_s, {u"c1"_s}, {u"c9"_s, u"c1"_s}), lookup),
              (Lines{{0, 4}}));
    EXPECT_EQ(lines(requireField(u"r"_s, u"f"_s, u"category"_s, {u""_s})), std::nullopt);  // empty ids never match
}

TEST(InvoiceRules, CustomerFieldsOfRealAndWalkInCustomers) {
    RuleBundle bundle{.version = u"1"_s,
                      .rules = {requireField(u"r"_s, u"tax"_s)},
                      .fields = {field(u"tax"_s, u"customer"_s, 0, u"number"_s)}};
    const auto evaluate = [&](const SaleDocument& document, const vyk::InvoiceRuleCustomer& customer) {
        return vyk::evaluateInvoiceRules(bundle, document, kNoLookup, customer);
    };
    // Both results name the same rule and field and differ in code: a real customer lacks the
    // value, or there is no real customer to hold it.
    const std::vector<UnmetCondition> missing = {unmet(u"field_missing"_s, u"r"_s, u"tax"_s)};
    const std::vector<UnmetCondition> noCustomer = {unmet(u"customer_required"_s, u"r"_s, u"tax"_s)};

    const SaleDocument document = sale({line(u"p"_s, u"c"_s)}, u" C1 "_s);
    EXPECT_EQ(evaluate(document, {}), missing);
    // Dots as group separators and a comma before the decimals pass as a number.
    EXPECT_TRUE(evaluate(document, {.customerValues = {{u"tax"_s, u"1.234,5"_s}}}).empty());
    EXPECT_EQ(evaluate(document, {.customerValues = {{u"tax"_s, u"abc"_s}}}), missing);  // letters fail validation

    SaleDocument overridden = document;  // the document's own value wins
    overridden.customerFields.insert(u"tax"_s, u"42"_s);
    EXPECT_TRUE(evaluate(overridden, {.customerValues = {{u"tax"_s, u"abc"_s}}}).empty());
    // A blank value on the document still overrides the saved 42, so the field counts as missing.
    overridden.customerFields.insert(u"tax"_s, u" "_s);
    EXPECT_EQ(evaluate(overridden, {.customerValues = {{u"tax"_s, u"42"_s}}}), missing);

    // Three signs turn a customer into a walk-in: an id equal to the default one after trimming,
    // the caller's flag, and the document's own mark.
    EXPECT_EQ(evaluate(document, {.defaultCustomerId = u"C1"_s}), noCustomer);
    EXPECT_EQ(evaluate(document, {.customerIsDefault = true}), noCustomer);
    SaleDocument marked = document;
    marked.isDefaultCustomer = true;
    EXPECT_EQ(evaluate(marked, {}), noCustomer);
    // A blank default id is no default at all, so C1 stays real. A blank customer id is not real
    // in any case.
    EXPECT_TRUE(vyk::isRealCustomer(document, false, u"  "_s));
    EXPECT_FALSE(vyk::isRealCustomer(sale({}, u"  "_s), false, QString()));
}

TEST(InvoiceRules, LineRequiresField) {
    const RuleBundle bundle{
        .version = u"off"_s,  // ignored here
        .rules = {requireField(u"r1"_s, u"plate"_s, u"product"_s, {u"p2"_s}), requireCustomer(u"r2"_s)}};
    SaleDocument document = sale({line(u"p1"_s, u"c"_s), line(u"p2"_s, u"c"_s)});
    document.details[0].id = u"L1"_s;
    document.details[1].id = u"L2"_s;
    EXPECT_TRUE(vyk::lineRequiresField(bundle, document, 1, u"plate"_s, kNoLookup));
    EXPECT_FALSE(vyk::lineRequiresField(bundle, document, 0, u"plate"_s, kNoLookup));
    EXPECT_FALSE(vyk::lineRequiresField(bundle, document, 1, u"other"_s, kNoLookup));
    // An index past the last line gives false instead of failing.
    EXPECT_FALSE(vyk::lineRequiresField(bundle, document, 7, u"plate"_s, kNoLookup));
    // This overload takes the line itself, here the very element of the document.
    EXPECT_TRUE(vyk::lineRequiresField(bundle, document, document.details[1], u"plate"_s, kNoLookup));
    const SaleLine copy = document.details[1];  // found by its id
    EXPECT_TRUE(vyk::lineRequiresField(bundle, document, copy, u"plate"_s, kNoLookup));
    // Same product as the covered line, but it is neither an element of the document nor carries
    // an id to find one by.
    EXPECT_FALSE(vyk::lineRequiresField(bundle, document, line(u"p2"_s, u"c"_s), u"plate"_s, kNoLookup));
}

}  // namespace
