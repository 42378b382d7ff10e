/*
 * Custom-painted buttons and check marks for the receipt designer: a template row, a toolbar
 * toggle, and two checks built around the same small cross box. Each button hands its click to the
 * callback given at construction and leaves its own shown state alone. The owner then pushes the
 * new state back through setState(), setOn() or setTicked(), which repaint when something differs.
 * Painting reads the stored flags and the button's text, and ends with the focus ring the buttons
 * share.
 */
#include "ui/screens/receipt_designer/designer_controls.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/app_fonts.h"
#include "ui/widgets/painted_text_probe.h"
#include "ui/widgets/pos_palette.h"

namespace vyk {

namespace {

/// The kit's focus ring around a designer control.
void paintDesignerFocus(QPainter& painter, const QWidget* widget) {
    // The pen is 2 wide and centred on its path, so insetting the rectangle by 1 keeps the whole
    // ring inside the widget, on its outer two pixels. Save and restore leave the caller's pen and
    // brush as they were.
    if (!widget->hasFocus()) return;
    painter.save();
    painter.setPen(QPen(QColor::fromRgba(kit_colors::kFocusRing), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1));
    painter.restore();
}

}  // namespace

DesignerTemplateItem::DesignerTemplateItem(const QString& label, bool selected, bool saved,
                                           std::function<void()> onTap, QWidget* parent)
    : KitAbstractButton(parent), _selected(selected), _saved(saved) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(40);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void DesignerTemplateItem::setState(const QString& label, bool selected, bool saved) {
    // The screen calls this on every refresh, so an unchanged row returns before asking for a
    // repaint. The check needs the old text(), so it comes before setText().
    if (label == text() && selected == _selected && saved == _saved) return;
    setText(label);
    _selected = selected;
    _saved = saved;
    update();
}

void DesignerTemplateItem::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    KitAbstractButton::enterEvent(event);
}

void DesignerTemplateItem::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    KitAbstractButton::leaveEvent(event);
}

void DesignerTemplateItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_selected) {
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, QColor(0xFB, 0xDC, 0x5D));
        face.setColorAt(1, QColor(0xFA, 0xCF, 0x0F));
        painter.fillRect(rect(), face);
    } else {
        painter.fillRect(rect(), _hovered ? QColor(0x5C, 0x5C, 0x5C) : QColor(0x28, 0x28, 0x28));
    }
    QFont font(appFontFamily());
    font.setPixelSize(14);
    // The text starts 10 from the left and leaves 35 free at the right for the tick: at a width of
    // 210 both limits give 165, and at 180 the box narrows to 135.
    const QRect labelBox(10, 0, std::min(165, width() - 45), height());
    // A long label ("Concevoir modèle (K80)") draws smaller, down to 12 px,
    // so the paper size stays readable; past that it is cut, whole in the tooltip.
    while (font.pixelSize() > 12 && QFontMetrics(font).horizontalAdvance(text()) > labelBox.width())
        font.setPixelSize(font.pixelSize() - 1);
    painter.setFont(font);
    painter.setPen(_selected ? Qt::black : Qt::white);
    const QString shown = QFontMetrics(font).elidedText(text(), Qt::ElideRight, labelBox.width());
    painter.drawText(labelBox, Qt::AlignVCenter | Qt::AlignLeft, shown);
    reportElidedText(painter, labelBox, text(), shown);
    // An empty tip clears the one left by a former, longer label. The comparison keeps repeated
    // paints from setting the same tooltip again, which would send a change event each time.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
    if (_saved) {
        // The tick, drawn at 25 × 25 in the 35-wide area at the right.
        const QRectF tick(width() - 30, (height() - 25) / 2.0, 25, 25);
        painter.setPen(QPen(_selected ? QColor(0x1E, 0x8E, 0x3E) : QColor(0x6F, 0xD0, 0x8C), 3, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        QPainterPath path;
        path.moveTo(tick.left() + 5, tick.center().y());
        path.lineTo(tick.left() + 10, tick.bottom() - 6);
        path.lineTo(tick.right() - 4, tick.top() + 6);
        painter.drawPath(path);
    }
    paintDesignerFocus(painter, this);
}

DesignerToggle::DesignerToggle(Glyph glyph, const QString& letter, std::function<void()> onTap, QWidget* parent)
    : KitAbstractButton(parent), _glyph(glyph) {
    setText(letter);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(25, 25);
    connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
        if (onTap) onTap();
    });
}

