#include "ui/widgets/kit_focus_ring.h"

#include <QPainter>

#include "ui/widgets/pos_palette.h"

namespace vyk {

void drawFocusRing(QPainter& painter, const QRectF& box, qreal radius) {
    painter.save();
    painter.setOpacity(1.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgba(kit_colors::kFocusRing), 2));
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

}  // namespace vyk
