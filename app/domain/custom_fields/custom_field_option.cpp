/*
 * Reads and writes one option of a choice field as a JSON object with the same three keys in both
 * directions.
 */
#include "domain/custom_fields/custom_field_option.h"

#include "domain/rules/rule_json.h"

namespace vyk {

CustomFieldOption CustomFieldOption::fromJson(const Json& json) {
    return {
        .key = rule_json::text(json, "key"),
        .label = rule_json::text(json, "label"),
        .archived = rule_json::truthy(json::member(json, "archived")),
    };
}

Json CustomFieldOption::toJson() const {
    Json json = Json::object();
    json["key"] = json::fromQString(key);
    json["label"] = json::fromQString(label);
    // Written as a JSON boolean, one of the forms fromJson accepts as true.
    json["archived"] = archived;
    return json;
}

}  // namespace vyk
