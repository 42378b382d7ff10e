#pragma once

#include <QByteArray>
#include <QImage>

namespace vyk {

class AppLocalizations;
class ReceiptBlock;

/// A 1-bit image for GS v 0: rows of (width + 7) / 8 bytes, the most
/// significant bit leftmost, 1 = black.
struct ThermalRaster {
    int widthDots = 0;
    int heightLines = 0;
    QByteArray raster;

    int bytesPerRow() const { return (widthDots + 7) / 8; }
};

/// The tallest receipt printed, in dots (about 2.5 m of paper).
inline constexpr int kMaxReceiptRows = 20000;

/// 384 dots for 58 mm paper, 576 for every other roll.
inline constexpr int thermalDotWidth(bool paper58) {
    return paper58 ? 384 : 576;
}

/// Paints `layout` at `width` on white, as tall as its content. Content
/// taller than kMaxReceiptRows is cut there: the full height is logged and
/// the last rows carry a "receipt too long — cut here" mark in `l`'s
/// language (the current one when null), so the cut-off is visible on paper.
QImage renderReceiptImage(const ReceiptBlock& layout, int width, const AppLocalizations* l = nullptr);

/// Black where (299 R + 587 G + 114 B) / 1000 is below 200; columns beyond
/// the image are white. A null image gives an empty raster.
ThermalRaster imageToRaster(const QImage& image, int width);

/// renderReceiptImage, then imageToRaster.
ThermalRaster renderLayoutToRaster(const ReceiptBlock& layout, int width, const AppLocalizations* l = nullptr);

}  // namespace vyk
