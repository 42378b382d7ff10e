/*
 * Draws the graphic blocks of a receipt: scaled images, QR codes and Code 128 bars, each centred
 * across the rectangle and starting at its top. Images and barcodes limit their box to the width
 * available, while a QR code keeps its fixed side. A QR code that cannot be encoded leaves its
 * reserved space blank and a barcode draws a fallback pattern; both are logged.
 */
#include "hardware/printer/receipt_graphics.h"

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "core/app_log.h"
#include "hardware/printer/code128.h"
#include "hardware/printer/qr_matrix.h"

namespace vyk {

ReceiptImage::ReceiptImage(QImage image, QSize box) : _image(std::move(image)), _box(box) {}

// Shared by heightFor and paint, so the height reserved is the height drawn. A 200 x 100 image
// with a 300 x 300 box on a width of 250 is fitted into 250 x 300 and comes out as 250 x 125.
QSize ReceiptImage::fittedSize(int width) const {
    if (_image.isNull() || _image.width() <= 0 || _image.height() <= 0) return {};
    const QSize box(std::min(_box.width(), width), _box.height());
    return _image.size().scaled(box, Qt::KeepAspectRatio);
}

int ReceiptImage::heightFor(int width) const {
    return fittedSize(width).height();
}

void ReceiptImage::paint(QPainter& painter, const QRect& rect) const {
    const QSize size = fittedSize(rect.width());
    if (size.isEmpty()) return;
    const QRect target(rect.left() + (rect.width() - size.width()) / 2, rect.top(), size.width(), size.height());
    // Save and restore keep the smoothing hint from reaching the blocks painted afterwards.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, _image);
    painter.restore();
}

ReceiptQr::ReceiptQr(QByteArray data, int side) : _data(std::move(data)), _side(side) {}

void ReceiptQr::paint(QPainter& painter, const QRect& rect) const {
    const std::optional<QrMatrix> matrix = QrMatrix::encode(_data);
    if (!matrix || matrix->size == 0) {
        AppLog::warn(QStringLiteral("print"), QStringLiteral("qr code does not fit, left out"));
        return;
    }
    const int left = rect.left() + (rect.width() - _side) / 2;
    const double module = static_cast<double>(_side) / matrix->size;
    // Both edges of a module are rounded from its exact position, so neighbours meet without gaps
    // or overlap. A side of 100 with 21 modules puts edges at 0, 5, 10 and 14, giving widths of 5,
    // 5 and 4.
    const auto edge = [module](int i) { return static_cast<int>(std::lround(i * module)); };
    for (int y = 0; y < matrix->size; ++y) {
        for (int x = 0; x < matrix->size; ++x) {
            if (!matrix->dark(x, y)) continue;
            painter.fillRect(QRect(left + edge(x), rect.top() + edge(y), edge(x + 1) - edge(x), edge(y + 1) - edge(y)),
                             Qt::black);
        }
    }
}

namespace {

/// Units spread over the box, fractional widths rounded up.
void paintUnits(QPainter& painter, const std::vector<bool>& units, int left, int top, int width, int height) {
    // The step stays fractional while bars are drawn rounded up, so adjacent dark units leave no
    // seam: 100 pixels over 40 units step by 2.5 and draw 3 wide.
    const double unit = static_cast<double>(width) / static_cast<double>(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (units[i])
            painter.fillRect(QRectF(left + static_cast<double>(i) * unit, top, std::ceil(unit), height), Qt::black);
    }
}

}  // namespace

void ReceiptBarcode::paint(QPainter& painter, const QRect& rect) const {
    const int boxWidth = std::min(_box.width(), rect.width());
    const int left = rect.left() + (rect.width() - boxWidth) / 2;
    const std::optional<std::vector<bool>> bars = Code128::modules(_text);
    if (!bars) {
        AppLog::warn(QStringLiteral("print"), QStringLiteral("barcode render failed, using fallback"));
        paintUnits(painter, Code128::fallbackPatternUnits(_text), left, rect.top(), boxWidth, _box.height());
        return;
    }
    const int count = static_cast<int>(bars->size());
    // Integer division gives the widest whole-pixel module, and the remainder is split on both
    // sides: 123 modules in a box of 300 get 2 pixels each, use 246 and leave 27 on either side.
    int module = boxWidth / count;
    int x0 = left + (boxWidth - module * count) / 2;
    // One-dot bars are too thin for many scanners: a code too long for
    // two-dot bars in the box takes them beyond it when the line has room,
    // with the symbology's quiet zone of ten modules on each side.
    constexpr int kQuietModules = 10;
    // For 101 modules the line must offer 2 * (101 + 20) = 242 pixels. With a box of 200 on a line
    // of 384 the module grows from 1 to 2, and the 202 pixels of bars are centred on the line
    // instead of the box.
    if (module < 2 && 2 * (count + 2 * kQuietModules) <= rect.width()) {
        module = 2;
        x0 = rect.left() + (rect.width() - module * count) / 2;
    }
    if (module < 1) {
        // Too long for whole-pixel bars: drawn to scale all the same.
        paintUnits(painter, *bars, left, rect.top(), boxWidth, _box.height());
        return;
    }
    for (int i = 0; i < count; ++i) {
        if ((*bars)[static_cast<std::size_t>(i)]) {
            painter.fillRect(QRect(x0 + i * module, rect.top(), module, _box.height()), Qt::black);
        }
    }
}

}  // namespace vyk
