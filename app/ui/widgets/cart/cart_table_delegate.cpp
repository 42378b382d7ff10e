/*
 * Paints one cart line cell by cell and reports where it can be tapped. Painting and tap targets
 * both take their boxes from the layout last set, through tableCellAt and tableQuantityParts, so a
 * change of geometry reaches both. The table must set a layout before lines are painted, and lay
 * the items out again when the row height changes, since sizeHint reads it from there. Texts come
 * from the model's roles, while hover and focus come from the base class's row state.
 */
#include "ui/widgets/cart/cart_table_delegate.h"

#include <QFontMetricsF>
#include <QPainter>

#include "application/cart/cart_lines_model.h"
#include "l10n/app_localizations.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {

using TableCell = CartTableLayout::Cell;

// Opaque shades: a QColor made from a QRgb ignores the alpha byte, so a translucent value here
// would have no effect.
constexpr QRgb kTableRow = 0xFF1E1E1E;
constexpr QRgb kTableRowHover = 0xFF292929;
constexpr QRgb kTableRowCurrent = 0xFF303030;
constexpr QRgb kTableRule = 0xFF3A3A3A;
constexpr QRgb kTableText = 0xFFFFFFFF;
constexpr QRgb kTableDim = 0xFF8F8F8F;
constexpr QRgb kTableIcon = 0xFFB8B8B8;
constexpr QRgb kTableRed = 0xFFE5534B;
constexpr QRgb kTableAmber = 0xFFF5B82E;
constexpr QRgb kTableFaint = 0xFF5E5E5E;
constexpr qreal kTableStep = 16;  // each of the quantity's minus and plus

// Moves a cell's box from row coordinates to those of the view: in a row whose top is at 80, a box
// at top 0 lands at 80. A cell the layout leaves out, such as the discount when narrow, gives a
// null box.
QRectF tableCellAt(const CartTableLayout& layout, TableCell cell, const QRect& row) {
    const QRectF box = layout.boxOf(cell);
    return box.isNull() ? QRectF() : box.translated(row.topLeft());
}

QString tableDiscountText(const QModelIndex& index) {
    const QString discount = index.data(CartLinesModel::DiscountRole).toString();
    // A line without a discount still shows a 0, so there is an underlined value to tap.
    return discount.isEmpty() ? QStringLiteral("0") : discount;
}

// The quantity cell split into its three targets.
struct TableQuantityParts {
    QRectF minus, label, plus;
};
// The three parts tile the cell without gaps. In a cell 80 wide the minus takes 0 to 17, the label
// 17 to 63 and the plus 63 to 80. The 34 used by the two steps is the same 34 that
// CartTableLayout::quantityColumn adds to the widest label; change them together.
TableQuantityParts tableQuantityParts(const QRectF& cell) {
    return {QRectF(cell.left(), cell.top(), kTableStep + 1, cell.height()),
            QRectF(cell.left() + kTableStep + 1, cell.top(), cell.width() - 2 * kTableStep - 2, cell.height()),
            QRectF(cell.right() - kTableStep - 1, cell.top(), kTableStep + 1, cell.height())};
}

// A value with its lock: the mark, a gap of 2 and the value, as one
// right-aligned group; underlined when `underline`.
void drawTableValue(QPainter& painter, const QRectF& box, const QString& text, const QColor& color, bool lock,
                    bool underline) {
    // Measures with the painter's font, so the caller must set it first. With a lock, 14 is kept
    // free for the mark of 12 and the gap of 2. A value 60 wide in a box ending at 200 puts the
    // mark at 126 to 138 and the text at 140 to 200.
    const qreal width = qMin(tabularTextWidth(painter.font(), text), box.width() - (lock ? 14 : 0));
    painter.setPen(color);
    QRectF textBox = box;
    if (lock) {
        const QRectF mark(box.right() - width - 2 - 12, box.center().y() - 6, 12, 12);
        cart_skin::paintLockIcon(painter, mark, QColor(kTableIcon));
        textBox.setLeft(mark.right() + 2);
    }
    drawTabularText(painter, textBox, Qt::AlignRight | Qt::AlignVCenter, text);
    if (underline) {
        // The line runs under the value alone, not under the lock, and sits below the middle by
        // half the ascent plus 2: for an ascent of 14 that is 9.
        const qreal y = box.center().y() + QFontMetricsF(painter.font()).ascent() / 2 + 2;
        painter.setPen(QPen(color, 1));
        painter.drawLine(QPointF(box.right() - width, y), QPointF(box.right(), y));
    }
}

void drawTableStep(QPainter& painter, const QRectF& box, bool plus, qreal hover) {
    // Saved and restored so that the antialiasing and the thick round pen do not leak into the
    // texts painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(cart_skin::mix(QColor(kTableIcon), Qt::white, hover), 1.8, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = box.center();
    painter.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    if (plus) painter.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
    painter.restore();
}

}  // namespace

