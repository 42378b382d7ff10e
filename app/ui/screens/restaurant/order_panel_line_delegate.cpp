#include "ui/screens/restaurant/order_panel_line_delegate.h"

#include <QPainter>

#include "application/cart/cart_lines_model.h"
#include "application/restaurant/order_panel_view.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

std::vector<CartTapTarget> OrderPanelLineDelegate::targets(const QRect& rowBox, const QModelIndex& index) const {
    std::vector<CartTapTarget> all = CartPanelLineDelegate::targets(rowBox, index);
    const QString unsent = index.data(CartLinesModel::UnsentRole).toString();
    if (!unsent.isEmpty()) {
        for (CartTapTarget& target : all) {
            if (target.target == CartTarget::name) {
                target.tooltip += QStringLiteral(" · ") + OrderPanelView::unsentText(unsent);
            }
        }
    }
    return all;
}

void OrderPanelLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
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
    painter->setBrush(QColor::fromRgba(0xFFF2A93B));
    painter->drawRoundedRect(badge, 8, 8);
    painter->setFont(font);
    painter->setPen(Qt::white);
    painter->drawText(badge, Qt::AlignCenter, unsent);
    painter->restore();
}

}  // namespace vyk
