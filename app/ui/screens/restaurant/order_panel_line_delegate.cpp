/*
 * Lays out, draws and describes one line of the order list in either a one-row or a two-row form,
 * chosen by `_twoRows`. The one-row form leans on the base cart delegate and adds a small count of
 * unsent dishes at the end of the name. The two-row form computes its own cells in
 * `orderLineCells`, which both `targets` and `drawTwoRows` use, so what is tapped and what is seen
 * stay in step. A two-row line with no hover or focus is painted through `TilePictureCache` under
 * a key built from what it shows; other lines are drawn directly.
 */
#include "ui/screens/restaurant/order_panel_line_delegate.h"

#include <QPainter>
#include <cmath>

#include "application/cart/cart_lines_model.h"
#include "application/restaurant/order_panel_view.h"
#include "ui/screens/restaurant/tile_picture_cache.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

// Opaque amber, shared by the one-row count and the two-row badge through `paintUnsentPill`.
constexpr QRgb kOrderLineUnsentAmber = 0xFFF2A93B;

/// The cells of a two-row line: the name and note over the price text, the
/// stepper beside the name, the amount over the discount, the delete button
/// over both rows.
struct OrderLineCells {
    QRectF name, note, second, stepper, money, discount, remove;
};

// Cells are cut from the right edge inward, and the name takes what is left. `QRect::right()` is
// one less than the true edge, hence the `+ 1`. A row at x 0, 350 wide and 56 high gives a left
// edge of 9, a right edge of 347, a delete cell from 323 to 347 and two halves of 27.5, leaving
// the row's last pixel free.
OrderLineCells orderLineCells(const QRect& row, qreal stepperWidth) {
    OrderLineCells cells;
    const qreal top = row.top();
    const qreal half = (row.height() - 1) / 2.0;
    const qreal left = row.left() + 3 + 6;  // the row's accent bar, then padding
    qreal right = row.right() + 1 - 3;
    cells.remove = QRectF(right - 24, top, 24, row.height() - 1);
    right -= 24 + 2;
    cells.money = QRectF(right - CartPanelLineDelegate::kMoneyWidth, top, CartPanelLineDelegate::kMoneyWidth, half);
    cells.discount = QRectF(cells.money.left(), top + half, CartPanelLineDelegate::kMoneyWidth, half);
    right -= CartPanelLineDelegate::kMoneyWidth + 4;
    cells.stepper = QRectF(right - stepperWidth, top, stepperWidth, half);
    right -= stepperWidth + 4;
    // The note cell is a fixed 18 wide, the same width `drawTwoRows` gives the note button.
    cells.note = QRectF(right - 18, top, 18, half);
    right -= 18 + 4;
    // On a very narrow row the fixed cells can use up all the width; the clamp then gives an empty
    // cell instead of a negative one.
    cells.name = QRectF(left, top, qMax<qreal>(0, right - left), half);
    // The second row has no stepper or note button, so its text runs under both and stops 6 before
    // the discount.
    cells.second = QRectF(left, top + half, qMax<qreal>(0, cells.discount.left() - 6 - left), half);
    return cells;
}

/// The one-row form's count of unsent dishes, at the end of the name cell.
QFont unsentDotFont() {
    return kitFont(10.5, QFont::Bold);
}

// The floor of 14 keeps a single digit from becoming a sliver: text 7 wide gives 13, raised to 14,
// while text 15 wide gives 21. `nameTrailingRoom` and `paintOneRow` both use this width, so the
// room kept and the pill drawn agree.
qreal unsentDotWidth(const QString& unsent) {
    return std::max<qreal>(14, QFontMetricsF(unsentDotFont()).horizontalAdvance(unsent) + 6);
}

/// An amber pill with white text: the dishes the kitchen has not seen.
void paintUnsentPill(QPainter& painter, const QRectF& pill, const QFont& font, const QString& text, qreal inset) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kOrderLineUnsentAmber));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setFont(font);
    painter.setPen(Qt::white);
    drawElidedText(painter, pill.adjusted(inset, 0, -inset, 0), Qt::AlignCenter, text);
}

}  // namespace

QSize OrderPanelLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!_twoRows) return CartPanelLineDelegate::sizeHint(option, index);
    // Text scales below 1 do not shrink the row, and a missing view counts as 1. The height is
    // rounded up so enlarged text is not short of a pixel: 56 at scale 1.1 is 61.6, so 62.
    const double scale = view() ? qMax(1.0, view()->textScale()) : 1.0;
    return {option.rect.width(), static_cast<int>(std::ceil(kTwoRowHeight * scale))};
}

