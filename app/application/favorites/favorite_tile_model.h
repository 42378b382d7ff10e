#pragma once

#include <QAbstractListModel>
#include <vector>

#include "domain/catalog/product.h"

namespace vyk {

/// The tiles of the shown favourite list: its products, then the add tile.
class FavoriteTileModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { ProductIdRole = Qt::UserRole + 1, IsAddTileRole };

    explicit FavoriteTileModel(QObject* parent = nullptr);

    /// Replaces the tiles in one reset (a list holds few products).
    void setProducts(std::vector<Product> products);
    const std::vector<Product>& products() const { return _products; }
    bool isAddTile(int row) const { return row == static_cast<int>(_products.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<Product> _products;
};

}  // namespace vyk
