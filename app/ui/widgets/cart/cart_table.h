#pragma once

#include <QWidget>
#include <functional>

#include "domain/decimal.h"
#include "ui/widgets/cart/cart_table_layout.h"

namespace vyk {

class CartLinesModel;
class CartLineView;
class CartTableDelegate;
class CartTableHeader;
enum class CartTarget;

/// The dark grid of cart lines of the normal sale screen: a header and one
/// row per line, every changeable value a tap target. It changes nothing
/// itself: it calls the screen's actions with the line's id. Its columns
/// follow the width it gets (see CartTableLayout); the quantity column grows
/// with the widest quantity.
class CartTable : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const QString& lineId)> remove{};
        std::function<void(const QString& lineId)> name{};
        /// The minus and plus: the line's quantity − 1 or + 1, unchecked.
        std::function<void(const QString& lineId, const Decimal& quantity)> setQuantity{};
        std::function<void(const QString& lineId)> editQuantity{};
        std::function<void(const QString& lineId)> editDiscount{};
        std::function<void(const QString& lineId)> editNote{};
        std::function<void(const QString& lineId)> editPrice{};
    };

    CartTable(CartLinesModel& lines, Actions actions, QWidget* parent = nullptr);

    void setEmptyText(const QString& text);
    /// Lock marks before every discount and price.
    void setLockMarks(bool discount, bool price);
    bool discountLockShown() const;
    bool priceLockShown() const;

    CartLineView* view() const { return _view; }
    const CartTableLayout& tableLayout() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    void tap(const QString& lineId, CartTarget target);

    CartLinesModel& _lines;
    Actions _actions;
    CartTableHeader* _header;
    CartTableDelegate* _delegate;
    CartLineView* _view;
    QString _emptyText;
};

}  // namespace vyk
