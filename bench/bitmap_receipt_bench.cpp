// Thermal bitmap receipts: buildThermalBitmapBytes of a 50-line K80 receipt
// with its logo already converted (the standard layout, rendered,
// thresholded and wrapped in ESC/POS), beside a floor from the same run: QPainter drawing the same texts in the
// same fonts into a 576-wide image, then the same threshold.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QPainter>

#include "core/app_fonts.h"
#include "core/money_format.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/receipt_text.h"
#include "hardware/printer/thermal_raster.h"
#include "bench_app.h"

namespace bitmap_receipt_bench {

namespace {

using namespace vyk;

constexpr int kWidth = 576;
constexpr int kLines = 50;
constexpr int kBase = 23;

// The application must exist before the fonts are loaded, because Qt's font database needs a
// running QGuiApplication. Both benchmarks call this first, as either may be the one a filter
// selects.
void ensureApplication() {
    vyk::bench::benchApplication();
    loadAppFonts();
}

struct Line {
    QString name;
    int count;
    QString quantity;
    QString price;
    QString amount;
};

// Built once and then shared by both benchmarks, so they print the same names and quantities. The
// count cycles through 1 to 3: index 2 gives "3 ly" and an amount of "87.000" (29 * 3).
const std::vector<Line>& lines() {
    static const std::vector<Line> all = [] {
        std::vector<Line> result;
        for (int i = 0; i < kLines; ++i) {
            result.push_back({QStringLiteral("Cà phê sữa đá Sài Gòn số %1").arg(i + 1), i % 3 + 1,
                              QStringLiteral("%1 ly").arg(i % 3 + 1), QStringLiteral("29.000"),
                              QStringLiteral("%1.000").arg(29 * (i % 3 + 1))});
        }
        return result;
    }();
    return all;
}

// Encodes in memory: the buffer writes straight into the byte array, so no file is touched.
QByteArray pngOf(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QImage logo() {
    QImage image(220, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(60, 10, 100, 90));
    return image;
}

// The request, with its PNG logo and 50 sale lines, is prepared before the loop, so a round times
// the building of the receipt and not its input.
void BM_ThermalBitmapReceipt(benchmark::State& state) {
    ensureApplication();
    applyNumberFormat(QStringLiteral("vi"));
    ThermalReceiptRequest request;
    request.settings.paperSize = PaperSize::k80;
    request.storeName = QStringLiteral("Cà phê Phương Nam");
    request.storeAddress = QStringLiteral("12 Nguyễn Huệ, Quận 1");
    request.logoBytes = pngOf(logo());
    request.openDrawer = true;
    for (const Line& line : lines()) {
        request.document.details.push_back(SaleLine{.productName = line.name,
                                                    .unitName = QStringLiteral("ly"),
                                                    .quantity = Decimal(line.count),
                                                    .productPrice = Decimal(29000),
                                                    .price = Decimal(29000),
                                                    .amount = Decimal(29000 * line.count)});
    }
    request.document.amount = Decimal(1000000);
    request.document.paymentByCash = Decimal(1000000);
    qint64 bytes = 0;
    for (auto _ : state) {
        // waitFor runs the coroutine to its end before returning, so each round covers one whole
        // receipt.
        const QByteArray document = QCoro::waitFor(buildThermalBitmapBytes(request));
        bytes = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    // Size of the last receipt built, not a sum over the rounds.
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ThermalBitmapReceipt)->Unit(benchmark::kMillisecond);

// Draws by hand what a receipt cannot do without, and leaves out layout and ESC/POS wrapping.
// Fonts and logo are made before the loop; the image is allocated inside it and so is timed.
void BM_PainterFloor(benchmark::State& state) {
    ensureApplication();
    const QImage cachedLogo = logo();
    const QFont font = ReceiptTextStyle{.pixelSize = kBase}.font();
    const QFont bold = ReceiptTextStyle{.pixelSize = kBase + 1, .bold = true}.font();
    const int lineHeight = 31;
    for (auto _ : state) {
        // Two text rows per line plus 300 pixels for the header and the tail: 2 * 50 * 31 + 300 =
        // 3400. The lines start at 140 and end at 140 + 3100 = 3240, so they fit. A taller row or
        // header has to keep within this height.
        QImage image(kWidth, 2 * kLines * lineHeight + 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(QRect(178, 6, 184, 92), cachedLogo);
        painter.setFont(bold);
        painter.drawText(QRect(10, 100, 556, lineHeight), Qt::AlignHCenter, QStringLiteral("CỬA HÀNG PHƯƠNG NAM"));
        painter.setFont(font);
        int y = 140;
        for (const Line& line : lines()) {
            painter.drawText(QRect(10, y, 556, lineHeight), Qt::AlignLeft, line.name);
            y += lineHeight;
            // The second row holds quantity, price and amount in columns; the amount ends at 420 +
            // 146 = 566, the same right edge as the name row (10 + 556).
            painter.drawText(QRect(110, y, 100, lineHeight), Qt::AlignLeft, line.quantity);
            painter.drawText(QRect(210, y, 122, lineHeight), Qt::AlignRight, line.price);
            painter.drawText(QRect(420, y, 146, lineHeight), Qt::AlignRight, line.amount);
            y += lineHeight;
        }
        // Painting is finished before the pixels are read for the threshold.
        painter.end();
        const ThermalRaster raster = imageToRaster(image, kWidth);
        benchmark::DoNotOptimize(raster.raster.data());
    }
}
BENCHMARK(BM_PainterFloor)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace bitmap_receipt_bench
