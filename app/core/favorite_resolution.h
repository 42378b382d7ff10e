#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "domain/catalog/product.h"

namespace vyk {

class AppLocalizations;

/// A favourites list resolved against the products on this terminal.
struct FavoriteResolution {
    QList<Product> products;  ///< in the list's order; a repeated id repeats
    int missing = 0;          ///< ids with no downloaded product
};

FavoriteResolution resolveFavoriteGroup(const QStringList& productIds, const QHash<QString, Product>& downloaded);
/// Tells the cashier some items are missing; none when nothing is.
std::optional<QString> favoritePartialNotice(int missing, const AppLocalizations& l10n);
/// The message for a list that shows no product.
QString favoriteEmptyMessage(const QString& listName, int missing, const AppLocalizations& l10n);

}  // namespace vyk