void DesignerToggle::setOn(bool on) {
    if (on == _on) return;
    _on = on;
    update();
}

void DesignerToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (_on) painter.fillRect(rect(), QColor(0x96, 0x96, 0x96));
    painter.setPen(isEnabled() ? Qt::white : QColor(0x80, 0x80, 0x80));
    if (_glyph == Glyph::text) {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(14);
        font.setBold(text() == u"B");
        font.setItalic(text() == u"I");
        font.setUnderline(text() == u"U");
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, text());
    } else {
        // Four strokes of a 20-wide alignment icon.
        const int widths[] = {16, 10, 16, 10};
        // Bars are 2 high at y 6, 10, 14 and 18 in a 16-wide field. A 10-wide bar gets x 4 for
        // left, 4 + 3 = 7 for centre and 4 + 6 = 10 for right, then one pixel is added; a 16-wide
        // bar gets 4 whichever glyph it is.
        for (int i = 0; i < 4; ++i) {
            const int w = widths[i];
            int x = 4;
            if (_glyph == Glyph::alignCenter) x = 4 + (16 - w) / 2;
            if (_glyph == Glyph::alignRight) x = 4 + 16 - w;
            painter.fillRect(QRect(x + 1, 6 + i * 4, w, 2), painter.pen().color());
        }
    }
    paintDesignerFocus(painter, this);
}

DesignerCheckMark::DesignerCheckMark(bool ticked, QWidget* parent) : QWidget(parent), _ticked(ticked) {
    setFixedSize(14, 14);
    // Mouse events go straight to the button holding the mark, so clicking the box counts as
    // clicking the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesignerCheckMark::setTicked(bool ticked) {
    if (ticked == _ticked) return;
    _ticked = ticked;
    update();
}

void DesignerCheckMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(QColor(0xD3, 0xD3, 0xD3), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    if (!_ticked) return;
    painter.setPen(QPen(QColor(0x23, 0x23, 0x23), 2, Qt::SolidLine, Qt::RoundCap));
    const QRectF cross(3, 3, 8, 8);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.bottomLeft(), cross.topRight());
}

DesignerStatusCheck::DesignerStatusCheck(bool ticked, const QString& label, std::function<void(bool)> onChanged,
                                         QWidget* parent)
    : KitAbstractButton(parent), _mark(new DesignerCheckMark(ticked, this)) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(18);
    _mark->move(2, 2);
    connect(this, &QAbstractButton::clicked, this, [this, onChanged = std::move(onChanged)] {
        // The callback gets the wanted value, while the mark keeps the old one until the owner
        // calls setState(); a refused change therefore needs no undo here. Reading the mark at
        // click time keeps the negation current.
        if (onChanged) onChanged(!_mark->isTicked());
    });
}

void DesignerStatusCheck::setState(bool ticked, const QString& label) {
    _mark->setTicked(ticked);
    if (label != text()) {
        setText(label);
        updateGeometry();
        update();
    }
}

QSize DesignerStatusCheck::sizeHint() const {
    QFont font(appFontFamily());
    font.setPixelSize(12);
    return {2 + 14 + 4 + QFontMetrics(font).horizontalAdvance(text()) + 4, 18};
}

void DesignerStatusCheck::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font(appFontFamily());
    font.setPixelSize(12);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Text begins at 20: the mark's offset 2, its width 14 and a gap of 4, the same sum sizeHint()
    // starts from.
    painter.drawText(QRect(20, 0, width() - 20, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    paintDesignerFocus(painter, this);
}

DesignerDetailCheck::DesignerDetailCheck(bool ticked, std::function<void(bool)> onChanged, QWidget* parent)
    : KitAbstractButton(parent), _mark(new DesignerCheckMark(ticked, this)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(16, 16);
    _mark->move(1, 1);
    connect(this, &QAbstractButton::clicked, this, [this, onChanged = std::move(onChanged)] {
        if (onChanged) onChanged(!_mark->isTicked());
    });
}

void DesignerDetailCheck::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The mark is a child widget that paints itself on top, so the button draws nothing but its
    // ring.
    paintDesignerFocus(painter, this);
}

}  // namespace vyk
