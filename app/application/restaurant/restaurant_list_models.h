#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "application/restaurant/id_diff_list_model.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/category/category_tree.h"

namespace vyk {

/// One tile of the products tab's folders: a folder or a product.
struct CatalogTile {
    QString id{};  ///< "f:" + folder id or "p:" + product id
    bool folder = false;
    QString name{};
    QString priceText{};
    std::optional<QString> imageData{};
    bool operator==(const CatalogTile&) const = default;
};

/// The folders and products of one level of the category tree.
class CatalogTilesModel : public IdDiffListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, FolderRole, PriceTextRole, ImageDataRole };
    using IdDiffListModel::IdDiffListModel;

    /// The level's child folders first, then its products.
    void setLevel(const CategoryLevel& level);
    const std::vector<CatalogTile>& tiles() const { return _tiles; }

    int rowCount(const QModelIndex& parent = {}) const override { return rowCountOf(parent, _tiles.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CatalogTile> _tiles;
};

/// One row of the flat product list.
struct ProductRow {
    QString id{};
    QString name{};
    QString category{};
    QString priceText{};
    bool operator==(const ProductRow&) const = default;
};

/// The flat product list. The stock figure is asked for a row only when a
/// view paints it: `balanceOf` answers none while the figure is unknown and
/// starts its fetch; `balanceArrived` tells the row once it came.
class ProductRowsModel : public IdDiffListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, CategoryRole, PriceTextRole, StockTextRole, StockLowRole };
    using BalanceLookup = std::function<std::optional<Decimal>(const QString& productId)>;

    explicit ProductRowsModel(BalanceLookup balanceOf, QObject* parent = nullptr);

    void setProducts(const std::vector<Product>& products);
    void balanceArrived(const QString& productId);
    const std::vector<ProductRow>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return rowCountOf(parent, _rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    BalanceLookup _balanceOf;
    std::vector<ProductRow> _rows;
};

/// One row of the customers tab: a group tile or a customer.
struct CustomerRow {
    QString id{};  ///< the group itself, or the customer id
    QString title{};
    QString subtitle{};  ///< phone · group for a customer
    bool operator==(const CustomerRow&) const = default;
};

/// The customers tab's groups or customers.
class CustomerRowsModel : public IdDiffListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, SubtitleRole };
    using IdDiffListModel::IdDiffListModel;

    /// The distinct groups, titles upper-cased.
    void setGroups(const QStringList& groups);
    void setCustomers(const std::vector<Customer>& customers);
    const std::vector<CustomerRow>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override { return rowCountOf(parent, _rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<CustomerRow> _rows;
};

}  // namespace vyk
