#include "ui/widgets/tile_grid_view.h"

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

namespace vyk {

TileGridView::TileGridView(Painter painter, QWidget* parent) : KitTileGrid(parent), _painter(std::move(painter)) {
    verticalScrollBar()->setSingleStep(40);
}

void TileGridView::setModel(QAbstractItemModel* model) {
    if (_model) disconnect(_model, nullptr, this, nullptr);
    _model = model;
    if (_model) {
        auto reset = [this] { tilesChanged(true); };
        connect(_model, &QAbstractItemModel::modelReset, this, reset);
        connect(_model, &QAbstractItemModel::rowsInserted, this, reset);
        connect(_model, &QAbstractItemModel::rowsRemoved, this, reset);
        connect(_model, &QAbstractItemModel::dataChanged, viewport(), [this] { viewport()->update(); });
    }
    tilesChanged(true);
}

void TileGridView::setTileMetrics(int maxWidth, int height, int gapX, int gapY) {
    setTileMetrics(Metrics{.maxWidth = maxWidth, .height = height, .gapX = gapX, .gapY = gapY});
}

int TileGridView::count() const { return _model ? _model->rowCount() : 0; }

QString TileGridView::tileText(int row) const {
    return row >= 0 && row < count() ? _model->index(row, 0).data(Qt::DisplayRole).toString() : QString();
}

QString TileGridView::tileToolTip(int row) const {
    return row >= 0 && row < count() ? _model->index(row, 0).data(Qt::ToolTipRole).toString() : QString();
}

void TileGridView::paintTile(QPainter& painter, const QRect& box, int row, bool current, bool focused) {
    _painter(painter, box, row, current, focused);
}

void TileGridView::keyPressEvent(QKeyEvent* event) {
    if (stepByKey(event->key())) return;
    const int cols = columns();
    switch (event->key()) {
        case Qt::Key_Up:
            if (current() - cols < 0) break;  // out of the grid: the screen decides
            setCurrent(current() - cols);
            return;
        case Qt::Key_Down: setCurrent(std::min(count() - 1, current() + cols)); return;
        case Qt::Key_PageDown: setCurrent(current() + tilesPerPage()); return;
        case Qt::Key_PageUp: setCurrent(current() - tilesPerPage()); return;
        case Qt::Key_Space:
            if (current() < count()) emit activated(current());
            return;
        case Qt::Key_Backspace: emit backRequested(); return;
        default: break;
    }
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        emit typed(text);
        return;
    }
    event->ignore();
}

void TileGridView::mousePressEvent(QMouseEvent* event) {
    const int row = indexAt(event->position().toPoint());
    if (row < 0) return;
    // A tap leaves the keys where they are (the screen's search): Tab
    // reaches the grid for the arrows.
    setCurrent(row);
    emit activated(row);
}

bool TileGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && _model) return showTileToolTip(event);
    return KitTileGrid::viewportEvent(event);
}

}  // namespace vyk
