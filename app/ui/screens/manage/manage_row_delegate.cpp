/*
 * Draws the rows of a manage list and turns keys and clicks on that list into edit or delete
 * requests. The delegate reads each row's texts and picture through the model roles it was given
 * and paints avatar, texts, pencil and bin by hand. The pencil and bin are drawings, not widgets,
 * so handleManageListEvent works out from the click position which was meant. Both sides use
 * deleteArea, which keeps the drawn bin and its click area together.
 */
#include "ui/screens/manage/manage_row_delegate.h"

#include <QKeyEvent>
#include <QAbstractItemView>
#include <QMouseEvent>
#include <QPainter>

#include "ui/screens/manage/thumb_avatar.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

QRect ManageRowDelegate::deleteArea(const QRect& rowRect) {
    // For a row at x 0 and 520 wide, right() is 519, so the area starts at 471 and is 48 wide.
    return QRect(rowRect.right() - 48, rowRect.top(), 48, rowRect.height());
}

QSize ManageRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kRowHeight};
}

void ManageRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The view paints its rows with a shared painter, so pen, font and render hint must be
    // restored at the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(r, selected ? QColor(0xFF333333) : QColor(0xFF262626));
    p->setPen(QColor(0xFF3A3A3A));
    p->drawLine(r.bottomLeft(), r.bottomRight());

    const QString title = index.data(_roles.title).toString();
    const QString subtitle = index.data(_roles.subtitle).toString();
    const QRectF avatar(r.left() + 14, r.top() + (r.height() - 40) / 2.0, 40, 40);
    std::optional<QString> image;
    if (_roles.image >= 0) {
        const QVariant stored = index.data(_roles.image);
        // A null value leaves the image unset, and the avatar then has just the fallback to draw.
        if (!stored.isNull()) image = stored.toString();
    }
    ThumbAvatarFallback fallback;
    if (!_roles.personFallback) {
        // A title "anna" gives "A" when there is no letter role. With a letter role the title is
        // not consulted, so an empty letter becomes "?".
        const QString letter = _roles.letter >= 0 ? index.data(_roles.letter).toString() : title.left(1).toUpper();
        fallback.letter = letter.isEmpty() ? QStringLiteral("?") : letter;
    }
    thumbAvatar(*p, avatar, image, fallback);
    p->setPen(Qt::white);

    const int textLeft = r.left() + 68;
    // Of the row's width, 68 goes to the avatar side and 104 to the pencil and bin. A row 520 wide
    // leaves 348 for text, which ends at 416, before the pencil around 447.
    const int textWidth = r.width() - 68 - 104;
    QFont titleFont = kitFont(15, QFont::DemiBold);
    if (_roles.struck >= 0 && index.data(_roles.struck).toBool()) titleFont.setStrikeOut(true);
    p->setFont(titleFont);
    p->drawText(QRect(textLeft, r.top() + 10, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(title, Qt::ElideRight, textWidth));
    p->setFont(kitFont(13));
    p->setPen(QColor(0xFFBDBDBD));
    p->drawText(QRect(textLeft, r.top() + 34, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(subtitle, Qt::ElideRight, textWidth));

    // Pencil, then bin in the error colour.
    const QPointF pen(r.right() - 72, r.center().y());
    p->setPen(QPen(QColor(0xFFE0E0E0), 2));
    p->drawLine(pen + QPointF(-6, 6), pen + QPointF(6, -6));
    p->drawLine(pen + QPointF(-6, 6), pen + QPointF(-7, 7));
    const QRect bin = deleteArea(r);
    const QPointF b = bin.center();
    p->setPen(QPen(QColor(kit_colors::kError), 2));
    p->drawRect(QRectF(b.x() - 6, b.y() - 5, 12, 13));
    p->drawLine(b + QPointF(-8, -7), b + QPointF(8, -7));
    p->drawLine(b + QPointF(-2, -9), b + QPointF(2, -9));
    if (option.state & QStyle::State_HasFocus) drawFocusRing(*p, QRectF(r).adjusted(2, 2, -2, -2), 4);
    p->restore();
}

// The filter has to be installed on both the list and its viewport, since keys arrive at the first
// and mouse events at the second.
bool handleManageListEvent(QAbstractItemView* list, QObject* watched, QEvent* event, const std::function<void(int)>& edit,
                           const std::function<void(int)>& askDelete) {
    if (watched == list && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Without a current index the row is -1, and the callbacks receive that value as it is.
        const int row = list->currentIndex().row();
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edit(row);
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            askDelete(row);
            return true;
        }
    }
    if (watched == list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The mouse position, indexAt and visualRect all use viewport coordinates, so a scrolled
        // list needs no correction.
        const QModelIndex index = list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            // The pencil has no area of its own: in a row 520 wide a click at 447 edits like the
            // rest of the row, and one at 480 asks to delete.
            const bool bin = ManageRowDelegate::deleteArea(list->visualRect(index)).contains(mouse->position().toPoint());
            bin ? askDelete(index.row()) : edit(index.row());
            return true;
        }
    }
    return false;
}

}  // namespace vyk
