#pragma once

#include <functional>

#include "ui/widgets/kit_tile_grid.h"

class QAbstractItemModel;

namespace vyk {

/// A kit tile grid over a list model, painted by the caller's function: a
/// model of 20 000 rows costs only the tiles on screen. Arrows move the
/// current tile, Enter and Space activate it, Backspace asks to go back; a
/// printable key is handed on (`typed`) so a scan never becomes type-ahead.
class TileGridView : public KitTileGrid {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRect& box, int row, bool current, bool focused)>;

    TileGridView(Painter painter, QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model);
    using KitTileGrid::setTileMetrics;
    /// Tiles at most `maxWidth` wide and `height` high, `gapX` and `gapY` apart.
    void setTileMetrics(int maxWidth, int height, int gapX, int gapY);
    int count() const override;
    int rowAt(QPoint point) const { return indexAt(point); }
    QString tileText(int row) const override;
    QString tileToolTip(int row) const override;

signals:
    void activated(int row);
    void backRequested();
    void typed(const QString& text);

protected:
    void paintTile(QPainter& painter, const QRect& box, int row, bool current, bool focused) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    /// A tile's tooltip is the model's tooltip text of its row.
    bool viewportEvent(QEvent* event) override;

private:
    Painter _painter;
    QAbstractItemModel* _model = nullptr;
};

}  // namespace vyk
