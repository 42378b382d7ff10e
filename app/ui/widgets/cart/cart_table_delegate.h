#pragma once

#include "ui/widgets/cart/cart_line_view.h"
#include "ui/widgets/cart/cart_table_layout.h"

namespace vyk {

/// Paints a line of the dark cart table of the normal sale screen from the
/// table's current layout, and tells its tap targets.
class CartTableDelegate : public CartLineDelegate {
    Q_OBJECT
public:
    using CartLineDelegate::CartLineDelegate;

    void setLayout(const CartTableLayout& layout) { _layout = layout; }
    const CartTableLayout& layout() const { return _layout; }
    /// Lock marks before every discount and price (the counter operator lacks the key).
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

    /// The quantity label's font at a text scale.
    static QFont quantityFont(double scale);

private:
    CartTableLayout _layout;
    bool _discountLock = false;
    bool _priceLock = false;
};

}  // namespace vyk
