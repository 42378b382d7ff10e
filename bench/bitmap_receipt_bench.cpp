// Thermal bitmap receipts: a 50-line K80 receipt laid out with the receipt
// kit, rendered, thresholded and wrapped in ESC/POS (logo already decoded),
// beside a floor from the same run: QPainter drawing the same texts in the
// same fonts into a 576-wide image, then the same threshold.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>

#include "core/app_fonts.h"
#include "hardware/printer/bitmap_document.h"
#include "hardware/printer/receipt_block.h"
#include "hardware/printer/receipt_graphics.h"
#include "hardware/printer/receipt_row.h"
#include "hardware/printer/receipt_text.h"
#include "hardware/printer/thermal_raster.h"

namespace {

using namespace vyk;

constexpr int kWidth = 576;
constexpr int kLines = 50;
constexpr int kBase = 23;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "bitmap_receipt_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
        loadAppFonts();
    }
}

struct Line {
    QString name;
    QString quantity;
    QString price;
    QString amount;
};

const std::vector<Line>& lines() {
    static const std::vector<Line> all = [] {
        std::vector<Line> result;
        for (int i = 0; i < kLines; ++i) {
            result.push_back({QStringLiteral("Cà phê sữa đá Sài Gòn số %1").arg(i + 1),
                              QStringLiteral("%1 ly").arg(i % 3 + 1), QStringLiteral("29.000"),
                              QStringLiteral("%1.000").arg(29 * (i % 3 + 1))});
        }
        return result;
    }();
    return all;
}

QImage logo() {
    QImage image(220, 110, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRect(60, 10, 100, 90));
    return image;
}

void BM_ThermalBitmapReceipt(benchmark::State& state) {
    ensureApplication();
    const QImage cachedLogo = logo();
    const ReceiptTextStyle body{.pixelSize = kBase};
    const ReceiptTextStyle right = body.withAlign(Qt::AlignRight);
    qint64 bytes = 0;
    for (auto _ : state) {
        ReceiptColumn receipt({}, ReceiptMargins{10, 6, 10, 6});
        receipt.add(std::make_shared<ReceiptImage>(cachedLogo, QSize(8 * kBase, 7 * kBase)));
        receipt.add(std::make_shared<ReceiptText>(QStringLiteral("CỬA HÀNG PHƯƠNG NAM"),
                                                  body.withBold().withSize(kBase + 1).withAlign(Qt::AlignHCenter)));
        receipt.add(std::make_shared<ReceiptDivider>());
        for (const Line& line : lines()) {
            receipt.add(std::make_shared<ReceiptText>(line.name, body));
            receipt.add(std::make_shared<ReceiptRow>(std::vector<ReceiptRow::Cell>{
                ReceiptRow::weighted(nullptr, 18),
                ReceiptRow::fixed(10),
                ReceiptRow::weighted(std::make_shared<ReceiptText>(line.quantity, body), 18),
                ReceiptRow::weighted(std::make_shared<ReceiptText>(line.price, right), 22),
                ReceiptRow::weighted(nullptr, 16),
                ReceiptRow::weighted(std::make_shared<ReceiptText>(line.amount, right), 26),
            }));
        }
        receipt.add(std::make_shared<ReceiptSpace>(32));
        const ThermalRaster raster = renderLayoutToRaster(receipt, kWidth);
        const QByteArray document = bitmapDocumentBytes(raster, {.copies = 1, .feedLines = 5, .openDrawer = true});
        bytes = document.size();
        benchmark::DoNotOptimize(document.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ThermalBitmapReceipt)->Unit(benchmark::kMillisecond);

void BM_PainterFloor(benchmark::State& state) {
    ensureApplication();
    const QImage cachedLogo = logo();
    const QFont font = ReceiptTextStyle{.pixelSize = kBase}.font();
    const QFont bold = ReceiptTextStyle{.pixelSize = kBase + 1, .bold = true}.font();
    const int lineHeight = 31;
    for (auto _ : state) {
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
            painter.drawText(QRect(110, y, 100, lineHeight), Qt::AlignLeft, line.quantity);
            painter.drawText(QRect(210, y, 122, lineHeight), Qt::AlignRight, line.price);
            painter.drawText(QRect(420, y, 146, lineHeight), Qt::AlignRight, line.amount);
            y += lineHeight;
        }
        painter.end();
        const ThermalRaster raster = imageToRaster(image, kWidth);
        benchmark::DoNotOptimize(raster.raster.data());
    }
}
BENCHMARK(BM_PainterFloor)->Unit(benchmark::kMillisecond);

}  // namespace
