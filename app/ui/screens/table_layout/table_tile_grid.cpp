/*
 * Draws one area's tables as square tiles with a trailing add tile, and turns clicks and keys into
 * signals. The item list drives it all: indexes below its size are tables, and the index equal to
 * its size is the add tile, so an empty list still shows one tile at index 0. Keyboard and mouse
 * both go through activate() to edit or add. The grid changes no tables itself; its owner reacts
 * to the signals and passes a new list to setItems().
 */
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
constexpr int kTableGridCross = 22;
}  // namespace

TableTileGrid::TableTileGrid(QWidget* parent) : KitTileGrid(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setObjectName(QStringLiteral("tableTileGrid"));
    setTileMetrics(Metrics{.maxWidth = kTile, .height = kTile, .gapX = kGap, .gapY = kGap, .fixedWidth = true});
    verticalScrollBar()->setSingleStep(kTile / 2);
}

void TableTileGrid::setItems(std::vector<TableTileItem> items, QString addLabel) {
    _items = std::move(items);
    _addLabel = std::move(addLabel);
    // Comes after both members are replaced, because count() and paintTile() read them.
    tilesChanged();
}

QRect TableTileGrid::crossRect(int index) const {
    const QRect tile = tileRect(index);
    // QRect::right() is left + width - 1, hence 3 here against 4 at the top. For a tile at (0, 0)
    // of 130 px the cross starts at x = 129 - 22 - 3 = 104 and ends at 125, leaving 4 px free on
    // both sides.
    return QRect(tile.right() - kTableGridCross - 3, tile.top() + 4, kTableGridCross, kTableGridCross);
}

void TableTileGrid::activate(int index) {
    // A negative index means no tile and is ignored.
    if (index < 0) return;
    if (index == int(_items.size())) emit addRequested();
    else emit editRequested(index);
}

void TableTileGrid::paintTile(QPainter& painter, const QRect& tile, int i, bool current, bool focused) {
    const bool enabled = isEnabled();
    if (!enabled) painter.setOpacity(0.5);
    QFont nameFont = font();
    nameFont.setPixelSize(14);
    nameFont.setWeight(QFont::DemiBold);
    QFont detailFont = font();
    detailFont.setPixelSize(12);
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
        // The label box starts at 80, where the box of the plus sign ends (130 - 50), so the two
        // can't overlap.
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
        // Of the 130 px, 56 above and 30 below are cut off, which leaves a 44 px band for a
        // wrapped name between the table drawing and the detail line.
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
    // The ring lies 2 px outside the tile, within the 12 px gap, and its radius 10 follows the
    // tile's corner of 8.
    if (current && focused && enabled) drawFocusRing(painter, QRectF(tile).adjusted(-2, -2, 2, 2), 10);
}

void TableTileGrid::keyPressEvent(QKeyEvent* event) {
    if (stepByKey(event->key())) return;
    const int cols = columns();
    switch (event->key()) {
        case Qt::Key_Up: if (current() >= cols) setCurrent(current() - cols); return;
        // Moves only when a tile lies straight below. With 4 columns and 6 tiles, Down on index 3
        // would reach 7 and is swallowed without a move.
        case Qt::Key_Down: if (current() + cols < count()) setCurrent(current() + cols); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: activate(current()); return;
        case Qt::Key_Delete:
            // On the add tile current() equals the item count, so Delete does nothing there.
            if (current() < int(_items.size())) emit deleteRequested(current());
            return;
        case Qt::Key_Insert: emit addRequested(); return;
        default: KitTileGrid::keyPressEvent(event);
    }
}

void TableTileGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = indexAt(event->position().toPoint());
    if (index < 0) return;
    setCurrent(index);
    // The cross lies inside the tile, so it is tested before activate(); otherwise a click on it
    // would open the editor.
    if (index < int(_items.size()) && crossRect(index).contains(event->position().toPoint())) {
        emit deleteRequested(index);
        return;
    }
    activate(index);
}

void TableTileGrid::changeEvent(QEvent* event) {
    KitTileGrid::changeEvent(event);
    // The tiles are painted on the viewport, and paintTile() fades them by isEnabled(), so the
    // viewport itself must be repainted.
    if (event->type() == QEvent::EnabledChange) viewport()->update();
}

}  // namespace vyk
