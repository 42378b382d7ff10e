/*
 * Converts a rule bundle between its JSON form and the struct, and hands out the custom fields as
 * customer fields and the rest. Reading and writing share the same four member names, so what
 * toJson writes fromJson can read back; each rule and field converts itself.
 */
#include "domain/rules/rule_bundle.h"

#include <algorithm>

#include "domain/rules/rule_json.h"

namespace vyk {

std::vector<CustomFieldDef> RuleBundle::customerFields() const {
    return fieldsFor(true);
}

std::vector<CustomFieldDef> RuleBundle::lineFields() const {
    return fieldsFor(false);
}

std::vector<CustomFieldDef> RuleBundle::fieldsFor(bool customer) const {
    std::vector<CustomFieldDef> result;
    for (const CustomFieldDef& field : fields)
        if ((field.targetType == u"customer") == customer) result.push_back(field);
    // Sorts the copy, so `fields` keeps the server order that toJson writes out. Being stable, it
    // leaves fields with equal sortOrder in that order.
    std::stable_sort(result.begin(), result.end(),
                     [](const CustomFieldDef& a, const CustomFieldDef& b) { return a.sortOrder < b.sortOrder; });
    return result;
}

RuleBundle RuleBundle::fromJson(const Json& json) {
    if (!json.is_object()) throw RuleBundleFormatError("rule bundle is not an object");
    RuleBundle bundle;
    // Trimmed because isOff compares the whole text: "off " would otherwise leave the feature on.
    bundle.version = rule_json::text(json, "version").trimmed();
    bundle.generatedAt = rule_json::text(json, "generated_at");
    for (const Json* rule : rule_json::objects(json, "rules")) bundle.rules.push_back(InvoiceRuleDef::fromJson(*rule));
    for (const Json* field : rule_json::objects(json, "fields"))
        bundle.fields.push_back(CustomFieldDef::fromJson(*field));
    return bundle;
}

Json RuleBundle::toJson() const {
    Json json = Json::object();
    json["version"] = json::fromQString(version);
    json["generated_at"] = json::fromQString(generatedAt);
    Json ruleArray = Json::array();
    for (const InvoiceRuleDef& rule : rules) ruleArray.push_back(rule.toJson());
    json["rules"] = std::move(ruleArray);
    Json fieldArray = Json::array();
    for (const CustomFieldDef& field : fields) fieldArray.push_back(field.toJson());
    json["fields"] = std::move(fieldArray);
    return json;
}

}  // namespace vyk
