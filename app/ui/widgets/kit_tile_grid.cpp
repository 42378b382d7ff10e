#include "ui/widgets/kit_tile_grid.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace vyk {

KitTileGrid::KitTileGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
}

void KitTileGrid::setTileMetrics(const Metrics& metrics) {
    _metrics = metrics;
    updateScrollRange();
    viewport()->update();
}

KitTileGrid::SharedWidth KitTileGrid::shareWidth(int usable, int maxWidth, int gap) {
    const int columns = std::max(1, (usable + gap + maxWidth - 1) / (maxWidth + gap));
    return {columns, std::min(maxWidth, std::max(40, (usable - (columns - 1) * gap) / columns))};
}

int KitTileGrid::columns() const {
    const int usable = viewport()->width() - 2 * _metrics.gapX;
    if (!_metrics.fixedWidth) return shareWidth(usable, _metrics.maxWidth, _metrics.gapX).columns;
    // A fixed grid shows the whole tiles that fit.
    return std::max(1, (usable + _metrics.gapX) / (_metrics.maxWidth + _metrics.gapX));
}

int KitTileGrid::tileWidth() const {
    if (_metrics.fixedWidth) return _metrics.maxWidth;
    return shareWidth(viewport()->width() - 2 * _metrics.gapX, _metrics.maxWidth, _metrics.gapX).tileWidth;
}

QRect KitTileGrid::tileRect(int index) const {
    const int cols = columns();
    const int w = tileWidth();
    const int x = _metrics.gapX + (index % cols) * (w + _metrics.gapX);
    const int y = _metrics.gapY + (index / cols) * (_metrics.height + _metrics.gapY) - verticalScrollBar()->value();
    return QRect(x, y, w, _metrics.height);
}

int KitTileGrid::indexAt(QPoint point) const {
    const int cols = columns();
    const int w = tileWidth();
    const int y = point.y() + verticalScrollBar()->value() - _metrics.gapY;
    const int x = point.x() - _metrics.gapX;
    if (x < 0 || y < 0) return -1;
    const int col = x / (w + _metrics.gapX);
    const int line = y / (_metrics.height + _metrics.gapY);
    if (col >= cols || x % (w + _metrics.gapX) >= w || y % (_metrics.height + _metrics.gapY) >= _metrics.height)
        return -1;
    const int index = line * cols + col;
    return index < count() ? index : -1;
}

void KitTileGrid::setCurrent(int index) {
    if (count() == 0) {
        _current = 0;
        return;
    }
    _current = std::clamp(index, 0, count() - 1);
    ensureVisible(_current);
    viewport()->update();
}

void KitTileGrid::tilesChanged(bool fromStart) {
    _current = fromStart ? 0 : std::clamp(_current, 0, std::max(0, count() - 1));
    if (fromStart) verticalScrollBar()->setValue(0);
    updateScrollRange();
    viewport()->update();
}

bool KitTileGrid::stepByKey(int key) {
    switch (key) {
        case Qt::Key_Left: setCurrent(_current - 1); return true;
        case Qt::Key_Right: setCurrent(_current + 1); return true;
        case Qt::Key_Home: setCurrent(0); return true;
        case Qt::Key_End: setCurrent(count() - 1); return true;
        default: return false;
    }
}

int KitTileGrid::tilesPerPage() const {
    return columns() * std::max(1, viewport()->height() / (_metrics.height + _metrics.gapY));
}

void KitTileGrid::updateScrollRange() {
    const int lines = (count() + columns() - 1) / columns();
    const int total = _metrics.gapY + lines * (_metrics.height + _metrics.gapY);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void KitTileGrid::ensureVisible(int index) {
    const QRect box = tileRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (box.top() < 0) {
        bar->setValue(bar->value() + box.top() - _metrics.gapY);
    } else if (box.bottom() > viewport()->height()) {
        bar->setValue(bar->value() + box.bottom() - viewport()->height() + _metrics.gapY);
    }
}

void KitTileGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int cols = columns();
    const int first = std::max(0, (verticalScrollBar()->value() - _metrics.gapY) / (_metrics.height + _metrics.gapY)) * cols;
    const int visibleLines = viewport()->height() / (_metrics.height + _metrics.gapY) + 2;
    const int last = std::min(count(), first + visibleLines * cols);
    for (int index = first; index < last; ++index) {
        painter.save();
        paintTile(painter, tileRect(index), index, index == _current, hasFocus() && index == _current);
        painter.restore();
    }
}

void KitTileGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void KitTileGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void KitTileGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace vyk
