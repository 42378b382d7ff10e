#pragma once

#include <vector>

#include <QAbstractListModel>

#include <optional>

#include "data/repositories/product_list_cache.h"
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
    /// Shows every product of `index`, without copying them.
    void setAll(ProductSearchIndex index);
    /// Lets the shown index go, so its holder can rewrite it in place; the
    /// rows stay counted and read empty until patchAll or a set call.
    void letIndexGo();
    /// Lays `index` over the rows of the previous one (every product shown),
    /// one rewrite at a time: a row changed, moved, added or removed, the
    /// others and the current row kept.
    void patchAll(ProductSearchIndex index, const std::vector<ProductIndexRewrite>& rewrites);
    /// Whether every product of an index is shown (no filter).
    bool showsWholeIndex() const { return _indexView && !_positions; }
    /// The product at `row`; nullptr while the index is let go.
    const Product* productAt(int row) const;
    const Product& product(int row) const { return *productAt(row); }
    int resets() const { return _resets; }

    /// The avatar's letter without a picture: the code's first, "?" for none.
    static QString avatarLetterOf(const Product& product);
    /// The subtitle: code, price in đ, and "(hidden)" for a hidden product.
    static QString subtitleOf(const Product& product, const AppLocalizations& l);

private:
    template <typename Model>
    friend struct ManageRowSignals;

    void showIndex(std::optional<ProductSearchIndex> index, std::optional<std::vector<std::size_t>> positions);

    std::vector<Product> _products;
    /// Rows over an index: its products at _positions, or all of them.
    bool _indexView = false;
    std::optional<ProductSearchIndex> _index;
    std::optional<std::vector<std::size_t>> _positions;
    /// The rows the views were told of while the index is let go or patched.
    int _indexRows = 0;
    int _resets = 0;
};

}  // namespace vyk
