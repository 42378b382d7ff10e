#pragma once

#include <QListView>

#include "ui/widgets/kit_tile_grid.h"

namespace vyk {

/// A list view that lays its model out as tiles: a grid whose tiles share
/// the width (each at most `maxTileWidth`) or, as a strip, one row of tiles
/// of a fixed width that scrolls sideways. Arrows move the current tile;
/// Enter or Space, a click or a tap activate it (`tileActivated`). Tiles are
/// painted by the delegate; the view never measures them.
class TileGridListView : public QListView {
    Q_OBJECT
public:
    struct Geometry {
        int maxTileWidth = 112;
        int tileHeight = 76;
        int gap = 10;
        bool strip = false;
        int stripItemWidth = 108;  ///< tile and gap, in a strip
        QMargins insets{10, 10, 10, 10};
    };

    explicit TileGridListView(Geometry geometry, QWidget* parent = nullptr);

    const Geometry& geometry() const { return _geometry; }
    /// The tile size now (grids spread tiles across the width).
    QSize tileSize() const;
    int columns() const;
    /// Scrolls a strip (no animation) so the row is centred, clamped.
    void centreOn(int row);

signals:
    void tileActivated(const QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void relayoutTiles();
    /// The grid's columns and tile width, as the kit's tile grid shares a width.
    KitTileGrid::SharedWidth sharedWidth() const;
    Geometry _geometry;
    QPersistentModelIndex _pressed;
};

}  // namespace vyk
