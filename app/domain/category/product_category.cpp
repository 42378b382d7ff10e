/*
 * Converts a category to and from JSON, using the same four keys in both directions so that
 * written categories can be read back.
 */
#include "domain/category/product_category.h"

#include "domain/json.h"

namespace vyk {

ProductCategory ProductCategory::fromJson(const Json& json) {
    return {
        .id = json::textOr(json::member(json, "id")),
        .parent = json::textOr(json::member(json, "parent"), QStringLiteral("0")),
        .name = json::textOr(json::member(json, "name")),
        .status = json::textOr(json::member(json, "status"), QStringLiteral("1")),
    };
}

Json ProductCategory::toJson() const {
    Json json = Json::object();
    json["id"] = json::fromQString(id);
    json["parent"] = json::fromQString(parent);
    json["name"] = json::fromQString(name);
    json["status"] = json::fromQString(status);
    return json;
}

}  // namespace vyk
