#pragma once

#include <functional>
#include <map>
#include <vector>

#include "application/restaurant/id_diff_list_model.h"
#include "application/restaurant/restaurant_browse_rules.h"

namespace vyk {

/// The table tiles of one area page, for a painting delegate.
class TableTilesModel : public IdDiffListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        StatusRole,  ///< int of TableTileStatus
        SelectedRole,
        SecondRole,
        ThirdRole,
        ThirdBrightRole,
        AreaNameRole,
    };

    using IdDiffListModel::IdDiffListModel;

    void setTiles(std::vector<TableTileView> tiles) { applyRows(_tiles, std::move(tiles)); }
    const std::vector<TableTileView>& tiles() const { return _tiles; }
    /// The row of a table; -1 when the page does not show it.
    int rowOf(const QString& tableId) const;

    int rowCount(const QModelIndex& parent = {}) const override { return rowCountOf(parent, _tiles.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<TableTileView> _tiles;
};

/// The dishes of one menu page. It holds every dish of the page and shows
/// the first `limit`; scrolling near the end asks for more through
/// `fetchMore`, which the owner answers by raising the limit.
class DishTilesModel : public IdDiffListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        PriceTextRole,
        PriceZeroRole,
        ImageDataRole,
        OrderedRole,  ///< the quantity text; "" when not on the order
    };

    explicit DishTilesModel(QObject* parent = nullptr) : IdDiffListModel(parent) {}

    /// The page's dishes and how many of them show.
    void setDishes(std::vector<DishTileView> dishes, int limit);
    /// Writes the ordered quantities of the dishes named in `changed` (none:
    /// off the order) and tells their shown rows by `dataChanged`; the page's
    /// dishes and their order stay.
    void setOrdered(const std::map<QString, std::optional<Decimal>>& changed);
    int total() const { return int(_all.size()); }
    const std::vector<DishTileView>& shown() const { return _shown; }
    /// Asked when the view wants more rows (near the end).
    void setMoreWanted(std::function<void()> wanted) { _moreWanted = std::move(wanted); }

    int rowCount(const QModelIndex& parent = {}) const override { return rowCountOf(parent, _shown.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::vector<DishTileView> _all;
    std::vector<DishTileView> _shown;
    std::function<void()> _moreWanted;
};

}  // namespace vyk