// Shared by measuring and painting: the column is sized from measureQuantity, so a different font
// in paint would make labels overflow it or shrink without need.
QFont CartTableDelegate::quantityFont(double scale) {
    QFont font = kitFont(14 * scale, QFont::DemiBold);
    font.setUnderline(true);
    return font;
}

qreal CartTableDelegate::measureQuantity(const QString& text) const {
    // Without a view there is no text scale to ask for, and 1.0 is used.
    return tabularTextWidth(quantityFont(view() ? view()->textScale() : 1.0), text);
}

QSize CartTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The same height for every line, whatever its content, rounded up so that a fractional row
    // height does not cut the last pixel.
    return {static_cast<int>(_layout.width), static_cast<int>(std::ceil(_layout.rowHeight))};
}

std::vector<CartTapTarget> CartTableDelegate::targets(const QRect& rowBox, const QModelIndex& index) const {
    std::vector<CartTapTarget> out;
    const QRectF quantity = tableCellAt(_layout, TableCell::quantity, rowBox);
    const TableQuantityParts parts = tableQuantityParts(quantity);
    out.push_back({CartTarget::remove, tableCellAt(_layout, TableCell::remove, rowBox)});
    out.push_back({CartTarget::name, tableCellAt(_layout, TableCell::name, rowBox),
                   index.data(CartLinesModel::CodeAndNameRole).toString()});
    out.push_back({CartTarget::minus, parts.minus});
    out.push_back({CartTarget::quantity, parts.label, targetTooltip(CartTarget::quantity, index)});
    out.push_back({CartTarget::plus, parts.plus});
    out.push_back({CartTarget::price, tableCellAt(_layout, TableCell::price, rowBox)});
    if (_layout.narrow) {
        // The discount written under the amount: the lower half of its cell.
        const QRectF amount = tableCellAt(_layout, TableCell::amount, rowBox);
        // In a cell 40 high the discount is tapped in the lower 20. The amount above it is no
        // target.
        out.push_back({CartTarget::discount, amount.adjusted(0, amount.height() / 2, 0, 0)});
    } else {
        out.push_back({CartTarget::discount, tableCellAt(_layout, TableCell::discount, rowBox)});
    }
    out.push_back({CartTarget::note, tableCellAt(_layout, TableCell::note, rowBox), targetTooltip(CartTarget::note, index)});
    return out;
}

void CartTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const std::optional<RowPaint> p = rowPaint(option, index);
    // Returns before the painter is saved, so save and restore stay paired.
    if (!p) return;
    const QRect row = p->row;
    const double scale = p->scale;
    auto hover = [&](CartTarget target) { return p->hover(target); };

    painter->save();
    // The current row shows by its shade: the hover fades over it alone.
    const QColor base = p->focus ? QColor(kTableRowCurrent) : QColor(kTableRow);
    painter->fillRect(row, cart_skin::mix(base, QColor(kTableRowHover), p->view.rowHover(p->lineId)));
    // QRect::bottom() is the last pixel row inside the box, so the rule belongs to this line: a
    // row at 0 with a height of 40 has it at 39.
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), QColor(kTableRule));

    // 1. Remove: a red cross of 25.
    const QRectF remove = tableCellAt(_layout, TableCell::remove, row);
    // Centred within the first 40 of the cell at most: the cross starts 7.5 down both in a cell 40
    // high and in one 50 high. The note icon follows the same rule.
    const QRectF cross(remove.center().x() - 12.5, remove.top() + (qMin<qreal>(remove.height(), 40) - 25) / 2, 25, 25);
    cart_skin::paintCross(*painter, cross.adjusted(6, 6, -6, -6),
                          cart_skin::mix(QColor(kTableRed), QColor(0xFFFF7A70), hover(CartTarget::remove)), 2.2);

    // 2. Name.
    const QRectF name = tableCellAt(_layout, TableCell::name, row).adjusted(4, 0, -6, 0);
    painter->setFont(kitFont(14 * scale));
    painter->setPen(cart_skin::mix(QColor(0xFFF2F2F2), Qt::white, hover(CartTarget::name)));
    drawElidedText(*painter, name, Qt::AlignLeft | Qt::AlignVCenter,
                   index.data(CartLinesModel::CodeAndNameRole).toString());

    // 3. Quantity: minus, the label scaled down to fit, plus.
    const TableQuantityParts parts = tableQuantityParts(tableCellAt(_layout, TableCell::quantity, row));
    drawTableStep(*painter, parts.minus, false, hover(CartTarget::minus));
    drawTableStep(*painter, parts.plus, true, hover(CartTarget::plus));
    {
        QFont font = quantityFont(scale);
        const QString text = index.data(CartLinesModel::QuantityRole).toString();
        const qreal natural = tabularTextWidth(font, text);
        // Needed when the column has hit its cap of 150, which leaves 116 for the label. A font of
        // 20 pixels whose text is 145 wide then becomes 16. It stops at 6 pixels, and the test on
        // natural guards the division.
        if (natural > parts.label.width() && natural > 0)
            font.setPixelSize(qMax(6, static_cast<int>(font.pixelSize() * parts.label.width() / natural)));
        painter->setFont(font);
        painter->setPen(QColor(kTableText));
        drawTabularText(*painter, parts.label, Qt::AlignCenter, text);
    }

    // 4. Unit.
    painter->setFont(kitFont(13 * scale));
    painter->setPen(QColor(0xFFCFCFCF));
    drawElidedText(*painter, tableCellAt(_layout, TableCell::unit, row).adjusted(4, 0, -4, 0), Qt::AlignCenter,
                   index.data(CartLinesModel::UnitRole).toString());

    // 5. Price, underlined, after its lock.
    painter->setFont(kitFont(14 * scale));
    drawTableValue(*painter, tableCellAt(_layout, TableCell::price, row).adjusted(4, 0, -6, 0),
                   index.data(CartLinesModel::PriceRole).toString(),
                   cart_skin::mix(QColor(0xFFEDEDED), Qt::white, hover(CartTarget::price)), _priceLock, true);

    // 6 and 7. Discount (its column, or under the amount) and amount.
    const bool discounted = index.data(CartLinesModel::DiscountActiveRole).toBool();
    const QColor discountColor = discounted ? QColor(kTableText) : QColor(kTableDim);
    const QRectF amountCell = tableCellAt(_layout, TableCell::amount, row).adjusted(4, 0, -CartTableLayout::kAmountInset, 0);
    painter->setFont(kitFont(14 * scale, QFont::DemiBold));
    painter->setPen(QColor(kTableText));
    if (!_layout.narrow) {
        painter->setFont(kitFont(14 * scale));
        drawTableValue(*painter, tableCellAt(_layout, TableCell::discount, row).adjusted(4, 0, -6, 0),
                       tableDiscountText(index), cart_skin::mix(discountColor, Qt::white, hover(CartTarget::discount)),
                       _discountLock, true);
        // The discount was drawn in the regular weight and left its own pen on the painter, so the
        // amount's font and colour are set again.
        painter->setFont(kitFont(14 * scale, QFont::DemiBold));
        painter->setPen(QColor(kTableText));
        drawTabularText(*painter, amountCell, Qt::AlignRight | Qt::AlignVCenter,
                        index.data(CartLinesModel::AmountRole).toString());
    } else {
        // Splits the cell between two texts. At a height of 40 the amount stands on the bottom of
        // 2 to 22 and the discount is centred in 20 to 36, inside the half that targets gives to
        // the discount.
        const qreal half = amountCell.height() / 2;
        drawTabularText(*painter, amountCell.adjusted(0, 2, 0, -half + 2), Qt::AlignRight | Qt::AlignBottom,
                        index.data(CartLinesModel::AmountRole).toString());
        painter->setFont(kitFont(12 * scale));
        const QString label = appL10n().pick(QStringLiteral("Giảm giá"), QStringLiteral("Discount"),
                                             QStringLiteral("Réduction")) +
                              QStringLiteral(": ") + tableDiscountText(index);
        // The discount line may use the amount's inset: it is longer than the amount.
        drawTableValue(*painter, amountCell.adjusted(0, half, CartTableLayout::kAmountInset - 4, -4), label,
                       cart_skin::mix(discountColor, Qt::white, hover(CartTarget::discount)), _discountLock, true);
    }

    // 8. Note.
    const QRectF noteCell = tableCellAt(_layout, TableCell::note, row);
    const QRectF noteIcon(noteCell.center().x() - 9, noteCell.top() + (qMin<qreal>(noteCell.height(), 40) - 18) / 2,
                          18, 18);
    const bool hasNote = index.data(CartLinesModel::HasNoteRole).toBool();
    // A line with a note stays amber under the pointer; the hover shade is for the empty icon
    // alone.
    cart_skin::paintNoteIcon(*painter, noteIcon,
                             hasNote ? QColor(kTableAmber)
                                     : cart_skin::mix(QColor(kTableFaint), QColor(0xFFB0B0B0), hover(CartTarget::note)),
                             hasNote);

    // Comes last so that no cell paints over the ring.
    ringFocusedTarget(*p, index, [&](const QRectF& box) { drawFocusRing(*painter, box.adjusted(1, 3, -1, -3), 4); });
    painter->restore();
}

}  // namespace vyk
