/*
 * Serves the products of one favourite list as tiles, followed by one extra tile for adding. Its
 * rows are replaced as a whole, and an equal set causes no reset.
 */
#include "application/favorites/favorite_tile_model.h"

#include "l10n/app_localizations.h"

namespace vyk {

FavoriteTileModel::FavoriteTileModel(QObject* parent) : QAbstractListModel(parent) {}

void FavoriteTileModel::setProducts(std::vector<Product> products) {
    // The size test must come first: std::equal reads as many old products as there are new ones.
    // Id and name suffice, being the product fields data() returns.
    const bool same = products.size() == _products.size() &&
                      std::equal(products.begin(), products.end(), _products.begin(),
                                 [](const Product& a, const Product& b) {
                                     return a.productId == b.productId && a.productName == b.productName;
                                 });
    if (same) return;
    beginResetModel();
    _products = std::move(products);
    endResetModel();
}

int FavoriteTileModel::rowCount(const QModelIndex& parent) const {
    // An empty list still has one row, the add tile.
    return parent.isValid() ? 0 : static_cast<int>(_products.size()) + 1;
}

QVariant FavoriteTileModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
    // With three products, rows 0 to 2 are products and row 3 is the add tile, which must not
    // index _products.
    const bool add = isAddTile(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return add ? pickText(QStringLiteral("Thêm món"), QStringLiteral("Add item"),
                                  QStringLiteral("Ajouter un article"))
                       : _products[index.row()].productName;
        case ProductIdRole:
            return add ? QString() : _products[index.row()].productId;
        case IsAddTileRole:
            return add;
        default:
            return {};
    }
}

}  // namespace vyk
