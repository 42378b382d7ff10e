#pragma once

class QWidget;

namespace vyk {

class DelegateTileGrid;
class DishTilesModel;

/// A menu page's dish tiles: the fewest columns that keep a dish at most 140
/// wide, 12 apart and 18 in from the sides; a press shrinks a tile a little,
/// and a dish's tile repaints when its picture arrives.
DelegateTileGrid* newDishGrid(DishTilesModel* model, bool compact, QWidget* parent = nullptr);

}  // namespace vyk
