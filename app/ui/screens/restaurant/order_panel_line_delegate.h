#pragma once

#include "ui/widgets/cart/cart_panel_line_delegate.h"

namespace vyk {

/// A table order's line: the cart line's skin, with a small amber dot
/// carrying the quantity not sent to the kitchen yet.
class OrderPanelLineDelegate : public CartPanelLineDelegate {
    Q_OBJECT
public:
    using CartPanelLineDelegate::CartPanelLineDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::vector<CartTapTarget> targets(const QRect& rowBox, const QModelIndex& index) const override;
};

}  // namespace vyk
