/*
 * Paints the order panel's header, its square icon button and its customer chip, plus the guests
 * icon. The header and chip are given ready text through `setContent`, which returns early when
 * nothing changed and otherwise stores it, renews the tooltip and accessible name and asks for a
 * repaint. Their paint handlers measure the stored text each time and fit it to the current width,
 * shrinking some fonts before cutting.
 */
#include "ui/screens/restaurant/order_panel_parts.h"

#include <QPainter>
#include <QPainterPath>

#include "l10n/app_localizations.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {

// Pulled in by 1 on each side, because a widget's painting is clipped at its edge and the ring
// would lose its outer part.
void paintOrderPanelFocus(QPainter& painter, const QRectF& box) {
    cart_skin::paintFocus(painter, box.adjusted(1, 1, -1, -1), 6, QColor::fromRgba(kit_colors::kFocusRing));
}

}  // namespace

OrderPanelHeaderText::OrderPanelHeaderText(bool compact, QWidget* parent) : KitAbstractButton(parent), _compact(compact) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("order-panel-header"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// `dot` is the status colour and `dotLabel` the same status in words. The words are not painted;
// they reach the user through the tooltip and the accessible name. If either the label or the
// subtitle is empty, the tooltip is just the other one, without a blank line.
void OrderPanelHeaderText::setContent(const QString& title, const QString& subtitle, std::optional<QColor> dot,
                                const QString& dotLabel) {
    // Most panel refreshes (a dish added) leave the header as it is: no repaint then.
    if (title == _title && subtitle == _subtitle && dot == _dot && dotLabel == _dotLabel) return;
    _title = title;
    _subtitle = subtitle;
    _dot = dot;
    _dotLabel = dotLabel;
    // The subtitle (booking, guests, code) may be cut at the panel's width.
    setToolTip(subtitle.isEmpty() || dotLabel.isEmpty() ? dotLabel + subtitle : dotLabel + u'\n' + subtitle);
    // A colour cannot be read aloud, so the status follows the title: "Table 5" with "Serving"
    // becomes "Table 5, Serving".
    setAccessibleName(dotLabel.isEmpty() ? title : title + QStringLiteral(", ") + dotLabel);
    update();
}

void OrderPanelHeaderText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(6, 2, -4, -2);
    const bool twoLines = !_subtitle.isEmpty();
    const qreal titleSize = _compact ? 16 : 18;
    // With a subtitle the title gets 56% of the height and the subtitle the rest; alone, it is
    // centred in the whole box.
    const qreal titleHeight = twoLines ? box.height() * 0.56 : box.height();
    QFont titleFont = kitFont(titleSize, QFont::Bold);
    painter.setFont(titleFont);
    const QFontMetricsF metrics(titleFont);
    // Room for the dot is taken before the title is measured, so a long title is cut and the dot
    // stays visible. In a box 200 wide the title gets at most 182, its cell ends at 183, and the
    // dot, centred 10 further with radius 5, ends at 198.
    const qreal dotRoom = _dot ? 18 : 0;
    const qreal titleWidth = std::min(metrics.horizontalAdvance(_title), box.width() - dotRoom);
    const QRectF titleBox(box.left(), box.top(), titleWidth + 1, titleHeight);
    painter.setPen(Qt::white);
    drawElidedText(painter, titleBox, Qt::AlignLeft | Qt::AlignVCenter, _title);
    if (_dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*_dot);
        painter.drawEllipse(QPointF(titleBox.right() + 10, titleBox.center().y()), 5, 5);
    }
    if (twoLines) {
        QFont small = kitFont(_compact ? 12 : 13);
        // A long subtitle draws a little smaller before it is cut.
        while (small.pixelSize() > 11 && QFontMetricsF(small).horizontalAdvance(_subtitle) > box.width())
            small.setPixelSize(small.pixelSize() - 1);
        small.setStyleStrategy(QFont::PreferAntialias);
        painter.setFont(small);
        painter.setPen(QColor::fromRgba(0xFFB8B8B8));
        drawElidedText(painter, QRectF(box.left(), box.top() + titleHeight, box.width(), box.height() - titleHeight),
                       Qt::AlignLeft | Qt::AlignTop, _subtitle);
    }
    if (hasFocus()) paintOrderPanelFocus(painter, QRectF(rect()));
}

// With no text on the button, the tooltip also serves as its accessible name. `icon` is a drawing
// function that is given the painter, a box and a colour.
OrderPanelIconButton::OrderPanelIconButton(Painter icon, const QString& tooltip, QWidget* parent)
    : KitAbstractButton(parent), _icon(std::move(icon)) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(40, 40);
}

void OrderPanelIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(underMouse() ? 0xFF4A4A4A : 0xFF333333));
    // The 40 square widget shows a tile of 36 and hands the icon a box of 20. An empty icon
    // function leaves the bare tile.
    painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    if (_icon) _icon(painter, QRectF(rect()).adjusted(10, 10, -10, -10), QColor::fromRgba(0xFFE8E8E8));
    if (hasFocus()) paintOrderPanelFocus(painter, QRectF(rect()));
}

