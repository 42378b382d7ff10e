/*
 * Small cart widgets that keep a text or a size and draw themselves with the skin's paint
 * functions. On the two buttons, enter and leave events set a hover target in the button's own
 * fades object, which is given a callback that requests a repaint; paintEvent then reads the
 * current fade value. The labels work out their size hints and their painting from the same fonts
 * and helpers, so changes to one side must be made on the other.
 */
#include "ui/widgets/cart/cart_skin_widgets.h"

#include <QFontMetricsF>
#include <cmath>
#include <QHBoxLayout>
#include <QPainter>

#include "ui/widgets/cart/cart_hover_fades.h"
#include "ui/widgets/cart/cart_skin.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {
// One key is enough, as each button fades as a whole and has its own fades object, so the shared
// name doesn't mix their states.
const QString kCartWidgetHoverKey = QStringLiteral("hover");
}  // namespace

// ---- AdjustValueBox ----

AdjustValueBox::AdjustValueBox(const QString& value, std::function<void()> onTap, bool dimmed, QWidget* parent)
    : KitAbstractButton(parent), _value(value), _dimmed(dimmed), _fades(new CartHoverFades([this] { update(); }, this)) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // An empty callback is not connected, since calling an empty std::function throws. Passing
    // this as context ends the connection with the widget.
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void AdjustValueBox::setValue(const QString& value, bool dimmed) {
    // Setting the same value again costs neither a new layout nor a repaint.
    if (value == _value && dimmed == _dimmed) return;
    _value = value;
    _dimmed = dimmed;
    updateGeometry();
    update();
}

QSize AdjustValueBox::sizeHint() const {
    // Measured in the heavier weight even when dimmed text is drawn in Medium, so dimming alone
    // leaves the hint unchanged. The 20 covers the paddings of 8 and 10 and the half-pixel insets
    // in paintEvent: text of 71.3 gives 92, while text of 40 stays at the minimum of 80.
    const qreal text = tabularTextWidth(kitFont(14, QFont::DemiBold), _value);
    return {qMax(80, static_cast<int>(std::ceil(text)) + 20), 28};
}

QSize AdjustValueBox::minimumSizeHint() const {
    return {80, 28};
}

void AdjustValueBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal hover = _fades->value(kCartWidgetHoverKey);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(cart_skin::mix(QColor::fromRgba(0xFFD0D3D8), QColor::fromRgba(0xFF8C9098), hover), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(box, 6, 6);
    painter.setFont(kitFont(14, _dimmed ? QFont::Medium : QFont::DemiBold));
    painter.setPen(QColor::fromRgba(_dimmed ? cart_skin::kGrey : cart_skin::kInk));
    drawTabularText(painter, box.adjusted(8, 0, -10, 0), Qt::AlignRight | Qt::AlignVCenter, _value);
    // Drawn last, so that the ring lies over the border and the white fill.
    if (hasFocus()) cart_skin::paintFocus(painter, QRectF(rect()), 6);
}

void AdjustValueBox::enterEvent(QEnterEvent* event) {
    _fades->set(kCartWidgetHoverKey, true);
    KitAbstractButton::enterEvent(event);
}

void AdjustValueBox::leaveEvent(QEvent* event) {
    _fades->set(kCartWidgetHoverKey, false);
    KitAbstractButton::leaveEvent(event);
}

// ---- CartCodeLabel ----

namespace {
// The code is drawn at 12.5 px, smaller down to 10.5 px when the row is
// short of room, before it is ever cut.
constexpr qreal kCodeSize = 12.5;
constexpr qreal kCodeSmallestSize = 10.5;
// The icon's 15 px and a gap of 6 before the code. paintEvent draws the icon with that same 15.
constexpr int kCodeIconRoom = 15 + 6;
}  // namespace

