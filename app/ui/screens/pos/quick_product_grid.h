#pragma once

class QWidget;

namespace vyk {

class QuickCatalogueModel;
class TileGridView;

/// The quick sale screen's catalogue tiles: folders, and products with their
/// picture, price and name; a product tile repaints when its picture arrives.
/// `textScale` is the sale text scale, `nameRowHeight` the product name row's.
TileGridView* newQuickProductGrid(QuickCatalogueModel* model, double textScale, int nameRowHeight,
                                  QWidget* parent = nullptr);

}  // namespace vyk