// The one-row form keeps the base boxes and only lengthens the name's tooltip, since its pill
// shows a bare number. The two-row form must use the same label width and cells as `drawTwoRows`,
// or taps would land beside the drawn controls.
std::vector<CartTapTarget> OrderPanelLineDelegate::targets(const QRect& rowBox, const QModelIndex& index) const {
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    if (!_twoRows) {
        std::vector<CartTapTarget> all = CartPanelLineDelegate::targets(rowBox, index);
        if (!unsent.isEmpty()) {
            for (CartTapTarget& target : all) {
                if (target.target == CartTarget::name)
                    target.tooltip += QStringLiteral(" · ") + OrderPanelView::unsentText(unsent);
            }
        }
        return all;
    }
    const qreal label = labelWidth(index);
    const OrderLineCells cells = orderLineCells(rowBox, cart_skin::stepperWidth(label));
    const cart_skin::StepperParts parts = cart_skin::stepperParts(cells.stepper, label);
    // Stretches a stepper part to the full height of the stepper cell. Minus also starts at the
    // cell's left edge and plus ends at its right edge, so any margin around the drawn parts still
    // counts as a tap on them.
    auto column = [&](qreal left, qreal right) {
        return QRectF(left, cells.stepper.top(), right - left, cells.stepper.height());
    };
    auto tip = [&](CartTarget target) { return targetTooltip(target, index); };
    // Walking order: left to right along the first row, then the discount
    // under the amount, then delete.
    return {
        {CartTarget::name, cells.name, index.data(CartLinesModel::ProductNameRole).toString()},
        {CartTarget::note, cells.note, tip(CartTarget::note)},
        {CartTarget::minus, column(cells.stepper.left(), parts.minus.right())},
        {CartTarget::quantity, column(parts.label.left(), parts.label.right()), tip(CartTarget::quantity)},
        {CartTarget::plus, column(parts.plus.left(), cells.stepper.right())},
        {CartTarget::price, cells.money, tip(CartTarget::price)},
        {CartTarget::discount, cells.discount, tip(CartTarget::discount)},
        {CartTarget::remove, cells.remove, tip(CartTarget::remove)},
    };
}

qreal OrderPanelLineDelegate::nameTrailingRoom(const QModelIndex& index) const {
    // The name and its unit end before the unsent count, never under it.
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    // The pill ends 2 before the name cell's edge, so adding 6 to its width leaves a gap of 4
    // between text and pill. A 14 wide pill reserves 20. The two-row form needs no room here, as
    // its badge sits on the second row.
    return _twoRows || unsent.isEmpty() ? 0 : unsentDotWidth(unsent) + 6;
}

void OrderPanelLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    if (_twoRows) {
        paintTwoRows(painter, option, index);
    } else {
        paintOneRow(painter, option, index);
    }
}

void OrderPanelLineDelegate::paintOneRow(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
    // The base draws the whole row first; the pill then goes on top, in the space
    // `nameTrailingRoom` kept for it.
    CartPanelLineDelegate::paint(painter, option, index);
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    if (unsent.isEmpty()) return;
    QRectF name;
    // Calls the base version by name: just the box is needed, not the tooltip text the override
    // would add.
    for (const CartTapTarget& target : CartPanelLineDelegate::targets(option.rect, index)) {
        if (target.target == CartTarget::name) name = target.box;
    }
    if (name.isEmpty()) return;
    // At the end of the name, before the stepper: the count of dishes the kitchen has not seen.
    painter->save();
    const qreal width = unsentDotWidth(unsent);
    // A pill 16 high, centred on the name. With the name ending at 200 and a width of 14, it spans
    // 184 to 198.
    paintUnsentPill(*painter, QRectF(name.right() - width - 2, name.center().y() - 8, width, 16), unsentDotFont(),
                    unsent, 0);
    painter->restore();
}

