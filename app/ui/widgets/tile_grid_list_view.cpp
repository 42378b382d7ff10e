#include "ui/widgets/tile_grid_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "ui/widgets/kit_tile_grid.h"

namespace vyk {

TileGridListView::TileGridListView(Geometry geometry, QWidget* parent) : QListView(parent), _geometry(geometry) {
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    if (_geometry.strip) {
        setFlow(QListView::LeftToRight);
        setWrapping(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    setViewportMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    relayoutTiles();
}

int TileGridListView::columns() const {
    if (_geometry.strip) return std::max(1, model() ? model()->rowCount() : 1);
    return sharedWidth().columns;
}

KitTileGrid::SharedWidth TileGridListView::sharedWidth() const {
    const int usable = viewport()->width() - _geometry.insets.left() - _geometry.insets.right();
    return KitTileGrid::shareWidth(usable, _geometry.maxTileWidth, _geometry.gap);
}

QSize TileGridListView::tileSize() const {
    if (_geometry.strip) return QSize(_geometry.stripItemWidth - _geometry.gap, _geometry.tileHeight);
    return QSize(sharedWidth().tileWidth, _geometry.tileHeight);
}

void TileGridListView::relayoutTiles() {
    const QSize tile = tileSize();
    setSpacing(0);
    // The grid cell holds the tile and the gap after it; the delegate paints
    // the tile in the cell's top-left part.
    setGridSize(QSize(_geometry.strip ? _geometry.stripItemWidth : tile.width() + _geometry.gap,
                      tile.height() + (_geometry.strip ? 0 : _geometry.gap)));
    setViewportMargins(_geometry.insets.left(), _geometry.insets.top(), 0, _geometry.strip ? 0 : 0);
}

void TileGridListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    relayoutTiles();
}

void TileGridListView::centreOn(int row) {
    if (!_geometry.strip || row < 0) return;
    QScrollBar* bar = horizontalScrollBar();
    const int visible = viewport()->width();
    if (visible <= 0) return;
    const int offset = row * _geometry.stripItemWidth + _geometry.insets.left() + 50 - visible / 2;
    bar->setValue(std::clamp(offset, bar->minimum(), bar->maximum()));
}

void TileGridListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && event->modifiers() == Qt::NoModifier) {
        if (currentIndex().isValid()) emit tileActivated(currentIndex());
        event->accept();
        return;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QListView::keyPressEvent(event);
}

void TileGridListView::mousePressEvent(QMouseEvent* event) {
    _pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

void TileGridListView::mouseReleaseEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && index == _pressed) {
        setCurrentIndex(index);
        emit tileActivated(index);
    }
    _pressed = QPersistentModelIndex();
}

void TileGridListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (!currentIndex().isValid() && model() && model()->rowCount() > 0) setCurrentIndex(model()->index(0, 0));
}

}  // namespace vyk