CartCodeLabel::CartCodeLabel(const QString& code, QWidget* parent) : QWidget(parent), _code(code) {
    // Maximum lets a layout squeeze the label below its hint, down to minimumSizeHint, but not
    // stretch it.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void CartCodeLabel::setCode(const QString& code) {
    if (code == _code) return;
    _code = code;
    // The tip has to be decided here too: a new code may leave the width as it was, and then no
    // resizeEvent follows.
    showWholeCodeAsTip();
    updateGeometry();
    update();
}

QSize CartCodeLabel::sizeHint() const {
    const qreal text = tabularTextWidth(kitFont(kCodeSize, QFont::DemiBold), _code);
    return {kCodeIconRoom + static_cast<int>(std::ceil(text)) + 1, 20};
}

QSize CartCodeLabel::minimumSizeHint() const {
    // Wide enough for the whole code at its smallest size, and never under 24 for the text, so an
    // empty code still asks for 45.
    const qreal text = tabularTextWidth(kitFont(kCodeSmallestSize, QFont::DemiBold), _code);
    return {kCodeIconRoom + qMax(24, static_cast<int>(std::ceil(text)) + 1), 20};
}

qreal CartCodeLabel::fittingSize() const {
    const qreal room = width() - kCodeIconRoom;
    qreal size = kCodeSize;
    while (size > kCodeSmallestSize && tabularTextWidth(kitFont(size, QFont::DemiBold), _code) > room) size -= 0.5;
    return size;
}

void CartCodeLabel::showWholeCodeAsTip() {
    // Uses the same size as paintEvent, so the tip appears just when the drawn code lacks room. An
    // empty string removes an earlier tip.
    const bool cut = tabularTextWidth(kitFont(fittingSize(), QFont::DemiBold), _code) > width() - kCodeIconRoom;
    setToolTip(cut ? _code : QString());
}

void CartCodeLabel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showWholeCodeAsTip();
}

void CartCodeLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor grey = QColor::fromRgba(cart_skin::kGrey);
    cart_skin::paintReceiptIcon(painter, QRectF(0, (height() - 15) / 2.0, 15, 15), grey);
    painter.setFont(kitFont(fittingSize(), QFont::DemiBold));
    painter.setPen(grey);
    drawTabularText(painter, QRectF(kCodeIconRoom, 0, width() - kCodeIconRoom, height()),
                    Qt::AlignLeft | Qt::AlignVCenter, _code);
}

// ---- CartEmptyState ----

CartEmptyState::CartEmptyState(const QString& message, QWidget* parent) : QWidget(parent), _message(message) {}

void CartEmptyState::setMessage(const QString& message) {
    _message = message;
    update();
}

QSize CartEmptyState::sizeHint() const {
    const QFontMetricsF metrics(kitFont(13));
    // The 54 is the icon's 44 and the gap of 10, as in paintEvent. The width adds 24 where
    // painting needs 8, so at this size nothing is scaled down.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(_message))) + 24,
            static_cast<int>(44 + 10 + std::ceil(metrics.height()))};
}

void CartEmptyState::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = kitFont(13);
    const QFontMetricsF metrics(font);
    const QSizeF natural(metrics.horizontalAdvance(_message) + 8, 44 + 10 + metrics.height());
    // Scaled down, never up, so the whole state fits a short or narrow space.
    const qreal scale = qMin<qreal>(1, qMin(width() / natural.width(), height() / natural.height()));
    // Moving the origin to the centre before scaling makes the picture shrink around the middle;
    // the coordinates below are then natural sizes measured from there.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    const qreal top = -natural.height() / 2;
    cart_skin::paintReceiptIcon(painter, QRectF(-22, top, 44, 44), QColor::fromRgba(0xFFCDD0D5));
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(cart_skin::kGrey));
    painter.drawText(QRectF(-natural.width() / 2, top + 54, natural.width(), metrics.height()), Qt::AlignCenter,
                     _message);
}

// ---- CartBand ----

CartBand::CartBand(int height, int padding, QWidget* parent) : QWidget(parent), _row(new QHBoxLayout(this)) {
    setFixedHeight(height);
    // The bottom margin of 1 keeps the row's widgets off the rule that paintEvent draws along the
    // last pixel row.
    _row->setContentsMargins(padding, 0, padding, 1);
    _row->setSpacing(6);
}

