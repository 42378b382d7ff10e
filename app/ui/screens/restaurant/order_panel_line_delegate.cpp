#include "ui/screens/restaurant/order_panel_line_delegate.h"

#include <QPainter>
#include <cmath>

#include "application/cart/cart_lines_model.h"
#include "application/restaurant/order_panel_view.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

constexpr QRgb kOrderLineUnsentAmber = 0xFFF2A93B;

/// The cells of a two-row line: the name and note over the price text, the
/// stepper beside the name, the amount over the discount, the delete button
/// over both rows.
struct OrderLineCells {
    QRectF name, note, second, stepper, money, discount, remove;
};

qreal orderLineLabelWidth(const CartLineView* view, const QModelIndex& index) {
    const QString id = index.data(CartLinesModel::LineIdRole).toString();
    const qreal measured = view ? view->quantityWidth(id) : 0;
    return qBound(cart_skin::kMinLabelWidth, std::ceil(measured + 4), cart_skin::kMaxLabelWidth);
}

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
    cells.note = QRectF(right - 18, top, 18, half);
    right -= 18 + 4;
    cells.name = QRectF(left, top, qMax<qreal>(0, right - left), half);
    cells.second = QRectF(left, top + half, qMax<qreal>(0, cells.discount.left() - 6 - left), half);
    return cells;
}

}  // namespace

QSize OrderPanelLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (!_twoRows) return CartPanelLineDelegate::sizeHint(option, index);
    const double scale = view() ? qMax(1.0, view()->textScale()) : 1.0;
    return {option.rect.width(), static_cast<int>(std::ceil(kTwoRowHeight * scale))};
}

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
    const AppLocalizations& l10n = appL10n();
    const qreal labelWidth = orderLineLabelWidth(view(), index);
    const OrderLineCells cells = orderLineCells(rowBox, cart_skin::stepperWidth(labelWidth));
    const cart_skin::StepperParts parts = cart_skin::stepperParts(cells.stepper, labelWidth);
    const QString note = index.data(CartLinesModel::NoteRole).toString();
    auto column = [&](qreal left, qreal right) {
        return QRectF(left, cells.stepper.top(), right - left, cells.stepper.height());
    };
    // Walking order: left to right along the first row, then the discount
    // under the amount, then delete.
    return {
        {CartTarget::name, cells.name, index.data(CartLinesModel::ProductNameRole).toString()},
        {CartTarget::note, cells.note,
         note.isEmpty() ? l10n.pick(QStringLiteral("Ghi chú sản phẩm"), QStringLiteral("Product note"),
                                    QStringLiteral("Note de produit"))
                        : note},
        {CartTarget::minus, column(cells.stepper.left(), parts.minus.right())},
        {CartTarget::quantity, column(parts.label.left(), parts.label.right()),
         l10n.pick(QStringLiteral("Nhập số lượng"), QStringLiteral("Enter quantity"), QStringLiteral("Saisir la quantité"))},
        {CartTarget::plus, column(parts.plus.left(), cells.stepper.right())},
        {CartTarget::price, cells.money, l10n.pick(QStringLiteral("Đơn giá"), QStringLiteral("Price"), QStringLiteral("Prix"))},
        {CartTarget::discount, cells.discount,
         l10n.pick(QStringLiteral("Giảm giá"), QStringLiteral("Discount"), QStringLiteral("Réduction"))},
        {CartTarget::remove, cells.remove, l10n.pick(QStringLiteral("Xóa"), QStringLiteral("Delete"), QStringLiteral("Supprimer"))},
    };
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
    CartPanelLineDelegate::paint(painter, option, index);
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    if (unsent.isEmpty()) return;
    QRectF name;
    for (const CartTapTarget& target : CartPanelLineDelegate::targets(option.rect, index)) {
        if (target.target == CartTarget::name) name = target.box;
    }
    if (name.isEmpty()) return;
    // At the end of the name, before the stepper: the count of dishes the kitchen has not seen.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QFont font = kitFont(10.5, QFont::Bold);
    const qreal width = std::max<qreal>(14, QFontMetricsF(font).horizontalAdvance(unsent) + 6);
    const QRectF badge(name.right() - width - 2, name.center().y() - 8, width, 16);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgba(kOrderLineUnsentAmber));
    painter->drawRoundedRect(badge, 8, 8);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, unsent);
    painter->restore();
}

