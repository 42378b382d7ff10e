/*
 * Lays out, measures and paints one cart line, and reports which parts of it can be tapped.
 * Painting and tap targets both start from the quantity label's width, which sizes the stepper,
 * and pass it to the same cell layout, so for the same row box the drawn cells and the tap areas
 * line up. The view, when there is one, supplies the quantity width and the text scale, and the
 * model index supplies the texts and flags. Row heights come from the size hint, which allows more
 * room when a line has a custom-field summary.
 */
#include "ui/widgets/cart/cart_panel_line_delegate.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "application/cart/cart_lines_model.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

// The cells of one panel line, left to right.
struct PanelLineCells {
    QRectF remove, name, stepper, discount, money, note;
};

// Places the fixed cells from both edges inwards and gives the name whatever is left. With a row
// from 0 to 350, remove takes 6 to 26, the name starts at 29 and the note takes 329 to 347. A
// wider stepper therefore shortens only the name, which stops at zero width instead of going
// negative.
PanelLineCells panelLineCells(const QRect& row, qreal stepperWidth) {
    PanelLineCells cells;
    const qreal top = row.top();
    // The cells leave the row's last pixel free.
    const qreal h = row.height() - 1;
    qreal x = row.left() + 3 + 3;  // padding 3 plus the row's own 3
    cells.remove = QRectF(x, top, 20, h);
    x += 20 + 3;
    // QRect::right() is left + width - 1, so the 1 is added back to get the true edge before the
    // padding comes off.
    qreal right = row.right() + 1 - 3;
    cells.note = QRectF(right - 18, top, 18, h);
    right -= 18 + 2;
    cells.money = QRectF(right - CartPanelLineDelegate::kMoneyWidth, top, CartPanelLineDelegate::kMoneyWidth, h);
    right -= CartPanelLineDelegate::kMoneyWidth + 2;
    cells.discount =
        QRectF(right - CartPanelLineDelegate::kDiscountWidth, top, CartPanelLineDelegate::kDiscountWidth, h);
    right -= CartPanelLineDelegate::kDiscountWidth + 2;
    cells.stepper = QRectF(right - stepperWidth, top, stepperWidth, h);
    right -= stepperWidth + 3;
    cells.name = QRectF(x, top, qMax<qreal>(0, right - x), h);
    return cells;
}

}  // namespace

// Rounds the measured quantity up with 4 to spare, then holds it between the skin's limits, so a
// very long quantity cannot squeeze out the name. Without a view the measured width counts as 0.
qreal CartPanelLineDelegate::labelWidth(const QModelIndex& index) const {
    const QString id = index.data(CartLinesModel::LineIdRole).toString();
    const qreal measured = view() ? view()->quantityWidth(id) : 0;
    return qBound(cart_skin::kMinLabelWidth, std::ceil(measured + 4), cart_skin::kMaxLabelWidth);
}

