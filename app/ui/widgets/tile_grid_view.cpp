#include "ui/widgets/tile_grid_view.h"

#include <QHelpEvent>
#include <QToolTip>

#include <QAbstractItemModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace vyk {

TileGridView::TileGridView(Painter painter, QWidget* parent) : QAbstractScrollArea(parent), _painter(std::move(painter)) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(40);
}

void TileGridView::setModel(QAbstractItemModel* model) {
    if (_model) disconnect(_model, nullptr, this, nullptr);
    _model = model;
    if (_model) {
        connect(_model, &QAbstractItemModel::modelReset, this, &TileGridView::modelReset);
        connect(_model, &QAbstractItemModel::rowsInserted, this, &TileGridView::modelReset);
        connect(_model, &QAbstractItemModel::rowsRemoved, this, &TileGridView::modelReset);
        connect(_model, &QAbstractItemModel::dataChanged, viewport(), [this] { viewport()->update(); });
    }
    modelReset();
}

void TileGridView::setTileMetrics(int maxWidth, int height, int gapX, int gapY) {
    _maxWidth = maxWidth;
    _height = height;
    _gapX = gapX;
    _gapY = gapY;
    updateScrollRange();
    viewport()->update();
}

int TileGridView::count() const { return _model ? _model->rowCount() : 0; }

int TileGridView::columns() const {
    const int width = viewport()->width() - 2 * _gapX;
    return std::max(1, (width + _gapX + _maxWidth - 1) / (_maxWidth + _gapX));
}

int TileGridView::tileWidth() const {
    const int cols = columns();
    const int width = viewport()->width() - 2 * _gapX - (cols - 1) * _gapX;
    return std::min(_maxWidth, std::max(40, width / cols));
}

QRect TileGridView::tileRect(int row) const {
    const int cols = columns();
    const int w = tileWidth();
    const int x = _gapX + (row % cols) * (w + _gapX);
    const int y = _gapY + (row / cols) * (_height + _gapY) - verticalScrollBar()->value();
    return QRect(x, y, w, _height);
}

int TileGridView::rowAt(QPoint point) const {
    const int cols = columns();
    const int w = tileWidth();
    const int y = point.y() + verticalScrollBar()->value() - _gapY;
    const int x = point.x() - _gapX;
    if (x < 0 || y < 0) return -1;
    const int col = x / (w + _gapX);
    const int line = y / (_height + _gapY);
    if (col >= cols || x % (w + _gapX) >= w || y % (_height + _gapY) >= _height) return -1;
    const int row = line * cols + col;
    return row < count() ? row : -1;
}

void TileGridView::setCurrent(int row) {
    if (count() == 0) {
        _current = 0;
        return;
    }
    _current = std::clamp(row, 0, count() - 1);
    ensureVisible(_current);
    viewport()->update();
}

void TileGridView::modelReset() {
    _current = std::clamp(_current, 0, std::max(0, count() - 1));
    verticalScrollBar()->setValue(0);
    _current = 0;
    updateScrollRange();
    viewport()->update();
}

void TileGridView::updateScrollRange() {
    const int lines = (count() + columns() - 1) / columns();
    const int total = _gapY + lines * (_height + _gapY);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, total - viewport()->height()));
}

void TileGridView::ensureVisible(int row) {
    const QRect box = tileRect(row);
    if (box.top() < 0) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + box.top() - _gapY);
    } else if (box.bottom() > viewport()->height()) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + box.bottom() - viewport()->height() + _gapY);
    }
}

void TileGridView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const int cols = columns();
    const int first = std::max(0, (verticalScrollBar()->value() - _gapY) / (_height + _gapY)) * cols;
    const int visibleLines = viewport()->height() / (_height + _gapY) + 2;
    const int last = std::min(count(), first + visibleLines * cols);
    for (int row = first; row < last; ++row) {
        painter.save();
        _painter(painter, tileRect(row), row, row == _current, hasFocus() && row == _current);
        painter.restore();
    }
}

void TileGridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TileGridView::keyPressEvent(QKeyEvent* event) {
    const int cols = columns();
    switch (event->key()) {
        case Qt::Key_Left: setCurrent(_current - 1); return;
        case Qt::Key_Right: setCurrent(_current + 1); return;
        case Qt::Key_Up:
            if (_current - cols < 0) break;  // out of the grid: the screen decides
            setCurrent(_current - cols);
            return;
        case Qt::Key_Down: setCurrent(std::min(count() - 1, _current + cols)); return;
        case Qt::Key_PageDown: setCurrent(_current + cols * std::max(1, viewport()->height() / (_height + _gapY))); return;
        case Qt::Key_PageUp: setCurrent(_current - cols * std::max(1, viewport()->height() / (_height + _gapY))); return;
        case Qt::Key_Home: setCurrent(0); return;
        case Qt::Key_End: setCurrent(count() - 1); return;
        case Qt::Key_Space:
            if (_current < count()) emit activated(_current);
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
    const int row = rowAt(event->position().toPoint());
    if (row < 0) return;
    setFocus(Qt::MouseFocusReason);
    setCurrent(row);
    emit activated(row);
}

void TileGridView::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TileGridView::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

}  // namespace vyk

namespace vyk {

bool TileGridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && _model) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = rowAt(help->pos());
        const QString tip = row >= 0 ? _model->index(row, 0).data(Qt::ToolTipRole).toString() : QString();
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, viewport(), tileRect(row));
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace vyk
