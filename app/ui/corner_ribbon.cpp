/*
 * Paints a small translucent band with a word on it and moves it to the parent's top right corner,
 * or top left in a right-to-left layout.
 */
#include "ui/corner_ribbon.h"

#include <QPainter>
#include <QPainterPath>

namespace vyk {
namespace {

constexpr int kCornerRibbonWidth = 72;
const QColor kCornerRibbonColour(183, 28, 28, 160);

}  // namespace

CornerRibbon::CornerRibbon(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kCornerRibbonWidth, kHeight);
    QFont ribbonFont = font();
    ribbonFont.setPixelSize(10);
    ribbonFont.setWeight(QFont::Black);
    setFont(ribbonFont);
}

void CornerRibbon::place() {
    if (!parentWidget()) return;
    const bool rightToLeft = parentWidget()->layoutDirection() == Qt::RightToLeft;
    // In a parent 800 wide the tag starts at 800 - 72 = 728.
    move(rightToLeft ? 0 : parentWidget()->width() - width(), 0);
    raise();
}

void CornerRibbon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The band's inner end is cut at 45 degrees, like a ribbon folded over the corner.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    const qreal w = width();
    const qreal h = height();
    QPainterPath band;
    if (rightToLeft) {
        band.moveTo(0, 0);
        band.lineTo(w, 0);
        band.lineTo(w - h, h);
        band.lineTo(0, h);
    } else {
        // With w = 72 and h = 16 the lower edge starts at x = 16 and the upper one at 0, which
        // gives the 45 degree cut.
        band.moveTo(0, 0);
        band.lineTo(w, 0);
        band.lineTo(w, h);
        band.lineTo(h, h);
    }
    band.closeSubpath();
    painter.fillPath(band, kCornerRibbonColour);
    painter.setPen(Qt::white);
    // Halfway down, the slanted end has taken h / 2 = 8 pixels, so the word is centred in the
    // remaining 64 and not in the full width.
    const QRectF textBox = rightToLeft ? QRectF(0, 0, w - h / 2, h) : QRectF(h / 2, 0, w - h / 2, h);
    painter.drawText(textBox, Qt::AlignCenter, _text);
}

}  // namespace vyk
