#include "ui/widgets/painted_text_probe.h"

namespace vyk {

namespace {
PaintedTextProbe* g_paintedTextProbe = nullptr;
}

void PaintedTextProbe::install(PaintedTextProbe* probe) {
    g_paintedTextProbe = probe;
}

PaintedTextProbe* PaintedTextProbe::installed() {
    return g_paintedTextProbe;
}

void reportElidedText(const QPainter& painter, const QRectF& box, const QString& whole, const QString& shown) {
    if (g_paintedTextProbe && whole != shown) g_paintedTextProbe->elided(painter, box, whole, shown);
}

}  // namespace vyk
