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

protected:
    /// Room the name and unit leave free at the right end of the name cell,
    /// for a mark a subclass paints there.
    virtual qreal nameTrailingRoom(const QModelIndex&) const { return 0; }
    /// The stepper label's width for a line: its measured quantity, bounded.
    qreal labelWidth(const QModelIndex& index) const;
    /// The name in the painter's font, then its unit in grey: two lines of
    /// one product differ only by their unit, so the name gives way first.
    static void paintNameAndUnit(QPainter& painter, const QRectF& box, const QString& name, const QString& unit,
                                 double scale);
    /// The line name's ink, darker while hovered.
    static QColor nameInk(qreal hover);
    /// The discount cell's text: the line discount, else the muted placeholder.
    static QString discountCellText(const QModelIndex& index);

private:
    bool _discountLock = false;
    bool _priceLock = false;
};

}  // namespace vyk
