#pragma once

#include <QRectF>

class QPainter;

namespace vyk {

/// The kit's keyboard focus ring: a 2 px line in the highlight colour just
/// inside `box`, following its corner radius.
void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius);

}  // namespace vyk
