#include "ui/corner_ribbon.h"

#include <QPainter>
#include <QPainterPath>

namespace vyk {
namespace {

constexpr int kCornerRibbonSide = 72;
constexpr int kCornerRibbonBand = 16;
const QColor kCornerRibbonColour(183, 28, 28, 160);

}  // namespace

CornerRibbon::CornerRibbon(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kCornerRibbonSide, kCornerRibbonSide);
    QFont ribbonFont = font();
    ribbonFont.setPixelSize(10);
    ribbonFont.setWeight(QFont::Black);
    setFont(ribbonFont);
}

void CornerRibbon::place() {
    if (!parentWidget()) return;
    const bool rightToLeft = parentWidget()->layoutDirection() == Qt::RightToLeft;
    move(rightToLeft ? 0 : parentWidget()->width() - width(), 0);
    raise();
}

void CornerRibbon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A band at 45 degrees from the top edge to the end edge, its middle
    // a third of the way into the corner.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(layoutDirection() == Qt::RightToLeft ? -45 : 45);
    const double length = width() * 1.5;
    const QRectF band(-length / 2, -height() / 6.0 - kCornerRibbonBand / 2.0, length, kCornerRibbonBand);
    painter.fillRect(band, kCornerRibbonColour);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, _text);
}

}  // namespace vyk
