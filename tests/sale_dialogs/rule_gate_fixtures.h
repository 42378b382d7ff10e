/*
 * Turns short literals into rules, fields and sale lines, and combines them into two ready
 * bundles. A rule names its field by id, so the id given to gateRule() must equal the one given to
 * gateField().
 */
#pragma once

// Rule bundles and sale lines shared by the rule gate's tests.
#include <string_view>

#include "domain/custom_fields/custom_field_def.h"
#include "domain/rules/invoice_rule_def.h"
#include "domain/rules/rule_bundle.h"
#include "domain/sale/sale_document.h"

namespace vyk::test {

// The last character of the id ends the registration time: "r2" gives 08:00:02, so times rise with
// the ids. An id should therefore end in a digit.
inline InvoiceRuleDef gateRule(const char* id, const char* kind, const char* field = "", const char* question = "") {
    InvoiceRuleDef rule;
    rule.ruleId = QString::fromLatin1(id);
    rule.ruleName = QStringLiteral("Rule ") + rule.ruleId;
    rule.ruleKind = QString::fromLatin1(kind);
    rule.fieldId = QString::fromLatin1(field);
    rule.questionText = QString::fromUtf8(question);
    rule.regDttm = QStringLiteral("2024-12-05 08:00:0") + rule.ruleId.right(1);
    return rule;
}

inline CustomFieldDef gateField(const char* id, const char* target, const char* name, const char* type) {
    CustomFieldDef field;
    field.customFieldId = QString::fromLatin1(id);
    field.targetType = QString::fromLatin1(target);
    field.fieldName = QString::fromUtf8(name);
    field.fieldType = QString::fromLatin1(type);
    return field;
}

// One literal serves as line id, product id and name. The ids are read as Latin-1 and the name as
// UTF-8, so a product that a rule lists in itemIds should be plain ASCII, like "Bia".
inline SaleLine gateLine(const char* product, const char* quantity) {
    SaleLine line;
    line.id = QString::fromLatin1(product);
    line.productId = QString::fromLatin1(product);
    line.productName = QString::fromUtf8(product);
    line.quantity = Decimal::parse(std::string_view(quantity));
    return line;
}

inline RuleBundle threeQuestions() {
    RuleBundle b;
    b.version = QStringLiteral("v3");
    b.rules = {gateRule("r1", "confirm", "", "Đã kiểm tra hàng?"), gateRule("r2", "confirm", "", "Đã gói quà?"),
               gateRule("r3", "confirm", "", "Đã xuất hoá đơn đỏ?")};
    return b;
}

// Tests index into this bundle: rules[0] is the customer rule and fields[0] the waybill field, so
// keep the order. The waybill belongs to an invoice line, the birthday to the customer.
inline RuleBundle deliveryAndGift() {
    RuleBundle b;
    b.version = QStringLiteral("v9");
    InvoiceRuleDef code = gateRule("r2", "require_field", "waybill");
    b.rules = {gateRule("r1", "require_customer"), code, gateRule("r3", "require_field", "birthday")};
    b.fields = {gateField("waybill", "invoice_line", "Mã vận đơn", "text"),
                gateField("birthday", "customer", "Ngày sinh", "date")};
    return b;
}

}  // namespace vyk::test
