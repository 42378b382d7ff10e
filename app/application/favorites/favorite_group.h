#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "domain/gateway/pos_identity.h"
#include "domain/json_fwd.h"

namespace vyk {

/// One named favourite list of a store, as this terminal keeps it.
struct FavoriteGroup {
    std::optional<QString> favouriteId{};  ///< none: never saved on the server
    QString name{};
    QStringList productIds{};  ///< in the list's order; may name products not downloaded

    /// {"favouriteId", "name", "productIds"}, in this order.
    Json toJson() const;
    /// Reads the stored form; throws std::invalid_argument on a value of the
    /// wrong type (a number as the id, an object as the product ids).
    static FavoriteGroup fromJson(const Json& json);

    bool operator==(const FavoriteGroup&) const = default;
};

/// The settings key of one store's lists: "favorites.groups.<account>.<store>".
QString favoritesGroupsKeyFor(const PosIdentity& identity);
/// "<account>.<store>", the value of "favorites.groups.owner".
QString favoritesOwnerOf(const PosIdentity& identity);
/// A JSON array of lists, compact; throws std::invalid_argument when the text
/// is not one.
std::vector<FavoriteGroup> decodeFavoriteGroups(const QString& text);
QString encodeFavoriteGroups(const std::vector<FavoriteGroup>& groups);

}  // namespace vyk
