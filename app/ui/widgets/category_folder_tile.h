#pragma once

#include <QString>

class QPainter;
class QRectF;

namespace vyk {

/// Paints a category folder tile into `tile`: a light grey card with a
/// folder near its bottom edge, and under it the name upper-cased, centred,
/// at most two lines with an ellipsis. Shared by the sale screens' grids.
void paintCategoryFolderTile(QPainter& painter, const QRectF& tile, const QString& name, bool focused);

/// The height of the name box under the card (two lines).
int categoryFolderNameHeight();

}  // namespace vyk
