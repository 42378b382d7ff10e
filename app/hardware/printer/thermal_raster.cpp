/*
 * Turns a receipt layout into printer dots in two steps. The layout is first painted on a 32-bit
 * white image, where text can be smoothed, and each pixel is then reduced to one bit by its luma.
 * Height is limited in the first step, so the second one just follows the size of the image it
 * gets.
 */
#include "hardware/printer/thermal_raster.h"

#include <QPainter>

#include "core/app_log.h"
#include "hardware/printer/receipt_block.h"
#include "hardware/printer/receipt_text.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// The notice over the last rows of a receipt cut at kMaxReceiptRows.
void paintCutMark(QPainter& painter, int width, int bottom, const AppLocalizations& l) {
    const ReceiptText notice(
        l.pick(QStringLiteral("Hóa đơn quá dài — cắt tại đây"), QStringLiteral("Receipt too long — cut here"),
               QStringLiteral("Ticket trop long — couper ici")),
        ReceiptTextStyle{.pixelSize = 24, .bold = true, .align = Qt::AlignHCenter});
    const ReceiptDivider rule(6, 6, false);
    const int textHeight = notice.heightFor(width);
    // The mark is measured first and then placed upwards from the bottom edge, so it covers the
    // last rows kept and adds no height.
    const int height = textHeight + 2 * rule.heightFor(width);
    const int top = bottom - height;
    painter.fillRect(QRect(0, top, width, height), Qt::white);
    rule.paint(painter, QRect(0, top, width, rule.heightFor(width)));
    notice.paint(painter, QRect(0, top + rule.heightFor(width), width, textHeight));
    rule.paint(painter, QRect(0, bottom - rule.heightFor(width), width, rule.heightFor(width)));
}

}  // namespace

QImage renderReceiptImage(const ReceiptBlock& layout, int width, const AppLocalizations* l) {
    const int fullHeight = layout.heightFor(width);
    // At least one row, because a QImage of height 0 is null and cannot be painted on. A layout of
    // 25000 rows becomes an image of 20000.
    const int height = std::clamp(fullHeight, 1, kMaxReceiptRows);
    QImage image(width, height, QImage::Format_RGB32);
    image.setDevicePixelRatio(1);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setClipRect(QRect(0, 0, width, height));
    // The layout gets its full height, so a long receipt is cut by the clip and not squeezed.
    layout.paint(painter, QRect(0, 0, width, fullHeight));
    if (fullHeight > kMaxReceiptRows) {
        AppLog::warn(
            QStringLiteral("print"),
            QStringLiteral("receipt is %1 rows tall, printed the first %2").arg(fullHeight).arg(kMaxReceiptRows));
        paintCutMark(painter, width, height, l ? *l : appL10n());
    }
    painter.end();
    return image;
}

ThermalRaster imageToRaster(const QImage& source, int width) {
    ThermalRaster result;
    result.widthDots = width;
    if (source.isNull() || width <= 0) return result;
    const QImage image = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
                             ? source
                             : source.convertToFormat(QImage::Format_RGB32);
    const int bytesPerRow = result.bytesPerRow();
    const int columns = std::min(width, image.width());
    result.heightLines = image.height();
    // Zero bits are white, so columns to the right of a narrower image need no further work.
    result.raster = QByteArray(static_cast<qsizetype>(bytesPerRow) * image.height(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.raster.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        unsigned char* row = out + static_cast<std::size_t>(y) * bytesPerRow;
        for (int x = 0; x < columns; ++x) {
            const QRgb pixel = line[x];
            const int luma = (299 * qRed(pixel) + 587 * qGreen(pixel) + 114 * qBlue(pixel)) / 1000;
            // Byte x / 8, counted from the top bit: x = 10 sets 0x20 in byte 1. A grey of 199
            // prints, a grey of 200 stays white.
            if (luma < 200) row[x >> 3] |= static_cast<unsigned char>(0x80u >> (x & 7));
        }
    }
    return result;
}

ThermalRaster renderLayoutToRaster(const ReceiptBlock& layout, int width, const AppLocalizations* l) {
    return imageToRaster(renderReceiptImage(layout, width, l), width);
}

}  // namespace vyk
