#pragma once

#include "ui/widgets/cart/cart_line_view.h"

namespace vyk {

/// Paints a line of the cart panel with the light skin: remove, name (with
/// its custom-field summary), quantity stepper, discount, price and note.
class CartPanelLineDelegate : public CartLineDelegate {
    Q_OBJECT
public:
    using CartLineDelegate::CartLineDelegate;

    void setLockMarks(bool discount, bool price) {
        _discountLock = discount;
        _priceLock = price;
    }
    bool discountLocked() const { return _discountLock; }
    bool priceLocked() const { return _priceLock; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::vector<CartTapTarget> targets(const QRect& rowBox, const QModelIndex& index) const override;
    qreal measureQuantity(const QString& text) const override;

    static constexpr qreal kDiscountWidth = 56;
    static constexpr qreal kMoneyWidth = 80;

private:
    bool _discountLock = false;
    bool _priceLock = false;
};

}  // namespace vyk