// Everything `drawTwoRows` takes from the model or the delegate's state must be part of this key.
// A value drawn but left out would let an old picture be copied after that value changed.
QString OrderPanelLineDelegate::restingLineKey(const RowPaint& p, const QModelIndex& index) const {
    // Hovered or focused lines fade and ring: they are drawn each time.
    if (p.focus || p.rowHover() != 0) return {};
    for (const CartTarget target : {CartTarget::name, CartTarget::note, CartTarget::minus, CartTarget::quantity,
                                    CartTarget::plus, CartTarget::price, CartTarget::discount, CartTarget::remove}) {
        if (p.hover(target) != 0) return {};
    }
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    const QChar gap(0x1F);  // a separator no shown text holds
    // The separator keeps neighbouring fields apart: without it "1" next to "12" would equal "11"
    // next to "2". Only the row's parity goes in, so equal lines on rows 0 and 2 share a key, and
    // the row background must not depend on the number in any other way. Seventeen digits tell any
    // two different doubles apart.
    return QStringList{QStringLiteral("order-line"),
                       QString::number(index.row() % 2),
                       QString::number(p.scale, 'g', 17),
                       QString::number(labelWidth(index), 'g', 17),
                       QString::number(int(priceLocked())) + QString::number(int(discountLocked())),
                       index.data(CartLinesModel::ProductNameRole).toString(),
                       QString::number(int(index.data(CartLinesModel::HasNoteRole).toBool())),
                       index.data(CartLinesModel::QuantityRole).toString(),
                       index.data(CartLinesModel::AmountRole).toString(),
                       OrderPanelView::linePriceText(index.data(CartLinesModel::PriceRole).toString(),
                                                     index.data(CartLinesModel::QuantityRole).toString(),
                                                     index.data(CartLinesModel::UnitRole).toString()),
                       unsent.isEmpty() ? QString() : OrderPanelView::unsentText(unsent),
                       index.data(CartLinesModel::FieldSummaryRole).toString(),
                       QString::number(int(index.data(CartLinesModel::DiscountActiveRole).toBool())),
                       discountCellText(index)}
        .join(gap);
}

void OrderPanelLineDelegate::paintTwoRows(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const std::optional<RowPaint> p = rowPaint(option, index);
    // Without paint data there is nothing to lay out, so the row is left undrawn.
    if (!p) return;
    const QString key = restingLineKey(*p, index);
    if (key.isEmpty()) {
        drawTwoRows(*painter, *p, index);
        return;
    }
    // A line at rest looks the same until what it shows changes: its picture
    // is copied, not shaped and drawn again, on every repaint of the list.
    const QWidget* viewport = view() ? view()->viewport() : nullptr;
    // With no viewport the row's own rectangle stands in as the visible area.
    const QRect shown = viewport ? viewport->rect() : option.rect;
    // The lambda borrows `p` and `index` by reference, so it has to run before this method
    // returns.
    TilePictureCache::paint(*painter, option.rect, 0, shown, key,
                            [&](QPainter& target) { drawTwoRows(target, *p, index); });
}