OrderPanelCustomerChip::OrderPanelCustomerChip(QWidget* parent) : KitAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setObjectName(QStringLiteral("order-panel-customer"));
    setToolTip(pickText("Chọn khách hàng", "Select customer", "Choisir le client"));
    // A fixed vertical policy makes the height come from `sizeHint`, while the width stretches
    // with the row.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The prompt is picked anew on each call and compared too, so after a language change the same
// customer still gets a new tooltip.
void OrderPanelCustomerChip::setContent(const QString& name, const QString& points) {
    const QString select = pickText("Chọn khách hàng", "Select customer", "Choisir le client");
    // The same customer again (a dish added): nothing to lay out or repaint.
    if (name == _name && points == _points && select == _select) return;
    _name = name;
    _points = points;
    _select = select;
    setAccessibleName(points.isEmpty() ? name : name + QStringLiteral(", ") + points);
    // A long name is cut on the chip: its tooltip gives it whole.
    setToolTip(name.isEmpty() ? select : name + QStringLiteral("\n") + select);
    // The height depends on whether there are points, so the layout has to ask for the size again;
    // a repaint alone would keep the old height.
    updateGeometry();
    update();
}

QSize OrderPanelCustomerChip::sizeHint() const {
    // One line of text needs 32; the points line raises it to 40.
    return {160, _points.isEmpty() ? 32 : 40};
}

QSize OrderPanelCustomerChip::minimumSizeHint() const {
    // Same heights as `sizeHint`: the chip may be squeezed to 60 wide, but not lower than its text
    // needs.
    return {60, _points.isEmpty() ? 32 : 40};
}

void OrderPanelCustomerChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(4, 2, -4, -2);
    const QString change = pickText("Đổi", "Change", "Changer");
    const QFont changeFont = kitFont(12, QFont::DemiBold);
    // The "Change" word is measured first and keeps its full width; the name is elided in what
    // remains.
    const qreal changeWidth = QFontMetricsF(changeFont).horizontalAdvance(change) + 6;
    const QRectF text(box.left(), box.top(), box.width() - changeWidth, box.height());
    painter.setFont(kitFont(14, QFont::Bold));
    painter.setPen(QColor::fromRgba(0xFF1F1F1F));
    QRectF changeBox(box.right() - changeWidth, box.top(), changeWidth, box.height());
    if (_points.isEmpty()) {
        drawElidedText(painter, text, Qt::AlignLeft | Qt::AlignVCenter, _name);
    } else {
        // "Change" stays beside the name, so the points take the chip's whole
        // width; a long figure shrinks its font a little before it is cut.
        const QRectF nameRow = text.adjusted(0, 0, 0, -text.height() / 2);
        changeBox.setBottom(nameRow.bottom());
        drawElidedText(painter, nameRow, Qt::AlignLeft | Qt::AlignBottom, _name);
        const QRectF pointsRow(box.left(), nameRow.bottom(), box.width(), box.height() - nameRow.height());
        // Steps of 0.5 are exact in floating point, so the loop stops at 9.5 after at most four
        // steps; a figure still too wide is then elided.
        qreal size = 11.5;
        while (size > 9.5 && QFontMetricsF(kitFont(size)).horizontalAdvance(_points) > pointsRow.width()) size -= 0.5;
        painter.setFont(kitFont(size));
        painter.setPen(QColor::fromRgba(0xFF8A5A2B));
        drawElidedText(painter, pointsRow, Qt::AlignLeft | Qt::AlignTop, _points);
    }
    painter.setFont(changeFont);
    painter.setPen(QColor::fromRgba(underMouse() ? 0xFF0B6BCB : 0xFF2F80ED));
    // Follows the name's alignment, so the two share a row whether or not there are points.
    painter.drawText(changeBox, Qt::AlignRight | (_points.isEmpty() ? Qt::AlignVCenter : Qt::AlignBottom), change);
    if (hasFocus()) paintOrderPanelFocus(painter, QRectF(rect()));
}

// Its parameters match what `OrderPanelIconButton` passes to its icon function. Shapes are
// fractions of the box, so it scales: in a box 20 wide the rear head is centred 14 from the left
// with radius 3. Head radii use the width in both directions and stay round in a box that is not
// square.
void paintOrderPanelGuestsIcon(QPainter& painter, const QRectF& box, const QColor& color) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const qreal w = box.width();
    const qreal h = box.height();
    // The second person, behind and to the right.
    painter.setOpacity(0.7);
    painter.drawEllipse(QPointF(box.left() + w * 0.70, box.top() + h * 0.30), w * 0.15, w * 0.15);
    QPainterPath back;
    back.addRoundedRect(QRectF(box.left() + w * 0.50, box.top() + h * 0.52, w * 0.45, h * 0.40), w * 0.18, w * 0.18);
    painter.drawPath(back);
    // Back to full opacity before the front person, who is drawn second and so covers the one
    // behind.
    painter.setOpacity(1);
    painter.drawEllipse(QPointF(box.left() + w * 0.36, box.top() + h * 0.32), w * 0.18, w * 0.18);
    QPainterPath front;
    front.addRoundedRect(QRectF(box.left() + w * 0.06, box.top() + h * 0.56, w * 0.60, h * 0.42), w * 0.2, w * 0.2);
    painter.drawPath(front);
    painter.restore();
}

}  // namespace vyk
