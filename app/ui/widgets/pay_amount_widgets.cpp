/*
 * Draws the framed amount boxes and the label-and-amount rows of the payment dialogs. Neither
 * widget parses or edits an amount: the owner pushes in text that is already formatted, and a
 * field answers focus or a press through the callback it was built with. A field does not switch
 * its own active flag, so that callback has to lead back to setActive(). The field's setters skip
 * the repaint when nothing changed, which lets an owner push its whole state after each key.
 */
#include "ui/widgets/pay_amount_widgets.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/kit_text.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {
constexpr int kPayFieldWidth = 180;
constexpr int kPayFieldHeight = 36;
}  // namespace

PayAmountField::PayAmountField(std::function<void()> onActivate, QWidget* parent)
    : QWidget(parent), _onActivate(std::move(onActivate)) {
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(kPayFieldWidth, kPayFieldHeight);
}

void PayAmountField::setValue(const QString& value) {
    if (value == _value) return;
    _value = value;
    update();
}

void PayAmountField::setActive(bool active) {
    if (active == _active) return;
    _active = active;
    update();
}

QSize PayAmountField::sizeHint() const {
    return QSize(kPayFieldWidth, kPayFieldHeight);
}

void PayAmountField::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal frame = _active ? 2 : 1;
    // A stroke is centred on its path, so the box is inset by half the pen width. With the active
    // 2 px frame the inset is 1 and the line covers 0 to 2, inside the widget instead of clipped
    // at its edge.
    const QRectF box = QRectF(rect()).adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
    painter.setBrush(QColor::fromRgba(kit_colors::kFieldFill));
    painter.setPen(QPen(QColor::fromRgba(_active ? 0xFFE0E0E0 : kit_colors::kFrame), frame));
    painter.drawRoundedRect(box, 3, 3);
    painter.setFont(kitFont(16, QFont::DemiBold));
    painter.setPen(QColor::fromRgba(kit_colors::kFieldText));
    drawTabularText(painter, QRectF(rect()).adjusted(8, 0, -10, 0), Qt::AlignRight, _value);
    if (hasFocus()) drawFocusRing(painter, QRectF(rect()), 3);
}

void PayAmountField::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // A field that already has the focus gets no focusInEvent from setFocus(), so the callback is
    // run here too. A press that brings the focus can run it twice, so it must bear repeating.
    if (_onActivate) _onActivate();
    QWidget::mousePressEvent(event);
}

void PayAmountField::focusInEvent(QFocusEvent* event) {
    if (_onActivate) _onActivate();
    update();
    QWidget::focusInEvent(event);
}

void PayAmountField::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

V1ButtonStyle payPrintButtonStyle(qreal minWidth) {
    return V1ButtonStyle{.gradient = pos_palette::kPayGradient(),
                         .textColor = QColor::fromRgba(0xFF1A1A1A),
                         .minWidth = minWidth,
                         .fontWeight = QFont::DemiBold,
                         .borderColor = QColor::fromRgba(0xFF8A7306)};
}

PayAmountRow::PayAmountRow(const QString& label, qreal fontSize, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    row->addWidget(new KitElidedLabel(label, kitFont(fontSize), QColor::fromRgba(0xFFD0D0D0), this), 1);
    _amount = new KitElidedLabel(QString(), kitFont(fontSize, QFont::Bold), Qt::white, this, Qt::AlignRight);
    row->addWidget(_amount, 0);
}

void PayAmountRow::setAmountText(const QString& text) {
    _amount->setText(text);
}

void PayAmountRow::setAmountColor(const QColor& color) {
    _amount->setColor(color);
}

QString PayAmountRow::amountText() const {
    return _amount->text();
}

}  // namespace vyk
