/*
 * Reads one change entry from JSON. The customer id is trimmed but the value keeps its spaces, and
 * the field id is looked up under two member names.
 */
#include "domain/rules/customer_field_value_change.h"

#include "domain/rules/rule_json.h"

namespace vyk {

CustomerFieldValueChange CustomerFieldValueChange::fromJson(const Json& json) {
    return {
        .customerId = rule_json::text(json, "customer_id").trimmed(),
        .fieldId = rule_json::idText(json, "field_id", "custom_field_id"),
        .value = rule_json::text(json, "value"),
        .deleted = rule_json::truthy(json::member(json, "deleted")),
        .updDttm = rule_json::text(json, "upd_dttm"),
    };
}

}  // namespace vyk
