#include "ui/widgets/horizontal_wheel_scroll.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace vyk {

namespace {
// One wheel notch (120 units) moves 60 logical pixels, as three text lines do.
constexpr double kPixelsPerUnit = 0.5;
}  // namespace

HorizontalWheelScroll::HorizontalWheelScroll(QAbstractScrollArea* area) : QObject(area), _area(area) {}

HorizontalWheelScroll* HorizontalWheelScroll::install(QAbstractScrollArea* area) {
    auto* filter = new HorizontalWheelScroll(area);
    area->viewport()->installEventFilter(filter);
    return filter;
}

bool HorizontalWheelScroll::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel || watched != _area->viewport()) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    const bool pixels = !wheel->pixelDelta().isNull();
    const int horizontal = pixels ? wheel->pixelDelta().x() : wheel->angleDelta().x();
    const int vertical = pixels ? wheel->pixelDelta().y() : wheel->angleDelta().y();
    QScrollBar* bar = _area->horizontalScrollBar();
    if (horizontal != 0 || vertical == 0 || bar->maximum() <= bar->minimum()) return false;
    // Wheel down (negative delta) moves the content on to the right.
    const int movement = pixels ? -vertical : qRound(-vertical * kPixelsPerUnit);
    bar->setValue(std::clamp(bar->value() + movement, bar->minimum(), bar->maximum()));
    return true;
}

}  // namespace vyk
