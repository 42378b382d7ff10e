#include "ui/widgets/sale_text_scale.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QWidget>
#include <cmath>

#include "ui/widgets/kit_text.h"

namespace vyk {

namespace {
std::optional<double> gSystemScale;

double linesHeight(double pixelSize, int lines, double scale) {
    // A temporary layout of "Ag" lines, released at once.
    QStringList parts;
    for (int i = 0; i < qMax(1, lines); ++i) parts << QStringLiteral("Ag");
    QTextLayout layout(parts.join(QChar::LineSeparator), kitFont(pixelSize * scale));
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        height += line.height();
    }
    layout.endLayout();
    return height;
}
}  // namespace

double systemTextScale(const QWidget* widget) {
    if (gSystemScale) return *gSystemScale;
    if (!widget) return 1.0;
    const int dpi = widget->logicalDpiY();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

void setSystemTextScale(std::optional<double> scale) {
    gSystemScale = scale;
}

double saleTextScaler(const QWidget* widget) {
    return std::min(systemTextScale(widget), kMaxSaleTextScale);
}

double saleTextLinesHeight(const QWidget* widget, double pixelSize, int lines, std::optional<double> textScale) {
    return linesHeight(pixelSize, lines, textScale.value_or(saleTextScaler(widget)));
}

double saleScaledRowHeight(const QWidget* widget) {
    const double h1 = linesHeight(14, 1, systemTextScale(widget));
    const double h0 = linesHeight(14, 1, 1.0);
    return std::max(19.0, std::ceil(h1 + 19 - h0));
}

double productTileNameRowHeight(const QWidget* widget) {
    return std::max(45.0, std::ceil(saleTextLinesHeight(widget, 14, 2) + 5));
}

}  // namespace vyk
