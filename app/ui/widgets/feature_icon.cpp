/*
 * Paints a tinted rounded tile and hands its centred inner box to a glyph callback; the widget
 * calls the free function over its whole rect.
 */
#include "ui/widgets/feature_icon.h"

#include <QPainter>
#include <algorithm>

namespace vyk {

void paintFeatureIcon(QPainter& painter, const QRectF& tile, const QColor& colour, const FeatureGlyph& glyph) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour;
    fill.setAlphaF(0.14f);
    QColor border = colour;
    border.setAlphaF(0.40f);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    // A tile 40 wide gets radius 12; from about 54 wide the cap of 16 applies.
    const qreal radius = std::min<qreal>(16, tile.width() * 0.3);
    // The half-pixel inset keeps the one-pixel border, centred on its path, inside the tile.
    painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (glyph) {
        const QSizeF half = tile.size() / 2;
        const QRectF box(tile.center() - QPointF(half.width() / 2, half.height() / 2), half);
        glyph(painter, box, colour);
    }
    painter.restore();
}

FeatureIcon::FeatureIcon(FeatureGlyph glyph, QColor colour, int size, QWidget* parent)
    : QWidget(parent), _glyph(std::move(glyph)), _colour(colour), _size(size) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void FeatureIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintFeatureIcon(painter, QRectF(rect()), _colour, _glyph);
}

}  // namespace vyk
