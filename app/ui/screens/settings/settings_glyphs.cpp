/*
 * Draws the small line pictures of the settings sections with QPainter. The drawing functions
 * place their strokes in fractions of the box they are given, so one picture serves several sizes,
 * and they rely on a painter whose pen and brush are already set. glyphOf() does that setting up
 * and wraps a drawing function into a FeatureGlyph that can be stored and called later with a box
 * and a colour. The two functions outside the anonymous namespace just choose which drawing to
 * wrap.
 */
#include "ui/screens/settings/settings_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vyk {

namespace {

// A tenth of the box's width, but at least 1.2: a box of 18 gets a pen of 1.8, while a box of 10
// would get 1.0 and is raised to 1.2. The round cap also turns drawPoint() into a round dot as
// wide as the pen, which drawServer() and drawWarning() use.
QPen glyphPen(const QColor& colour, const QRectF& box) {
    QPen pen(colour, std::max<qreal>(1.2, box.width() / 10));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawGlobe(QPainter& p, const QRectF& b) {
    p.drawEllipse(b);
    p.drawEllipse(QRectF(b.center().x() - b.width() / 4, b.top(), b.width() / 2, b.height()));
    p.drawLine(QPointF(b.left(), b.center().y()), QPointF(b.right(), b.center().y()));
}

void drawMonitor(QPainter& p, const QRectF& b) {
    // The screen covers 5% to 70% of the height; the stand runs on from its lower edge to 95%.
    const QRectF screen(b.left(), b.top() + b.height() * 0.05, b.width(), b.height() * 0.65);
    p.drawRoundedRect(screen, b.width() * 0.08, b.width() * 0.08);
    const qreal x = b.center().x();
    p.drawLine(QPointF(x, screen.bottom()), QPointF(x, b.bottom() - b.height() * 0.05));
    p.drawLine(QPointF(x - b.width() * 0.25, b.bottom() - b.height() * 0.05),
               QPointF(x + b.width() * 0.25, b.bottom() - b.height() * 0.05));
}

void drawShop(QPainter& p, const QRectF& b) {
    const qreal roof = b.top() + b.height() * 0.35;
    QPainterPath awning;
    awning.moveTo(b.left(), roof);
    awning.lineTo(b.left() + b.width() * 0.12, b.top() + b.height() * 0.08);
    awning.lineTo(b.right() - b.width() * 0.12, b.top() + b.height() * 0.08);
    awning.lineTo(b.right(), roof);
    awning.closeSubpath();
    p.drawPath(awning);
    // The walls start at the awning's lower edge, 35% down, and the door fills the lower 60% of
    // them, so both end on the box's bottom line.
    const QRectF walls(b.left() + b.width() * 0.08, roof, b.width() * 0.84, b.bottom() - roof);
    p.drawRect(walls);
    p.drawRect(QRectF(b.center().x() - b.width() * 0.12, walls.top() + walls.height() * 0.4, b.width() * 0.24,
                      walls.height() * 0.6));
}

void drawPrinter(QPainter& p, const QRectF& b) {
    p.drawRect(QRectF(b.left() + b.width() * 0.22, b.top(), b.width() * 0.56, b.height() * 0.3));
    p.drawRoundedRect(QRectF(b.left(), b.top() + b.height() * 0.3, b.width(), b.height() * 0.42), 2, 2);
    // This sheet begins at 58% while the body ends at 72%. With no brush set the overlap stays
    // see-through and both outlines show.
    p.drawRect(QRectF(b.left() + b.width() * 0.22, b.top() + b.height() * 0.58, b.width() * 0.56, b.height() * 0.42));
}

void drawStar(QPainter& p, const QRectF& b) {
    QPolygonF star;
    const QPointF c = b.center();
    const qreal outer = b.width() / 2;
    const qreal inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, alternate between the outer and the inner radius. Painter
        // y grows downwards, so starting at -90 degrees puts corner 0 at the top, at (c.x, c.y -
        // outer).
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const qreal r = i % 2 == 0 ? outer : inner;
        star << QPointF(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
    }
    p.drawPolygon(star);
}

void drawServer(QPainter& p, const QRectF& b) {
    const qreal h = b.height() * 0.42;
    // Two units of 42% each: the first covers 4% to 46%, the second 54% to 96%, which leaves a gap
    // of 8% between them.
    for (const qreal top : {b.top() + b.height() * 0.04, b.bottom() - h - b.height() * 0.04}) {
        const QRectF unit(b.left(), top, b.width(), h);
        p.drawRoundedRect(unit, 2, 2);
        p.drawPoint(QPointF(unit.left() + b.width() * 0.2, unit.center().y()));
    }
}

void drawNetwork(QPainter& p, const QRectF& b) {
    // The node centres sit one radius inside the box, so that the circles touch its edges instead
    // of crossing them.
    const qreal r = b.width() * 0.14;
    const QPointF top(b.center().x(), b.top() + r);
    const QPointF left(b.left() + r, b.bottom() - r);
    const QPointF right(b.right() - r, b.bottom() - r);
    p.drawLine(top, left);
    p.drawLine(top, right);
    p.drawLine(left, right);
    p.save();
    // Filled nodes, drawn after the lines, cover the line ends that meet in their centres.
    p.setBrush(p.pen().color());
    for (const QPointF& node : {top, left, right}) p.drawEllipse(node, r, r);
    p.restore();
}

void drawCode(QPainter& p, const QRectF& b) {
    const qreal mid = b.center().y();
    p.drawPolyline(QPolygonF{QPointF(b.left() + b.width() * 0.3, b.top() + b.height() * 0.2), QPointF(b.left(), mid),
                             QPointF(b.left() + b.width() * 0.3, b.bottom() - b.height() * 0.2)});
    p.drawPolyline(QPolygonF{QPointF(b.right() - b.width() * 0.3, b.top() + b.height() * 0.2), QPointF(b.right(), mid),
                             QPointF(b.right() - b.width() * 0.3, b.bottom() - b.height() * 0.2)});
    p.drawLine(QPointF(b.center().x() + b.width() * 0.1, b.top()), QPointF(b.center().x() - b.width() * 0.1, b.bottom()));
}

void drawWarning(QPainter& p, const QRectF& b) {
    p.drawPolygon(QPolygonF{QPointF(b.center().x(), b.top()), QPointF(b.right(), b.bottom()), QPointF(b.left(), b.bottom())});
    const qreal x = b.center().x();
    p.drawLine(QPointF(x, b.top() + b.height() * 0.38), QPointF(x, b.top() + b.height() * 0.68));
    p.drawPoint(QPointF(x, b.top() + b.height() * 0.84));
}

// The lambda keeps just a function pointer, so the glyph can be copied and outlive this call.
// Saving and restoring the painter matters because callers go on using it: the rail's delegate
// paints its label with the same painter right after the glyph.
FeatureGlyph glyphOf(void (*draw)(QPainter&, const QRectF&)) {
    return [draw](QPainter& painter, const QRectF& box, const QColor& colour) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(glyphPen(colour, box));
        painter.setBrush(Qt::NoBrush);
        draw(painter, box);
        painter.restore();
    };
}

}  // namespace

FeatureGlyph settingsSectionGlyph(SettingsSection section) {
    switch (section) {
        case SettingsSection::language: return glyphOf(drawGlobe);
        case SettingsSection::display: return glyphOf(drawMonitor);
        case SettingsSection::store: return glyphOf(drawShop);
        case SettingsSection::printer: return glyphOf(drawPrinter);
        case SettingsSection::loyalty: return glyphOf(drawStar);
        case SettingsSection::server: return glyphOf(drawServer);
        case SettingsSection::lan: return glyphOf(drawNetwork);
        case SettingsSection::api: return glyphOf(drawCode);
    }
    // Reached when the value matches none of the enumerators. The result is an empty glyph, so a
    // caller has to test it before calling it, as the rail's delegate does.
    return {};
}

FeatureGlyph settingsAdvancedGlyph() {
    return glyphOf(drawWarning);
}

}  // namespace vyk
