/*
 * Shows the totals of a sale document as painted rows of label and value. setDocument turns the
 * document into rows and fixes the widget's height to them; painting then just walks the stored
 * rows.
 */
#include "ui/widgets/cart/cart_totals_block.h"

#include <QPainter>

#include "domain/sale/sale_document.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/sale_text_scale.h"

namespace vyk {

CartTotalsBlock::CartTotalsBlock(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CartTotalsBlock::rowHeight() const {
    return static_cast<int>(saleScaledRowHeight(this));
}

void CartTotalsBlock::setDocument(const SaleDocument& document) {
    _rows = cartTotalsRows(document, CartTotalsForm::cart, appL10n().language());
    // Comes after the rows are replaced, because sizeHint counts them: three rows of 30 give 98,
    // with 4 above and 4 below.
    setFixedHeight(sizeHint().height());
    update();
}

QSize CartTotalsBlock::sizeHint() const {
    return {350, rowHeight() * static_cast<int>(_rows.size()) + 8};
}

void CartTotalsBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int h = rowHeight();
    int y = 4;
    for (const CartTotalsRow& row : _rows) {
        const QRectF box(12, y, width() - 24, h);
        painter.setFont(kitFont(13));
        painter.setPen(QColor::fromRgba(cart_skin::kInkSoft));
        // In a block 350 wide the label is cut at 228, while the value is right-aligned to 338.
        drawElidedText(painter, box.adjusted(0, 0, -110, 0), Qt::AlignLeft | Qt::AlignVCenter, row.label);
        painter.setFont(kitFont(14, QFont::Bold));
        painter.setPen(QColor::fromRgba(cart_skin::kInk));
        drawTabularText(painter, box.adjusted(box.width() - 150, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                        row.value);
        y += h;
    }
}

}  // namespace vyk
