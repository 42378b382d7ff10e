/*
 * Reads a person's counter permissions from JSON, and supplies the list reader that the operator
 * and staff bundle parsers also use.
 */
#include "domain/counter/counter_permission_set.h"

#include <nlohmann/json.hpp>

#include "domain/json.h"

namespace vyk {

QStringList counterTextList(const Json& list) {
    QStringList items;
    // Callers may pass a member of any type, since a non-list simply yields no items.
    if (!list.is_array()) return items;
    for (const Json& item : list) {
        const QString text = json::textOr(item).trimmed();
        if (!text.isEmpty()) items.append(text);
    }
    return items;
}

CounterPermissionSet CounterPermissionSet::fromJson(const Json& map) {
    CounterPermissionSet set;
    const Json& owner = json::member(map, "is_owner");
    // The type is tested first because get<bool> throws on other types; the text "true" or the
    // number 1 makes nobody an owner.
    set.isOwner = owner.is_boolean() && owner.get<bool>();
    const Json& roles = json::member(map, "roles");
    if (roles.is_array()) {
        for (const Json& role : roles) {
            if (!role.is_object()) continue;
            const QString name = json::textOr(json::member(role, "name")).trimmed();
            if (!name.isEmpty()) set.roleNames.append(name);
        }
    }
    for (const QString& key : counterTextList(json::member(map, "counter"))) set.keys.insert(key);
    return set;
}

}  // namespace vyk