// It cuts the name to leave the unit its whole width, down to a start of the
// name; the unit is cut only past that.
void CartPanelLineDelegate::paintNameAndUnit(QPainter& painter, const QRectF& box, const QString& name,
                                             const QString& unit, double scale) {
    // The name is drawn with the font and pen the caller has set on the painter; only the unit
    // sets its own.
    if (unit.isEmpty()) {
        drawElidedText(painter, box, Qt::AlignLeft | Qt::AlignVCenter, name);
        return;
    }
    constexpr qreal kGap = 4;
    constexpr qreal kNameRoom = 40;
    const QFont unitFont = cart_skin::font(12, scale);
    // The unit may take its own width plus 1, but must leave 44 for the name and gap. In a box 120
    // wide, a unit measuring 29.3 gets 31 and the name up to 85; in a box 60 wide the unit is held
    // to 16 and the name keeps 40. Below 44 the unit's share is 0.
    const qreal unitWidth = std::max<qreal>(
        0, std::min(std::ceil(QFontMetricsF(unitFont).horizontalAdvance(unit)) + 1, box.width() - kNameRoom - kGap));
    const QRectF nameBox(box.left(), box.top(), std::max<qreal>(0, box.width() - unitWidth - kGap), box.height());
    const QFontMetricsF nameMetrics(painter.font());
    // Measures the name as it will be cut, so the unit follows right after the visible text and
    // not at the far edge. This has to use the name's font, before the painter switches to the
    // unit's.
    const qreal nameWidth =
        std::ceil(nameMetrics.horizontalAdvance(nameMetrics.elidedText(name, Qt::ElideRight, nameBox.width())));
    drawElidedText(painter, nameBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    const qreal unitLeft = box.left() + nameWidth + kGap;
    painter.save();
    painter.setFont(unitFont);
    painter.setPen(QColor::fromRgba(cart_skin::kGrey));
    drawElidedText(painter, QRectF(unitLeft, box.top(), std::max<qreal>(0, box.right() - unitLeft), box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, unit);
    painter.restore();
}

QColor CartPanelLineDelegate::nameInk(qreal hover) {
    return cart_skin::mix(QColor::fromRgba(0xFF2A2C30), QColor::fromRgba(0xFF000000), hover);
}

// A line with no active discount shows a short word in its place, so the cell is never drawn from
// an empty discount value.
QString CartPanelLineDelegate::discountCellText(const QModelIndex& index) {
    if (index.data(CartLinesModel::DiscountActiveRole).toBool()) return index.data(CartLinesModel::DiscountRole).toString();
    return appL10n().pick(QStringLiteral("CK"), QStringLiteral("Disc."), QStringLiteral("Rem."));
}

qreal CartPanelLineDelegate::measureQuantity(const QString& text) const {
    return tabularTextWidth(cart_skin::font(13, view() ? view()->textScale() : 1.0, QFont::Bold), text);
}

// A scale below 1 does not shrink the row, while a larger one grows it, rounded up: at 1.25 a
// plain line is 40 high and one with a summary 58.
QSize CartPanelLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool summary = !index.data(CartLinesModel::FieldSummaryRole).toString().isEmpty();
    const double scale = view() ? qMax(1.0, view()->textScale()) : 1.0;
    return {option.rect.width(), static_cast<int>(std::ceil((summary ? 46 : 32) * scale))};
}

std::vector<CartTapTarget> CartPanelLineDelegate::targets(const QRect& rowBox, const QModelIndex& index) const {
    const qreal label = labelWidth(index);
    const PanelLineCells cells = panelLineCells(rowBox, cart_skin::stepperWidth(label));
    const cart_skin::StepperParts parts = cart_skin::stepperParts(cells.stepper, label);
    // Keeps only a part's left edge and width and takes top and height from the stepper cell,
    // which is why the rectangles passed in for minus and plus can have zero height.
    auto column = [&](const QRectF& part) { return QRectF(part.left(), cells.stepper.top(), part.width(), cells.stepper.height()); };
    auto tip = [&](CartTarget target) { return targetTooltip(target, index); };
    return {
        {CartTarget::remove, cells.remove, tip(CartTarget::remove)},
        {CartTarget::name, cells.name, index.data(CartLinesModel::ProductNameRole).toString()},
        // The stepper's parts take the row's whole height.
        {CartTarget::minus, column(QRectF(cells.stepper.left(), 0, parts.minus.right() - cells.stepper.left(), 0))},
        {CartTarget::quantity, column(parts.label), tip(CartTarget::quantity)},
        {CartTarget::plus, column(QRectF(parts.plus.left(), 0, cells.stepper.right() - parts.plus.left(), 0))},
        {CartTarget::discount, cells.discount, tip(CartTarget::discount)},
        {CartTarget::price, cells.money, tip(CartTarget::price)},
        {CartTarget::note, cells.note, tip(CartTarget::note)},
    };
}

void CartPanelLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const std::optional<RowPaint> p = rowPaint(option, index);
    // Leaves before the painter's state is saved, so save and restore stay paired.
    if (!p) return;
    const double scale = p->scale;
    auto hover = [&](CartTarget target) { return p->hover(target); };
    const qreal label = labelWidth(index);
    const PanelLineCells cells = panelLineCells(p->row, cart_skin::stepperWidth(label));

    painter->save();
    cart_skin::paintRow(*painter, QRectF(p->row), index.row(), p->rowHover());
    // The button is a 20 by 20 square centred in a cell as tall as the row; the whole cell takes
    // the tap.
    cart_skin::paintRemoveButton(*painter, QRectF(cells.remove.center().x() - 10, cells.remove.center().y() - 10, 20, 20),
                                 hover(CartTarget::remove));

    // Name and unit, the name darker while hovered, with the custom-field summary under them.
    const QString summary = index.data(CartLinesModel::FieldSummaryRole).toString();
    const QString name = index.data(CartLinesModel::ProductNameRole).toString();
    const QString unit = index.data(CartLinesModel::UnitRole).toString();
    painter->setFont(cart_skin::font(14, scale, QFont::Medium));
    painter->setPen(nameInk(hover(CartTarget::name)));
    // Keeps the trailing room clear of name and unit, limited to the cell's width so the box never
    // turns inside out.
    const QRectF nameBox = cells.name.adjusted(0, 0, -std::min(nameTrailingRoom(index), cells.name.width()), 0);
    if (summary.isEmpty()) {
        paintNameAndUnit(*painter, nameBox, name, unit, scale);
    } else {
        // With a cell 45 high the name runs from 3 to 24.5 and the summary from 22.5 to 42,
        // overlapping by 2 around the middle. The summary uses the full name cell, without the
        // trailing room taken off.
        const qreal half = cells.name.height() / 2;
        paintNameAndUnit(*painter, nameBox.adjusted(0, 3, 0, -half + 2), name, unit, scale);
        painter->setFont(cart_skin::font(11, scale));
        painter->setPen(QColor::fromRgba(cart_skin::kGrey));
        drawElidedText(*painter, cells.name.adjusted(0, half, 0, -3), Qt::AlignLeft | Qt::AlignVCenter, summary);
    }

    cart_skin::paintQtyStepper(*painter, cart_skin::stepperParts(cells.stepper, label),
                               index.data(CartLinesModel::QuantityRole).toString(), hover(CartTarget::minus),
                               hover(CartTarget::quantity), hover(CartTarget::plus), scale);
    cart_skin::paintDiscountCell(*painter, cells.discount, index.data(CartLinesModel::DiscountActiveRole).toBool(),
                                 discountCellText(index), hover(CartTarget::discount), _discountLock, scale);
    cart_skin::paintMoneyCell(*painter, cells.money, index.data(CartLinesModel::AmountRole).toString(),
                              hover(CartTarget::price), _priceLock, scale);
    cart_skin::paintNoteButton(*painter, cells.note, index.data(CartLinesModel::HasNoteRole).toBool(),
                               hover(CartTarget::note));

    // Drawn last so the focus ring lies over the cells, pulled in by 2 at top and bottom.
    ringFocusedTarget(*p, index, [&](const QRectF& box) { cart_skin::paintFocus(*painter, box.adjusted(0, 2, 0, -2), 5); });
    painter->restore();
}

}  // namespace vyk
