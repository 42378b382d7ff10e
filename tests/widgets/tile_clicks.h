#pragma once

// Clicks on the tiles of a kit grid, found by what they show.
#include <QAbstractItemModel>
#include <QString>

#include "ui/widgets/delegate_tile_grid.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// Clicks the tile of `grid` whose display text is `name`, scrolled into
/// view first; false when none shows it.
inline bool clickTileNamed(DelegateTileGrid* grid, const QString& name) {
    if (!grid || !grid->model()) return false;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QModelIndex index = grid->model()->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() != name) continue;
        grid->scrollTo(index);
        pump();
        clickAt(grid->viewport(), grid->visualRect(index).center());
        pump();
        return true;
    }
    return false;
}

}  // namespace vyk::test
