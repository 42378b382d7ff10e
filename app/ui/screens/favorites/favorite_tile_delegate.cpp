/*
 * Paints two kinds of items: square favorite tiles, and picker rows with a check box, a name and
 * an optional code. What they show is read from the model through the index's roles and from the
 * option's state flags, so paint() keeps nothing between calls. Drawing runs from back to front:
 * background, then content, then the focus or selection frame on top. The tile that adds an item
 * takes its own branch and has no remove mark.
 */
#include "ui/screens/favorites/favorite_tile_delegate.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "application/favorites/favorite_picker_model.h"
#include "application/favorites/favorite_tile_model.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

/// Up to `maxLines` lines of `text` wrapped to `width`, the last elided.
QStringList favoriteTileLines(const QString& text, const QFont& font, int width, int maxLines) {
    // With `maxLines` 3, the first two lines are kept as wrapped and the third takes all the
    // remaining text, shortened to fit. Shorter text ends the loop early when no valid line is
    // left.
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // This call decides how much text the line holds, and so where the next one starts; it
        // must come before textLength() is read.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // Uses the text from this line's start to its very end. The wrapped part alone would
            // fit the width and show no ellipsis, hiding that more follows.
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        // The wrapped range can include the space at the break, which would push centred text off
        // centre.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

void paintFavoriteFocus(QPainter* painter, const QStyleOptionViewItem& option, const QRectF& rect, qreal radius) {
    // The tile that has the keys draws the kit's ring; a chosen tile its own
    // border, so the keys show apart from the choice.
    if (option.state & QStyle::State_HasFocus) {
        drawFocusRing(*painter, rect, radius);
        return;
    }
    // Reached only without focus, so a tile that is both focused and selected shows the ring
    // alone.
    if (!(option.state & QStyle::State_Selected)) return;
    painter->setPen(QPen(QColor(0x4F, 0xC3, 0xF7), 2));
    painter->setBrush(Qt::NoBrush);
    // The 2 px stroke runs centred on its path, so an inset of 1 keeps it inside `rect`.
    painter->drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius, radius);
}

}  // namespace

QSize FavoriteTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(kTileSize, kTileSize);
}

// Expects the full cell, not the inset tile. QRect::right() is the last pixel inside, so a 100 px
// cell at 0,0 has right() 99 and gives x 66 to 97 and y 1 to 32.
QRect FavoriteTileDelegate::removeArea(const QRect& tileRect) {
    return QRect(tileRect.right() - 33, tileRect.top() + 1, 32, 32);
}

void FavoriteTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The view uses the same painter for other items, so pen, brush, font and hint are put back at
    // the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF tile = QRectF(option.rect).adjusted(2, 2, -2, -2);
    const bool add = index.data(FavoriteTileModel::IsAddTileRole).toBool();
    painter->setPen(QPen(QColor(0x3A, 0x3A, 0x3A), 1));
    painter->setBrush(add ? QColor(0x2A, 0x2A, 0x2A) : QColor(0x33, 0x33, 0x33));
    painter->drawRoundedRect(tile, 8, 8);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (add) {
        painter->setPen(QColor(0x81, 0xC7, 0x84));
        painter->setFont(kitFont(40, QFont::Light));
        // Taking 40 off the bottom lifts the centre of the plus by 20, clear of the label that
        // starts at half the tile's height.
        painter->drawText(tile.adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("+"));
        painter->setFont(kitFont(15, QFont::DemiBold));
        painter->drawText(tile.adjusted(8, tile.height() / 2, -8, -8), Qt::AlignHCenter | Qt::AlignTop, text);
    } else {
        const QFont font = kitFont(15, QFont::DemiBold);
        painter->setFont(font);
        painter->setPen(Qt::white);
        // Leaves 12 px on each side, matching the left offset used when the lines are drawn.
        const int width = static_cast<int>(tile.width()) - 24;
        const QStringList lines = favoriteTileLines(text, font, width, 3);
        const QFontMetrics metrics(font);
        const int total = static_cast<int>(lines.size()) * metrics.lineSpacing();
        // Centres the block of lines, then moves it 6 px down, away from the remove mark in the
        // top corner. Two lines of 20 px make a total of 40, so the first starts 14 px above the
        // centre.
        qreal y = tile.center().y() - total / 2.0 + 6;
        for (const QString& line : lines) {
            painter->drawText(QRectF(tile.left() + 12, y, width, metrics.lineSpacing()), Qt::AlignCenter, line);
            y += metrics.lineSpacing();
        }
        // The 32 px square holds a 20 px circle (6 off each side) and an 8 px cross (12 off each
        // side).
        const QRect remove = removeArea(option.rect);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0x55, 0x55, 0x55));
        painter->drawEllipse(QRectF(remove).adjusted(6, 6, -6, -6));
        painter->setPen(QPen(Qt::white, 2));
        const QRectF cross = QRectF(remove).adjusted(12, 12, -12, -12);
        painter->drawLine(cross.topLeft(), cross.bottomRight());
        painter->drawLine(cross.topRight(), cross.bottomLeft());
    }
    paintFavoriteFocus(painter, option, tile, 8);
    painter->restore();
}