// May be drawing into a cached picture or straight onto the list, so it relies on `row` and
// `index` alone and restores the painter at the end.
void OrderPanelLineDelegate::drawTwoRows(QPainter& paintOn, const RowPaint& row, const QModelIndex& index) const {
    QPainter* painter = &paintOn;
    const RowPaint* p = &row;
    const double scale = p->scale;
    auto hover = [&](CartTarget target) { return p->hover(target); };
    const qreal label = labelWidth(index);
    const OrderLineCells cells = orderLineCells(p->row, cart_skin::stepperWidth(label));

    painter->save();
    cart_skin::paintRow(*painter, QRectF(p->row), index.row(), p->rowHover());

    // First row: the name, darker while hovered, and its note button; the
    // unit reads on the second row, after the quantity.
    painter->setFont(cart_skin::font(14, scale, QFont::Medium));
    painter->setPen(nameInk(hover(CartTarget::name)));
    // First-row content drops its top edge by 3, which moves its centre down 1.5; second-row
    // content raises its bottom edge by 3. The two rows so draw closer together, while the tap
    // cells keep their full size.
    drawElidedText(*painter, cells.name.adjusted(0, 3, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   index.data(CartLinesModel::ProductNameRole).toString());
    // The button is placed by its centre, so the 1.5 is added by hand to line it up with the name
    // and stepper.
    cart_skin::paintNoteButton(*painter, QRectF(cells.note.left(), cells.note.center().y() - 9 + 1.5, 18, 18),
                               index.data(CartLinesModel::HasNoteRole).toBool(), hover(CartTarget::note));
    cart_skin::paintQtyStepper(*painter, cart_skin::stepperParts(cells.stepper.adjusted(0, 3, 0, 0), label),
                               index.data(CartLinesModel::QuantityRole).toString(), hover(CartTarget::minus),
                               hover(CartTarget::quantity), hover(CartTarget::plus), scale);
    cart_skin::paintMoneyCell(*painter, cells.money.adjusted(0, 3, 0, 0), index.data(CartLinesModel::AmountRole).toString(),
                              hover(CartTarget::price), priceLocked(), scale);

    // Second row: unit price × quantity, the unsent badge, the
    // custom-field summary in what room is left; the discount under the amount.
    QRectF second = cells.second.adjusted(0, 0, 0, -3);
    const QString priceText = OrderPanelView::linePriceText(index.data(CartLinesModel::PriceRole).toString(),
                                                            index.data(CartLinesModel::QuantityRole).toString(),
                                                            index.data(CartLinesModel::UnitRole).toString());
    const QFont priceFont = cart_skin::font(12, scale);
    painter->setFont(priceFont);
    painter->setPen(QColor::fromRgba(cart_skin::kGrey));
    // The extra 1 keeps rounding from cutting a text that fits. A price wider than the row takes
    // the full width and is elided.
    const qreal priceWidth = qMin(QFontMetricsF(priceFont).horizontalAdvance(priceText) + 1, second.width());
    drawElidedText(*painter, QRectF(second.left(), second.top(), priceWidth, second.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, priceText);
    // The left edge moves past what was drawn and may cross the right one: if the price filled all
    // 150, the width left is -6. The width checks below then skip both the badge and the summary.
    second.setLeft(second.left() + priceWidth + 6);
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    if (!unsent.isEmpty() && second.width() > 24) {
        QFont badgeFont = cart_skin::font(11, scale, QFont::Bold);
        const QString text = OrderPanelView::unsentText(unsent);
        // A long text (French) is drawn smaller, down to 9 px, before it is cut.
        const qreal natural = QFontMetricsF(badgeFont).horizontalAdvance(text);
        // The 12 is the inset of 6 on each side. An 11 px font with text 100 wide in a room of 100
        // gives 11 × 88 / 100 = 9.68, so 9 px. Text 120 wide gives 8.07, which the floor lifts to
        // 9, and the rest is elided.
        if (natural + 12 > second.width() && natural > 0) {
            const qreal fitting = badgeFont.pixelSize() * (second.width() - 12) / natural;
            badgeFont.setPixelSize(std::max(static_cast<int>(9 * scale), static_cast<int>(std::floor(fitting))));
        }
        // Measured again because the font may have shrunk. The badge hugs its text but is never
        // wider than the room left.
        const qreal width = qMin(std::ceil(QFontMetricsF(badgeFont).horizontalAdvance(text)) + 12, second.width());
        const qreal height = qMax<qreal>(18, QFontMetricsF(badgeFont).height() + 4);
        const QRectF badge(second.left(), second.center().y() - height / 2, width, height);
        // The count leads, so a cut text still tells how many.
        paintUnsentPill(*painter, badge, badgeFont, text, 6);
        // The summary starts 6 after the badge, and is dropped when 16 or less remains.
        second.setLeft(badge.right() + 6);
    }
    const QString summary = index.data(CartLinesModel::FieldSummaryRole).toString();
    if (!summary.isEmpty() && second.width() > 16) {
        painter->setFont(cart_skin::font(11, scale));
        painter->setPen(QColor::fromRgba(cart_skin::kGrey));
        drawElidedText(*painter, second, Qt::AlignLeft | Qt::AlignVCenter, summary);
    }
    cart_skin::paintDiscountCell(*painter, cells.discount.adjusted(0, 0, 0, -3),
                                 index.data(CartLinesModel::DiscountActiveRole).toBool(), discountCellText(index),
                                 hover(CartTarget::discount), discountLocked(), scale);
    // The drawn button is 20 square in the middle of a cell 24 wide and two rows high; the whole
    // cell takes the tap.
    cart_skin::paintRemoveButton(*painter,
                                 QRectF(cells.remove.center().x() - 10, cells.remove.center().y() - 10, 20, 20),
                                 hover(CartTarget::remove));

    // Drawn last so that no cell paints over the ring.
    ringFocusedTarget(*p, index, [&](const QRectF& box) { cart_skin::paintFocus(*painter, box.adjusted(0, 2, 0, -2), 5); });
    painter->restore();
}

}  // namespace vyk
