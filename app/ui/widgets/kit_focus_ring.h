#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace vyk {

/// The kit's keyboard focus ring: a 2 px line in the highlight colour just
/// inside `box`, following its corner radius.
void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius);

/// Draws the kit's focus ring around `around` while `holder` has the keys,
/// above whatever `around` holds: for a widget that takes the keys for what
/// its children show (a keypad panel's display, a frame scrolled by keys).
/// With an `outset` the ring lies that far outside `around`, on its parent.
void drawFocusRingWhileFocused(QWidget* holder, QWidget* around, qreal radius = 6, int outset = 0);

}  // namespace vyk
