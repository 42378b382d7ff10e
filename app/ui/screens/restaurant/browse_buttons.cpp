/*
 * Sizes and paints two flat buttons: a text pill and an icon button. Setters for visible content
 * store the value and ask for a repaint, plus a new layout when the text that decides the width
 * changes; sizeHint() then measures and paintEvent() draws from the same fields. The paddings in
 * the one and the offsets in the other describe a single geometry, so they have to change together
 * or labels get cut.
 */
#include "ui/screens/restaurant/browse_buttons.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/widgets/kit_focus_ring.h"
#include "ui/widgets/kit_icons.h"
#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {
// The weight differs by state, and so does the text width; measuring and painting both take the
// font from here.
QFont browsePillFont(bool selected) { return kitFont(13, selected ? QFont::Bold : QFont::DemiBold); }
}  // namespace

BrowsePillButton::BrowsePillButton(Look look, QWidget* parent) : KitAbstractButton(parent), _look(look) {
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(_look.height);
}

void BrowsePillButton::set(const QString& label, bool selected, std::optional<int> count) {
    // Spares the layout pass that updateGeometry() starts when a refresh passes the same values.
    if (label == _label && selected == _selected && count == _count) return;
    _label = label;
    _selected = selected;
    _count = count;
    setAccessibleName(label);
    updateGeometry();
    update();
}

QSize BrowsePillButton::sizeHint() const {
    // Measured in bold whatever the state, so selecting a pill does not widen it and push its
    // neighbours. A 50 wide label with a 10 wide count and a dot gives 50 + 28 + 10 + 16 + 14 =
    // 118, unless minWidth is larger.
    const QFontMetrics metrics(browsePillFont(true));
    int width = metrics.horizontalAdvance(_label) + 28;
    if (_count) width += QFontMetrics(kitFont(12)).horizontalAdvance(QString::number(*_count)) + 16;
    if (_look.dot) width += 14;
    return QSize(std::max(width, _look.minWidth), _look.height);
}

void BrowsePillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 4, -2, -4);
    if (_selected) {
        p.setPen(QPen(QColor(255, 255, 255, 40), 1));
        p.setBrush(QColor(0x3A, 0x3A, 0x3C));
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(underMouse() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 0));
    }
    // Capped at half the box height: the default height 36 leaves a box 28 high, so the default
    // radius 16 is drawn as 14.
    const qreal radius = std::min<qreal>(_look.radius, box.height() / 2);
    p.drawRoundedRect(box, radius, radius);
    qreal x = box.left() + 12;
    if (_look.dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(*_look.dot);
        p.drawEllipse(QPointF(x + 4, box.center().y()), 4, 4);
        x += 14;
    }
    p.setFont(browsePillFont(_selected));
    p.setPen(_selected ? _look.selectedText : QColor(0xA0, 0xA0, 0xA0));
    const int labelWidth = QFontMetrics(p.font()).horizontalAdvance(_label);
    p.drawText(QRectF(x, box.top(), labelWidth + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, _label);
    x += labelWidth + 8;
    if (_count) {
        p.setFont(kitFont(12));
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(*_count));
    }
    if (hasFocus()) drawFocusRing(p, box, radius);
}

BrowseIconButton::BrowseIconButton(const QString& iconAsset, const QString& toolTip, int side, QWidget* parent)
    : KitAbstractButton(parent), _icon(iconAsset), _side(side) {
    // Escaped so that markup characters in the text are not read as rich-text tags; the accessible
    // name takes the text as it is.
    setToolTip(toolTip.toHtmlEscaped());
    setAccessibleName(toolTip);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(side);
}

void BrowseIconButton::setActive(bool active) {
    if (_active == active) return;
    _active = active;
    update();
}

void BrowseIconButton::setLabel(const QString& label) {
    if (label == _label) return;
    _label = label;
    updateGeometry();
    update();
}

void BrowseIconButton::setIconSide(int side) {
    if (side == _iconSide) return;  // each refresh sets it again
    _iconSide = side;
    update();
}

void BrowseIconButton::setIconAsset(const QString& asset) {
    if (asset == _icon) return;
    _icon = asset;
    update();
}

void BrowseIconButton::setTip(const QString& toolTip) {
    setToolTip(toolTip.toHtmlEscaped());
    setAccessibleName(toolTip);
}

QSize BrowseIconButton::sizeHint() const {
    if (_label.isEmpty()) return QSize(_side, _side);
    // The 28 is 12 before the icon, a gap of 8 and 8 after the text: an icon of 24 and a label of
    // 60 give 112, with the text starting at 44.
    return QSize(_iconSide + 28 + QFontMetrics(kitFont(14, QFont::DemiBold)).horizontalAdvance(_label), _side);
}

void BrowseIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(2, 3, -2, -3);
    const QColor yellow(0xF9, 0xD1, 0x34);
    if (_tabLook) {
        p.setPen(Qt::NoPen);
        p.setBrush(_active ? QColor(0x3A, 0x3A, 0x3C) : (underMouse() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 0)));
        p.drawRoundedRect(box, 8, 8);
    } else {
        p.setPen(QPen(_active ? yellow : QColor(255, 255, 255, 40), _active ? 1.5 : 1));
        p.setBrush(underMouse() ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 0));
        p.drawRoundedRect(box, 8, 8);
    }
    const qreal dpr = devicePixelRatioF();
    QPixmap icon = kitIcon(_icon, QSize(_iconSide, _iconSide), dpr);
    // SourceIn keeps the icon's alpha and replaces its colour. QPixmap is implicitly shared, so
    // painting detaches this copy from others; a null pixmap cannot be painted on.
    if (_active && !_tabLook && !icon.isNull()) {
        QPainter tint(&icon);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(icon.rect(), yellow);
    }
    const qreal iconLeft = _label.isEmpty() ? box.center().x() - _iconSide / 2.0 : box.left() + 10;
    // Dims the icon alone: opacity returns to 1 before the label and the focus ring.
    p.setOpacity(_tabLook && !_active ? 0.7 : 1.0);
    p.drawPixmap(QPointF(iconLeft, box.center().y() - _iconSide / 2.0), icon);
    p.setOpacity(1);
    if (!_label.isEmpty()) {
        p.setFont(kitFont(14, QFont::DemiBold));
        p.setPen(_active ? QColor(Qt::white) : QColor(0x9E, 0x9E, 0x9E));
        p.drawText(QRectF(iconLeft + _iconSide + 8, box.top(), box.right() - iconLeft - _iconSide - 8, box.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, _label);
    }
    if (hasFocus()) drawFocusRing(p, box, 8);
}

}  // namespace vyk
