/*
 * Assembles the grid for dish tiles from a layout, a delegate that draws the tiles, a press
 * animation and the caller's model.
 */
#include "ui/screens/restaurant/dish_grid.h"

#include "application/restaurant/restaurant_tile_models.h"
#include "ui/screens/restaurant/restaurant_tile_delegates.h"
#include "ui/screens/restaurant/tile_animations.h"
#include "ui/widgets/delegate_tile_grid.h"

namespace vyk {

DelegateTileGrid* newDishGrid(DishTilesModel* model, bool compact, QWidget* parent) {
    auto* grid = new DelegateTileGrid({.maxWidth = 140,
                                       .height = DishTileDelegate::extent(compact),
                                       .gapX = 12,
                                       .gapY = 12,
                                       .insets = QMargins(18, 12, 18, 12)},
                                      parent);
    // Takes the same `compact` as the height above; with different values the drawn tile and its
    // cell would not match.
    grid->setItemDelegate(new DishTileDelegate(compact, grid));
    TileAnimations::attach(grid, true);
    grid->setModel(model);
    grid->watchTilePictures(DishTilesModel::ImageDataRole);
    return grid;
}

}  // namespace vyk
