/*
 * Draws one printer row and turns left-button releases on it into the row's actions. Painting and
 * hit testing both take their rectangles from markerRect and deleteRect, so what the user sees and
 * what reacts stay in step. The check state and both texts are read from the index at each paint.
 * A click only calls back with the row number, and the delegate itself leaves the model untouched.
 */
#include "ui/screens/print/kitchen_row_delegate.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {

constexpr int kKitchenRowHeight = 60;

}  // namespace

KitchenRowDelegate::KitchenRowDelegate(Marker marker, Actions actions, QObject* parent)
    : QStyledItemDelegate(parent), _marker(marker), _actions(std::move(actions)) {}

QRect KitchenRowDelegate::markerRect(const QRect& row) {
    // QRect::center() rounds down: for a row at (0, 0) and 60 high it gives y 29, so the marker
    // covers x 12 to 55 and y 17 to 40.
    return QRect(row.left() + 12, row.center().y() - 12, 44, 24);
}

QRect KitchenRowDelegate::deleteRect(const QRect& row) {
    return QRect(row.right() - 44, row.center().y() - 18, 36, 36);
}

QSize KitchenRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return QSize(option.rect.width(), kKitchenRowHeight);
}

void KitchenRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view's painter is shared by its rows, so pen, brush, font and hints are put back at the
    // end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    painter->fillRect(row, QColor::fromRgba(selected ? 0xFF33302A : hovered ? 0xFF2C2C2C : 0xFF232323));
    painter->setPen(QColor::fromRgba(0xFF3A3A3A));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    const QRect marker = markerRect(row);
    painter->setPen(Qt::NoPen);
    if (_marker == Marker::switchKnob) {
        painter->setBrush(QColor::fromRgba(on ? kit_colors::kFocusRing : 0xFF555555));
        painter->drawRoundedRect(marker, 12, 12);
        painter->setBrush(Qt::white);
        // With the marker at x 12 to 55, the knob starts at x 34 when on and at x 15 when off.
        const int knobX = on ? marker.right() - 21 : marker.left() + 3;
        painter->drawEllipse(QRect(knobX, marker.top() + 3, 18, 18));
    } else {
        const QRect box(marker.left() + 10, marker.top() + 1, 22, 22);
        painter->setBrush(QColor::fromRgba(on ? kit_colors::kFocusRing : 0xFF3A3A3A));
        painter->setPen(QPen(QColor::fromRgba(on ? kit_colors::kFocusRing : 0xFF8A8A8A), 1.5));
        painter->drawRoundedRect(box, 3, 3);
        if (on) {
            painter->setPen(QPen(QColor::fromRgba(0xFF151515), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPolyline(
                QPolygonF({QPointF(box.left() + 5, box.center().y()), QPointF(box.left() + 9, box.bottom() - 5),
                           QPointF(box.right() - 4, box.top() + 5)}));
        }
    }

    const int textLeft = marker.right() + 14;
    // In a row 400 wide, text starts at x 69 and ends at 347 before the delete cross, or at 387
    // when rows have none.
    const int textRight = _actions.remove ? deleteRect(row).left() - 8 : row.right() - 12;
    painter->setPen(Qt::white);
    painter->setFont(kitFont(15, QFont::DemiBold));
    drawElidedText(*painter, QRectF(textLeft, row.top() + 9, textRight - textLeft, 22), Qt::AlignLeft,
                   index.data(Qt::DisplayRole).toString());
    painter->setPen(QColor::fromRgba(0xFFBDBDBD));
    painter->setFont(kitFont(13));
    drawElidedText(*painter, QRectF(textLeft, row.top() + 32, textRight - textLeft, 20), Qt::AlignLeft,
                   index.data(kitchen_row::kSubtitleRole).toString());

    if (_actions.remove) {
        const QRect cross = deleteRect(row);
        painter->setPen(QPen(QColor::fromRgba(0xFFFF6B5A), 2.2, Qt::SolidLine, Qt::RoundCap));
        const QRect x = cross.adjusted(11, 11, -11, -11);
        painter->drawLine(x.topLeft(), x.bottomRight());
        painter->drawLine(x.bottomLeft(), x.topRight());
    }
    if (option.state & QStyle::State_HasFocus) drawFocusRing(*painter, QRectF(row).adjusted(1, 1, -1, -1), 4);
    painter->restore();
}

bool KitchenRowDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    // Returning false leaves presses, moves and other buttons to the view's own handling.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    const int row = index.row();
    // Delete is tested first, so it wins over the branches below. The marker reacts in an area
    // grown from 44 by 24 to 60 by 48 pixels. Without an open action, a click anywhere else in the
    // row toggles it too.
    if (_actions.remove && deleteRect(option.rect).contains(at)) {
        _actions.remove(row);
    } else if (markerRect(option.rect).adjusted(-8, -12, 8, 12).contains(at) || !_actions.open) {
        if (_actions.toggle) _actions.toggle(row);
    } else {
        _actions.open(row);
    }
    // The release counts as handled even when no toggle action is set.
    return true;
}

}  // namespace vyk
