/*
 * Builds the catalogue's tile grid by joining a model to a painter: the grid passes a row and a
 * box to its paint callback, which draws that row's data.
 */
#include "ui/screens/pos/quick_product_grid.h"

#include "application/sale/quick/quick_catalogue_model.h"
#include "ui/screens/pos/quick_sale_painting.h"
#include "ui/widgets/tile_grid_view.h"

namespace vyk {

TileGridView* newQuickProductGrid(QuickCatalogueModel* model, double textScale, int nameRowHeight, QWidget* parent) {
    auto* grid = new TileGridView(
        [model, textScale](QPainter& p, const QRect& box, int row, bool current, bool focused) {
            // The callback keeps the raw model pointer, so the model must outlive the grid.
            paintQuickCatalogueTile(p, box, *model, row, current, focused, textScale);
        },
        parent);
    grid->setObjectName(QStringLiteral("quick-product-grid"));
    grid->setTileMetrics(140, nameRowHeight + 90, 16, 12);
    grid->setModel(model);
    grid->watchTilePictures(
        [model](int row) { return model->data(model->index(row), QuickCatalogueModel::ImageRole).toString(); });
    return grid;
}

}  // namespace vyk
