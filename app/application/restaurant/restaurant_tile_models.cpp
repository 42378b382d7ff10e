/*
 * Supplies the table and dish tiles to their views, one role at a time. Tables are held in a
 * single list, while dishes are held twice: the whole page and the first rows that show. When a
 * view nears the end, fetchMore only asks the owner, who raises the limit through setDishes;
 * quantity changes go through setOrdered and leave the rows in place.
 */
#include "application/restaurant/restaurant_tile_models.h"

#include "core/money_format.h"

namespace vyk {

int TableTilesModel::rowOf(const QString& tableId) const {
    for (std::size_t i = 0; i < _tiles.size(); ++i) {
        if (_tiles[i].id == tableId) return int(i);
    }
    return -1;
}

QVariant TableTilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_tiles.size())) return {};
    const TableTileView& tile = _tiles[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return tile.name;
        // The whole name first, then the lines under it: any of them may be
        // cut on the tile ("0′ · 4 convives").
        case Qt::ToolTipRole: {
            // Empty lines are left out: name "T4" with only a third line gives the name and
            // status, then that line directly below.
            QString tip = tile.name + QStringLiteral(" · ") + browse_rules::statusLabel(tile.status);
            for (const QString& line : {tile.second, tile.third}) {
                if (!line.isEmpty()) tip += u'\n' + line;
            }
            // Qt tooltips may render text as HTML, so a name containing tags is escaped to show
            // literally.
            return tip.toHtmlEscaped();
        }
        case Qt::AccessibleTextRole: {
            QString text = tile.name + QStringLiteral(", ") + browse_rules::statusLabel(tile.status);
            if (!tile.second.isEmpty()) text += QStringLiteral(", ") + tile.second;
            return text;
        }
        case IdRole: return tile.id;
        case StatusRole: return int(tile.status);
        case SelectedRole: return tile.selected;
        case SecondRole: return tile.second;
        case ThirdRole: return tile.third;
        case ThirdBrightRole: return tile.thirdBright;
        case AreaNameRole: return tile.areaName;
        default: return {};
    }
}

void DishTilesModel::setDishes(std::vector<DishTileView> dishes, int limit) {
    _all = std::move(dishes);
    // A negative limit counts as zero, and a limit beyond the page shows the whole page: 50 dishes
    // with limit 30 show 30, with limit 80 all 50.
    const std::size_t count = std::min(_all.size(), std::size_t(std::max(0, limit)));
    applyRows(_shown, std::vector<DishTileView>(_all.begin(), _all.begin() + std::ptrdiff_t(count)));
}

void DishTilesModel::setOrdered(const std::map<QString, std::optional<Decimal>>& changed) {
    if (changed.empty()) return;
    // The two lists hold separate copies, so the full page is updated as well as the shown rows.
    for (auto& dish : _all) {
        if (const auto found = changed.find(dish.id); found != changed.end()) dish.ordered = found->second;
    }
    for (int row = 0; row < int(_shown.size()); ++row) {
        DishTileView& dish = _shown[std::size_t(row)];
        const auto found = changed.find(dish.id);
        // An equal quantity sends no signal, which spares the view a repaint.
        if (found == changed.end() || dish.ordered == found->second) continue;
        dish.ordered = found->second;
        emit dataChanged(index(row), index(row), {OrderedRole});
    }
}

QVariant DishTilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(_shown.size())) return {};
    const DishTileView& dish = _shown[std::size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole: return dish.name;
        case Qt::ToolTipRole: return dish.name.toHtmlEscaped();
        case Qt::AccessibleTextRole: return dish.name + QStringLiteral(", ") + dish.priceText;
        case IdRole: return dish.id;
        case PriceTextRole: return dish.priceText;
        case PriceZeroRole: return dish.priceZero;
        case ImageDataRole: return dish.imageData.value_or(QString());
        case OrderedRole:
            // No quantity, zero and a negative one all give an empty text.
            return dish.ordered && *dish.ordered > Decimal() ? fmtQty(*dish.ordered) : QString();
        default: return {};
    }
}

bool DishTilesModel::canFetchMore(const QModelIndex& parent) const {
    // Without a callback there is nobody to ask, so no more rows are offered.
    return !parent.isValid() && _shown.size() < _all.size() && _moreWanted;
}

void DishTilesModel::fetchMore(const QModelIndex& parent) {
    // Adds no rows itself; the check also keeps an unset callback from being called.
    if (canFetchMore(parent)) _moreWanted();
}

}  // namespace vyk