// The width follows the option; the height is the same for every row, as the picker's uniform item
// sizes require.
QSize FavoritePickerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kRowHeight);
}

void FavoritePickerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool enabled = option.state & QStyle::State_Enabled;
    // Applies to everything drawn until the reset below, so a disabled row fades as a whole while
    // its focus frame keeps full strength.
    painter->setOpacity(enabled ? 1.0 : 0.5);
    if (option.state & QStyle::State_Selected) painter->fillRect(row, QColor(0x33, 0x33, 0x33));
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QRectF box(row.left() + 12, row.center().y() - 10, 20, 20);
    painter->setPen(QPen(ticked ? QColor(0x81, 0xC7, 0x84) : QColor(0x9E, 0x9E, 0x9E), 2));
    painter->setBrush(ticked ? QColor(0x81, 0xC7, 0x84) : Qt::transparent);
    painter->drawRoundedRect(box, 3, 3);
    if (ticked) {
        painter->setPen(QPen(QColor(0x1E, 0x1E, 0x1E), 2.5));
        // Points are offsets in the 20 px box: down from (4, 10) to (8.5, 14.5), then up to (16,
        // 6).
        painter->drawPolyline(QPolygonF({box.topLeft() + QPointF(4, 10), box.topLeft() + QPointF(8.5, 14.5),
                                         box.topLeft() + QPointF(16, 6)}));
    }
    const QString code = index.data(FavoritePickerModel::CodeRole).toString();
    // 44 is the 12 px margin, the 20 px box and a gap of 12.
    const QRect textArea = row.adjusted(44, 4, -12, -4);
    painter->setPen(Qt::white);
    const QFont nameFont = kitFont(14, QFont::DemiBold);
    painter->setFont(nameFont);
    const QString name = QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, textArea.width());
    if (code.isEmpty()) {
        painter->drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, name);
    } else {
        // Name and code meet at the middle of the text area. In a 48 px row the area is 40 high:
        // the name sits at the bottom of the upper 20, and the code starts 21 px down. A row
        // without a code centres its name instead.
        painter->drawText(textArea.adjusted(0, 0, 0, -textArea.height() / 2), Qt::AlignBottom | Qt::AlignLeft, name);
        painter->setPen(QColor(0xBD, 0xBD, 0xBD));
        painter->setFont(kitFont(12));
        painter->drawText(textArea.adjusted(0, textArea.height() / 2 + 1, 0, 0), Qt::AlignTop | Qt::AlignLeft, code);
    }
    painter->setOpacity(1.0);
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(QColor(0x4F, 0xC3, 0xF7), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(row).adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

}  // namespace vyk
