/*
 * Converts an invoice rule between JSON and its struct. toJson() writes the rule and field ids
 * under the first of the two names fromJson() looks up, so its output can be read back.
 */
#include "domain/rules/invoice_rule_def.h"

#include "domain/rules/rule_json.h"

namespace vyk {

InvoiceRuleDef InvoiceRuleDef::fromJson(const Json& json) {
    // Unlike the other texts, item_scope has a fallback, "all", under which a rule applies even to
    // a sale without counted lines.
    return {
        .ruleId = rule_json::idText(json, "rule_id", "invoice_rule_id"),
        .ruleName = rule_json::text(json, "rule_name"),
        .ruleKind = rule_json::text(json, "rule_kind"),
        .fieldId = rule_json::idText(json, "field_id", "custom_field_id"),
        .questionText = rule_json::text(json, "question_text"),
        .itemScope = rule_json::text(json, "item_scope", QStringLiteral("all")),
        .itemIds = rule_json::ids(json, "item_ids"),
        .expandedCategoryIds = rule_json::ids(json, "expanded_category_ids"),
        .regDttm = rule_json::text(json, "reg_dttm"),
    };
}

Json InvoiceRuleDef::toJson() const {
    Json json = Json::object();
    json["rule_id"] = json::fromQString(ruleId);
    json["rule_name"] = json::fromQString(ruleName);
    json["rule_kind"] = json::fromQString(ruleKind);
    json["field_id"] = json::fromQString(fieldId);
    json["question_text"] = json::fromQString(questionText);
    json["item_scope"] = json::fromQString(itemScope);
    // The two id lists stay apart: product scope reads itemIds only, and category scope uses it
    // when the expanded list is empty.
    json["item_ids"] = rule_json::idArray(itemIds);
    json["expanded_category_ids"] = rule_json::idArray(expandedCategoryIds);
    json["reg_dttm"] = json::fromQString(regDttm);
    return json;
}

}  // namespace vyk
