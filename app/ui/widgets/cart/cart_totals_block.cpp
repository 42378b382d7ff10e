#include "ui/widgets/cart/cart_totals_block.h"

#include <QMouseEvent>
#include <QPainter>

#include "domain/sale/sale_document.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/sale_text_scale.h"

namespace vyk {

namespace {
constexpr int kTotalsGutter = 44;  // each compact gutter button
}  // namespace

CartTotalsBlock::CartTotalsBlock(bool compact, std::function<void()> onSurcharge, std::function<void()> onNote,
                                 QWidget* parent)
    : QWidget(parent), _compact(compact), _onSurcharge(std::move(onSurcharge)), _onNote(std::move(onNote)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CartTotalsBlock::compactHeight(int cells) {
    return qMax(44, 22 * ((cells + 1) / 2));
}

int CartTotalsBlock::rowHeight() const {
    return static_cast<int>(saleScaledRowHeight(this));
}

void CartTotalsBlock::setDocument(const SaleDocument& document) {
    auto rows = cartTotalsRows(document, _compact ? CartTotalsForm::restaurantCompact : CartTotalsForm::cart,
                               appL10n().language());
    const bool hasNote = !document.invoiceNote.isEmpty();
    const bool resized = rows.size() != _rows.size();
    _rows = std::move(rows);
    _hasNote = hasNote;
    setFixedHeight(sizeHint().height());
    if (resized) updateGeometry();
    update();
}

QSize CartTotalsBlock::sizeHint() const {
    const int cells = static_cast<int>(_rows.size());
    if (_compact) return {350, compactHeight(cells) + 4};
    return {350, rowHeight() * cells + 8};
}

void CartTotalsBlock::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!_compact) {
        const int h = rowHeight();
        int y = 4;
        for (const CartTotalsRow& row : _rows) {
            const QRectF box(12, y, width() - 24, h);
            painter.setFont(kitFont(13));
            painter.setPen(QColor::fromRgba(cart_skin::kInkSoft));
            drawElidedText(painter, box.adjusted(0, 0, -110, 0), Qt::AlignLeft | Qt::AlignVCenter, row.label);
            painter.setFont(kitFont(14, QFont::Bold));
            painter.setPen(QColor::fromRgba(cart_skin::kInk));
            drawTabularText(painter, box.adjusted(box.width() - 150, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                            row.value);
            y += h;
        }
        return;
    }
    // Compact: the surcharge and note buttons, then the grid.
    const QRectF plus(4, 2, kTotalsGutter, kTotalsGutter);
    painter.setPen(QPen(QColor::fromRgba(0xFF2E9E44), 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(plus.center().x() - 8, plus.center().y()), QPointF(plus.center().x() + 8, plus.center().y()));
    painter.drawLine(QPointF(plus.center().x(), plus.center().y() - 8), QPointF(plus.center().x(), plus.center().y() + 8));
    const QRectF note(4 + kTotalsGutter, 2, kTotalsGutter, kTotalsGutter);
    cart_skin::paintNoteIcon(painter, note.adjusted(12, 12, -12, -12),
                             QColor::fromRgba(_hasNote ? cart_skin::kAmber : cart_skin::kGrey), true);
    const qreal left = 4 + 2 * kTotalsGutter + 6;
    const qreal cellWidth = (width() - left - 6) / 2;
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        const QRectF cell(left + (i % 2) * cellWidth, 2 + (i / 2) * 22, cellWidth - 4, 22);
        painter.setFont(kitFont(12.5));
        painter.setPen(QColor::fromRgba(cart_skin::kGrey));
        const qreal valueWidth = tabularTextWidth(kitFont(12.5, QFont::DemiBold), _rows[i].value);
        drawElidedText(painter, cell.adjusted(0, 0, -valueWidth - 4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       _rows[i].label);
        painter.setFont(kitFont(12.5, QFont::DemiBold));
        painter.setPen(QColor::fromRgba(cart_skin::kInk));
        drawTabularText(painter, cell, Qt::AlignRight | Qt::AlignVCenter, _rows[i].value);
    }
}

void CartTotalsBlock::mouseReleaseEvent(QMouseEvent* event) {
    if (!_compact || event->button() != Qt::LeftButton) return;
    const qreal x = event->position().x();
    if (x < 4 + kTotalsGutter) {
        if (_onSurcharge) _onSurcharge();
    } else if (x < 4 + 2 * kTotalsGutter) {
        if (_onNote) _onNote();
    }
}

}  // namespace vyk
