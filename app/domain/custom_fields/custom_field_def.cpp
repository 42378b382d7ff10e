/*
 * Converts a custom field definition to and from JSON and picks out the options that may still be
 * chosen. Reading falls back to the defaults passed with a key, and the options convert
 * themselves.
 */
#include "domain/custom_fields/custom_field_def.h"

#include "domain/rules/rule_json.h"

namespace vyk {

std::vector<CustomFieldOption> CustomFieldDef::activeOptions() const {
    std::vector<CustomFieldOption> result;
    // Copies the options, so the result stays usable after the field changes or goes away.
    for (const CustomFieldOption& option : options)
        if (!option.archived) result.push_back(option);
    return result;
}

CustomFieldDef CustomFieldDef::fromJson(const Json& json) {
    CustomFieldDef field;
    field.customFieldId = rule_json::idText(json, "custom_field_id", "field_id");
    field.targetType = rule_json::text(json, "target_type", QStringLiteral("invoice_line"));
    field.fieldName = rule_json::text(json, "field_name");
    field.fieldType = rule_json::text(json, "field_type", QStringLiteral("text"));
    for (const Json* option : rule_json::objects(json, "options"))
        field.options.push_back(CustomFieldOption::fromJson(*option));
    field.helpText = rule_json::text(json, "help_text");
    // The order is read as text and then converted, with "0" as fallback, although toJson writes a
    // number.
    field.sortOrder = rule_json::wholeNumber(rule_json::text(json, "sort_order", QStringLiteral("0")));
    return field;
}

Json CustomFieldDef::toJson() const {
    Json json = Json::object();
    json["custom_field_id"] = json::fromQString(customFieldId);
    json["target_type"] = json::fromQString(targetType);
    json["field_name"] = json::fromQString(fieldName);
    json["field_type"] = json::fromQString(fieldType);
    Json array = Json::array();
    // Archived options are written too: formatCustomFieldValue needs their labels for values
    // stored earlier.
    for (const CustomFieldOption& option : options) array.push_back(option.toJson());
    json["options"] = std::move(array);
    json["help_text"] = json::fromQString(helpText);
    json["sort_order"] = sortOrder;
    return json;
}

}  // namespace vyk