void OrderPanelLineDelegate::paintTwoRows(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    const CartLineView* lineView = view();
    if (!lineView) return;
    const QRect row = option.rect;
    const QString lineId = index.data(CartLinesModel::LineIdRole).toString();
    const double scale = lineView->textScale();
    auto hover = [&](CartTarget target) { return lineView->targetHover(lineId, target); };
    const std::optional<CartTarget> focus = lineView->focusRingIn(index);
    const qreal labelWidth = orderLineLabelWidth(lineView, index);
    const OrderLineCells cells = orderLineCells(row, cart_skin::stepperWidth(labelWidth));

    painter->save();
    cart_skin::paintRow(*painter, QRectF(row), index.row(), qMax<qreal>(lineView->rowHover(lineId), focus ? 0.6 : 0));

    // First row: the name, darker while hovered, and its note button.
    painter->setFont(cart_skin::font(14, scale, QFont::Medium));
    painter->setPen(cart_skin::mix(QColor::fromRgba(0xFF2A2C30), QColor::fromRgba(0xFF000000), hover(CartTarget::name)));
    drawElidedText(*painter, cells.name.adjusted(0, 3, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   index.data(CartLinesModel::ProductNameRole).toString());
    cart_skin::paintNoteButton(*painter, QRectF(cells.note.left(), cells.note.center().y() - 9 + 1.5, 18, 18),
                               index.data(CartLinesModel::HasNoteRole).toBool(), hover(CartTarget::note));
    cart_skin::paintQtyStepper(*painter, cart_skin::stepperParts(cells.stepper.adjusted(0, 3, 0, 0), labelWidth),
                               index.data(CartLinesModel::QuantityRole).toString(), hover(CartTarget::minus),
                               hover(CartTarget::quantity), hover(CartTarget::plus), scale);
    cart_skin::paintMoneyCell(*painter, cells.money.adjusted(0, 3, 0, 0), index.data(CartLinesModel::AmountRole).toString(),
                              hover(CartTarget::price), priceLocked(), scale);

    // Second row: unit price × quantity and unit, the unsent badge, the
    // custom-field summary in what room is left; the discount under the amount.
    QRectF second = cells.second.adjusted(0, 0, 0, -3);
    const QString priceText = OrderPanelView::linePriceText(index.data(CartLinesModel::PriceRole).toString(),
                                                            index.data(CartLinesModel::QuantityRole).toString(),
                                                            index.data(CartLinesModel::UnitRole).toString());
    const QFont priceFont = cart_skin::font(12, scale);
    painter->setFont(priceFont);
    painter->setPen(QColor::fromRgba(cart_skin::kGrey));
    const qreal priceWidth = qMin(QFontMetricsF(priceFont).horizontalAdvance(priceText) + 1, second.width());
    drawElidedText(*painter, QRectF(second.left(), second.top(), priceWidth, second.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, priceText);
    second.setLeft(second.left() + priceWidth + 6);
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    if (!unsent.isEmpty() && second.width() > 24) {
        const QString text = OrderPanelView::unsentText(unsent);
        // A long text ("1 non envoyé(s) en cuisine") draws smaller before it is cut.
        QFont badgeFont = cart_skin::font(11, scale, QFont::Bold);
        for (qreal size = 10.5; size >= 9 && QFontMetricsF(badgeFont).horizontalAdvance(text) + 12 > second.width();
             size -= 0.5)
            badgeFont = cart_skin::font(size, scale, QFont::Bold);
        const qreal width = qMin(QFontMetricsF(badgeFont).horizontalAdvance(text) + 12, second.width());
        const qreal height = qMax<qreal>(18, QFontMetricsF(badgeFont).height() + 4);
        const QRectF badge(second.left(), second.center().y() - height / 2, width, height);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor::fromRgba(kOrderLineUnsentAmber));
        painter->drawRoundedRect(badge, height / 2, height / 2);
        painter->setFont(badgeFont);
        painter->setPen(Qt::white);
        // The count leads, so a cut text still tells how many.
        drawElidedText(*painter, badge.adjusted(6, 0, -6, 0), Qt::AlignCenter, text);
        second.setLeft(badge.right() + 6);
    }
    const QString summary = index.data(CartLinesModel::FieldSummaryRole).toString();
    if (!summary.isEmpty() && second.width() > 16) {
        painter->setFont(cart_skin::font(11, scale));
        painter->setPen(QColor::fromRgba(cart_skin::kGrey));
        drawElidedText(*painter, second, Qt::AlignLeft | Qt::AlignVCenter, summary);
    }
    const bool discounted = index.data(CartLinesModel::DiscountActiveRole).toBool();
    cart_skin::paintDiscountCell(*painter, cells.discount.adjusted(0, 0, 0, -3), discounted,
                                 discounted ? index.data(CartLinesModel::DiscountRole).toString()
                                            : appL10n().pick(QStringLiteral("CK"), QStringLiteral("Disc."),
                                                             QStringLiteral("Rem.")),
                                 hover(CartTarget::discount), discountLocked(), scale);
    cart_skin::paintRemoveButton(*painter,
                                 QRectF(cells.remove.center().x() - 10, cells.remove.center().y() - 10, 20, 20),
                                 hover(CartTarget::remove));

    if (focus) {
        for (const CartTapTarget& target : targets(row, index))
            if (target.target == *focus) cart_skin::paintFocus(*painter, target.box.adjusted(0, 2, 0, -2), 5);
    }
    painter->restore();
}

}  // namespace vyk
