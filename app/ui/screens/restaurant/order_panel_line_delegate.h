#pragma once

#include "ui/widgets/cart/cart_panel_line_delegate.h"

namespace vyk {

/// A table order's line. In the compact size set: the cart line's one row,
/// with a small amber dot carrying the quantity not sent to the kitchen yet.
/// Otherwise two rows: the name and its unit and note button over the unit
/// price × quantity with the "not sent to kitchen" badge; beside them the
/// stepper, the amount over the line discount, and the delete button last.
class OrderPanelLineDelegate : public CartPanelLineDelegate {
    Q_OBJECT
public:
    using CartPanelLineDelegate::CartPanelLineDelegate;

    void setTwoRows(bool twoRows) { _twoRows = twoRows; }
    bool twoRows() const { return _twoRows; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    std::vector<CartTapTarget> targets(const QRect& rowBox, const QModelIndex& index) const override;

    /// The two-row form's row height before the text scale.
    static constexpr int kTwoRowHeight = 56;

protected:
    qreal nameTrailingRoom(const QModelIndex& index) const override;

private:
    void paintTwoRows(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void drawTwoRows(QPainter& painter, const RowPaint& row, const QModelIndex& index) const;
    /// What a line shows when nothing on it is hovered or focused, as a
    /// picture key; empty while it is (it is drawn then).
    QString restingLineKey(const RowPaint& row, const QModelIndex& index) const;
    void paintOneRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool _twoRows = false;
};

}  // namespace vyk