void CartBand::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, QColor::fromRgba(0xFFFAFAFB));
    fill.setColorAt(1, QColor::fromRgba(0xFFEDEEF0));
    painter.fillRect(rect(), fill);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor::fromRgba(cart_skin::kRule));
}

// ---- CartFieldLabel ----

CartFieldLabel::CartFieldLabel(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void CartFieldLabel::setText(const QString& text) {
    _text = text;
    updateGeometry();
    update();
}

// Zero or less turns wrapping off, as lines() treats it.
void CartFieldLabel::setWrapWidth(int width) {
    if (width == _wrapWidth) return;
    _wrapWidth = width;
    updateGeometry();
    update();
}

QStringList CartFieldLabel::lines() const {
    const QFont font = kitFont(13, QFont::Medium);
    // Wrapping follows the set wrap width, not the widget's current one, so the size hint doesn't
    // depend on the size a layout gives. If no split into two lines comes back, the text stays on
    // one line and paintEvent elides it.
    if (_wrapWidth <= 0 || QFontMetricsF(font).horizontalAdvance(_text) <= _wrapWidth) return {_text};
    const QStringList lines = twoWholeLines(_text, font, _wrapWidth);
    return lines.isEmpty() ? QStringList{_text} : lines;
}

QSize CartFieldLabel::sizeHint() const {
    const QFontMetricsF metrics(kitFont(13, QFont::Medium));
    qreal width = 0;
    const QStringList shown = lines();
    for (const QString& line : shown) width = qMax(width, metrics.horizontalAdvance(line));
    return {static_cast<int>(std::ceil(width)) + 1, static_cast<int>(std::ceil(metrics.height() * shown.size()))};
}

QSize CartFieldLabel::minimumSizeHint() const {
    // The width may shrink to 24, but the height stays that of all lines, because narrowing the
    // widget doesn't rewrap the text.
    return {24, sizeHint().height()};
}

void CartFieldLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(kitFont(13, QFont::Medium));
    painter.setPen(QColor::fromRgba(cart_skin::kInkSoft));
    const QStringList shown = lines();
    const qreal line = QFontMetricsF(painter.font()).height();
    // Centres the lines as one block: two lines of 16 in a height of 40 start at 4.
    const qreal top = (height() - line * shown.size()) / 2;
    for (int i = 0; i < shown.size(); ++i)
        drawElidedText(painter, QRectF(0, top + i * line, width(), line), Qt::AlignLeft | Qt::AlignVCenter, shown[i]);
}

// ---- CartRemoveButton ----

CartRemoveButton::CartRemoveButton(std::function<void()> onTap, const QString& tooltip, int diameter, QWidget* parent)
    : KitAbstractButton(parent), _diameter(diameter), _fades(new CartHoverFades([this] { update(); }, this)) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(plainToolTip(tooltip));
    // The fixed square makes the painted circle fill the widget, as paintRemoveButton takes the
    // smaller side.
    setFixedSize(diameter, diameter);
    if (onTap) connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QSize CartRemoveButton::sizeHint() const {
    return {_diameter, _diameter};
}

void CartRemoveButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    cart_skin::paintRemoveButton(painter, QRectF(rect()), _fades->value(kCartWidgetHoverKey));
    // Half the diameter as corner radius turns the focus ring into a circle that follows the
    // button's edge.
    if (hasFocus()) cart_skin::paintFocus(painter, QRectF(rect()), _diameter / 2.0);
}

void CartRemoveButton::enterEvent(QEnterEvent* event) {
    _fades->set(kCartWidgetHoverKey, true);
    KitAbstractButton::enterEvent(event);
}

void CartRemoveButton::leaveEvent(QEvent* event) {
    _fades->set(kCartWidgetHoverKey, false);
    KitAbstractButton::leaveEvent(event);
}

}  // namespace vyk
