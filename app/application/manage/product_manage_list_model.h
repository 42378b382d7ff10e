#pragma once

#include <vector>

#include <QAbstractListModel>

#include <optional>

#include "domain/catalog/product.h"
#include "domain/search/product_search.h"

namespace vyk {

class AppLocalizations;

template <typename Model>
struct ManageRowSignals;

/// The product list's rows: every product of the store, hidden ones struck
/// through. A new list is laid over the shown one by id.
class ProductManageListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, HiddenRole, IdRole, ImageRole, AvatarLetterRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setProducts(std::vector<Product> products);
    /// Shows the products of `index` at `positions`, without copying them
    /// (a filter over a whole store); setProducts leaves this view.
    void setFiltered(ProductSearchIndex index, std::vector<std::size_t> positions);
    const Product& product(int row) const {
        if (_filterIndex) return _filterIndex->products()[_positions.at(static_cast<std::size_t>(row))];
        return _products.at(static_cast<std::size_t>(row));
    }
    int resets() const { return _resets; }

    /// The avatar's letter without a picture: the code's first, "?" for none.
    static QString avatarLetterOf(const Product& product);
    /// The subtitle: code, price in đ, and "(hidden)" for a hidden product.
    static QString subtitleOf(const Product& product, const AppLocalizations& l);

private:
    template <typename Model>
    friend struct ManageRowSignals;

    std::vector<Product> _products;
    std::optional<ProductSearchIndex> _filterIndex;
    std::vector<std::size_t> _positions;
    int _resets = 0;
};

}  // namespace vyk
