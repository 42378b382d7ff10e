#include "ui/screens/table_layout/table_tile_grid.h"

#include <QKeyEvent>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {
constexpr int kTableGridPad = 12;
constexpr int kTableGridCross = 22;
}  // namespace

TableTileGrid::TableTileGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setObjectName(QStringLiteral("tableTileGrid"));
}

void TableTileGrid::setItems(std::vector<TableTileItem> items, QString addLabel) {
    _items = std::move(items);
    _addLabel = std::move(addLabel);
    _current = std::clamp(_current, 0, count() - 1);
    updateScrollRange();
    viewport()->update();
}

void TableTileGrid::setCurrent(int index) {
    _current = std::clamp(index, 0, count() - 1);
    ensureVisible(_current);
    viewport()->update();
}

int TableTileGrid::columns() const {
    const int usable = viewport()->width() - 2 * kTableGridPad + kGap;
    return std::max(1, usable / (kTile + kGap));
}

QRect TableTileGrid::tileRect(int index) const {
    const int column = index % columns();
    const int row = index / columns();
    return QRect(kTableGridPad + column * (kTile + kGap),
                 kTableGridPad + row * (kTile + kGap) - verticalScrollBar()->value(), kTile, kTile);
}

QRect TableTileGrid::crossRect(int index) const {
    const QRect tile = tileRect(index);
    return QRect(tile.right() - kTableGridCross - 3, tile.top() + 4, kTableGridCross, kTableGridCross);
}

int TableTileGrid::indexAt(QPoint point) const {
    const int x = point.x() - kTableGridPad;
    const int y = point.y() - kTableGridPad + verticalScrollBar()->value();
    if (x < 0 || y < 0) return -1;
    const int column = x / (kTile + kGap);
    const int row = y / (kTile + kGap);
    if (column >= columns() || x % (kTile + kGap) >= kTile || y % (kTile + kGap) >= kTile) return -1;
    const int index = row * columns() + column;
    return index < count() ? index : -1;
}

void TableTileGrid::updateScrollRange() {
    const int rows = (count() + columns() - 1) / columns();
    const int height = 2 * kTableGridPad + rows * kTile + (rows - 1) * kGap;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(kTile / 2);
}

void TableTileGrid::ensureVisible(int index) {
    const QRect tile = tileRect(index);
    QScrollBar* bar = verticalScrollBar();
    if (tile.top() < 0) bar->setValue(bar->value() + tile.top() - kTableGridPad);
    else if (tile.bottom() > viewport()->height())
        bar->setValue(bar->value() + tile.bottom() - viewport()->height() + kTableGridPad);
}

void TableTileGrid::activate(int index) {
    if (index < 0) return;
    if (index == int(_items.size())) emit addRequested();
    else emit editRequested(index);
}

void TableTileGrid::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    if (!enabled) painter.setOpacity(0.5);
    const int first = std::max(0, (verticalScrollBar()->value() - kTableGridPad) / (kTile + kGap) * columns());
    QFont nameFont = font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::DemiBold);
    QFont detailFont = font();
    detailFont.setPixelSize(12);
    for (int i = first; i < count(); ++i) {
        const QRect tile = tileRect(i);
        if (tile.top() > viewport()->height()) break;
        const bool isAdd = i == int(_items.size());
        if (isAdd) {
            QPen dashed(QColor::fromRgba(kit_colors::kFrame), 1.5, Qt::DashLine);
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(tile).adjusted(1, 1, -1, -1), 8, 8);
            QFont plus = font();
            plus.setPixelSize(40);
            painter.setFont(plus);
            painter.setPen(QColor::fromRgba(kit_colors::kFieldText));
            painter.drawText(tile.adjusted(0, 10, 0, -50), Qt::AlignCenter, QStringLiteral("+"));
            painter.setFont(nameFont);
            painter.drawText(tile.adjusted(6, 80, -6, -10), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             _addLabel);
        } else {
            const TableTileItem& item = _items[std::size_t(i)];
            painter.setPen(QPen(item.occupied ? QColor(0xBDBDBD) : QColor::fromRgba(kit_colors::kFrame), 1));
            painter.setBrush(item.occupied ? QColor(0x4A4A4A) : QColor::fromRgba(kit_colors::kFieldFill));
            painter.drawRoundedRect(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            // A table: a top and two legs.
            const QPointF c(tile.center().x(), tile.top() + 34);
            painter.setPen(QPen(QColor::fromRgba(kit_colors::kFieldText), 2.5, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(c.x() - 16, c.y() - 6), QPointF(c.x() + 16, c.y() - 6));
            painter.drawLine(QPointF(c.x() - 11, c.y() - 6), QPointF(c.x() - 11, c.y() + 10));
            painter.drawLine(QPointF(c.x() + 11, c.y() - 6), QPointF(c.x() + 11, c.y() + 10));
            painter.setFont(nameFont);
            painter.drawText(tile.adjusted(8, 56, -8, -30), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                             item.name);
            if (!item.detail.isEmpty()) {
                painter.setFont(detailFont);
                painter.setPen(QColor(0xBDBDBD));
                painter.drawText(tile.adjusted(6, 0, -6, -10), Qt::AlignHCenter | Qt::AlignBottom, item.detail);
            }
            const QRect cross = crossRect(i);
            painter.setPen(QPen(QColor::fromRgba(kit_colors::kError), 2, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(cross.center() + QPoint(-5, -5), cross.center() + QPoint(5, 5));
            painter.drawLine(cross.center() + QPoint(5, -5), cross.center() + QPoint(-5, 5));
        }
        if (i == _current && hasFocus() && enabled) drawFocusRing(painter, QRectF(tile).adjusted(-2, -2, 2, 2), 10);
    }
}

void TableTileGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

void TableTileGrid::keyPressEvent(QKeyEvent* event) {
    const int cols = columns();
    switch (event->key()) {
        case Qt::Key_Left: setCurrent(_current - 1); return;
        case Qt::Key_Right: setCurrent(_current + 1); return;
        case Qt::Key_Up: if (_current >= cols) setCurrent(_current - cols); return;
        case Qt::Key_Down: if (_current + cols < count()) setCurrent(_current + cols); return;
        case Qt::Key_Home: setCurrent(0); return;
        case Qt::Key_End: setCurrent(count() - 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: activate(_current); return;
        case Qt::Key_Delete:
            if (_current < int(_items.size())) emit deleteRequested(_current);
            return;
        case Qt::Key_Insert: emit addRequested(); return;
        default: QAbstractScrollArea::keyPressEvent(event);
    }
}

void TableTileGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = indexAt(event->position().toPoint());
    if (index < 0) return;
    setCurrent(index);
    if (index < int(_items.size()) && crossRect(index).contains(event->position().toPoint())) {
        emit deleteRequested(index);
        return;
    }
    activate(index);
}

void TableTileGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TableTileGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void TableTileGrid::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) viewport()->update();
}

}  // namespace vyk
