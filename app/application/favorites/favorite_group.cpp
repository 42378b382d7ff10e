/*
 * Converts favourite lists to and from the JSON text kept in the settings, and builds the keys
 * they are stored under. Encoding and decoding go through FavoriteGroup's toJson and fromJson, one
 * list at a time, so those two must agree on member names and on null standing for a list without
 * an id.
 */
#include "application/favorites/favorite_group.h"

#include <stdexcept>

#include "domain/json.h"

namespace vyk {

Json FavoriteGroup::toJson() const {
    Json ids = Json::array();
    for (const QString& id : productIds) ids.push_back(id.toStdString());
    Json out = Json::object();
    out["favouriteId"] = favouriteId ? Json(favouriteId->toStdString()) : Json(nullptr);
    out["name"] = name.toStdString();
    out["productIds"] = std::move(ids);
    return out;
}

// Null is accepted for each member and leaves its default: no id, an empty name or no products.
// Any other wrong type throws, so damaged data isn't mistaken for an empty list.
FavoriteGroup FavoriteGroup::fromJson(const Json& json) {
    if (!json.is_object()) throw std::invalid_argument("a favourite list is not a JSON object");
    FavoriteGroup group;
    const Json& id = json::member(json, "favouriteId");
    if (id.is_string()) {
        group.favouriteId = QString::fromStdString(id.get<std::string>());
    } else if (!id.is_null()) {
        throw std::invalid_argument("favouriteId is neither text nor null");
    }
    const Json& name = json::member(json, "name");
    if (name.is_string()) {
        group.name = QString::fromStdString(name.get<std::string>());
    } else if (!name.is_null()) {
        throw std::invalid_argument("name is not text");
    }
    const Json& ids = json::member(json, "productIds");
    if (ids.is_array()) {
        for (const Json& item : ids) {
            const auto text = json::text(item);
            if (!text) throw std::invalid_argument("a product id is not a scalar");
            group.productIds << *text;
        }
    } else if (!ids.is_null()) {
        throw std::invalid_argument("productIds is not an array");
    }
    return group;
}

// Account "a1" with store "s7" gives "favorites.groups.a1.s7", so two accounts on one terminal
// keep separate lists.
QString favoritesGroupsKeyFor(const PosIdentity& identity) {
    return QStringLiteral("favorites.groups.") + favoritesOwnerOf(identity);
}

QString favoritesOwnerOf(const PosIdentity& identity) {
    return identity.accountId + u'.' + identity.locationId;
}

// One bad entry fails the whole text, with no partial result; "[]" is valid and gives no lists.
std::vector<FavoriteGroup> decodeFavoriteGroups(const QString& text) {
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_array()) throw std::invalid_argument("the stored favourite lists are not a JSON array");
    std::vector<FavoriteGroup> groups;
    groups.reserve(parsed->size());
    for (const Json& item : *parsed) groups.push_back(FavoriteGroup::fromJson(item));
    return groups;
}

QString encodeFavoriteGroups(const std::vector<FavoriteGroup>& groups) {
    Json array = Json::array();
    for (const FavoriteGroup& group : groups) array.push_back(group.toJson());
    return json::dumpString(array);
}

}  // namespace vyk
