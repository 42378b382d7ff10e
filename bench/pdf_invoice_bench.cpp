// A 200-line A4 invoice with discounts and notes, fonts already loaded: the
// whole build should stay under 200 ms and within 4 times the floor, which
// draws the same cell texts at fixed positions with no layout at all.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "core/money_format.h"
#include "domain/sale/invoice_adjustments.h"
#include "domain/sale/sale_document.h"
#include "hardware/printer/pdf_blocks.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/pdf_invoice.h"
#include "bench_app.h"

namespace pdf_invoice_bench {

using namespace vyk;

namespace {

// Both benchmarks call this before their loop, so start-up and theme loading stay out of the
// timing whichever of them runs first or alone.
void ensureApplication() {
    vyk::bench::benchApplication();
    PdfTheme::load();
}

// The figures of a line agree with each other: 25000 less 10 percent is 22500, two of them make
// 45000, and the reduction is 2 x 2500 = 5000. Over 200 lines the loop adds 400 to the quantity
// and 9,000,000 to the total. Keep them consistent when changing one.
SaleDocument bigInvoice() {
    SaleDocument doc{.id = QStringLiteral("ID-1"), .code = QStringLiteral("BL000123456")};
    doc.customerName = QStringLiteral("Nguyễn Văn An");
    for (int i = 1; i <= 200; ++i) {
        SaleLine line{.id = QString::number(i),
                      .productName = QStringLiteral("Cà phê sữa đá số %1 thêm đường").arg(i),
                      .unitName = QStringLiteral("Ly"),
                      .quantity = Decimal(2),
                      .productPrice = Decimal(25000),
                      .price = Decimal(22500),
                      .reductionPercent = Decimal(10),
                      .reductionAmount = Decimal(5000),
                      .amount = Decimal(45000),
                      .description = QStringLiteral("ít đá, nhiều sữa")};
        doc.details.push_back(line);
        doc.quantity += line.quantity;
        doc.totalAmount += line.amount;
    }
    // Line amounts are already net of their discounts, so nothing more is taken off here.
    doc.amount = doc.totalAmount;
    return doc;
}

void BM_PdfInvoiceBuild(benchmark::State& state) {
    ensureApplication();
    const SaleDocument doc = bigInvoice();
    PdfInvoiceOptions options;
    options.storeName = QStringLiteral("Quán Cà Phê Hương");
    for (auto _ : state) benchmark::DoNotOptimize(PdfInvoice::build(doc, pdfPageFormat(false), options));
}
BENCHMARK(BM_PdfInvoiceBuild)->Unit(benchmark::kMillisecond);

/// The floor: the same texts at fixed positions, fonts set once per cell.
void BM_PdfFixedCellsFloor(benchmark::State& state) {
    ensureApplication();
    const SaleDocument doc = bigInvoice();
    const QFont font = PdfTextStyle{}.font();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one painter unit is one point, which makes the row, column and
        // page-break numbers below points as well. Resolution and layout are set before the
        // painter starts so that they hold from the first page.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(34, 28, 34, 28),
                                         QPageLayout::Point));
        QPainter painter(&writer);
        painter.setFont(font);
        double y = 0;
        int position = 0;
        for (const SaleLine& line : doc.details) {
            // Rows start at 0, 18 and so on up to 756, which gives 43 rows a page; the next would
            // start at 774 and opens a new page. The 200 lines therefore fill four pages and put
            // 28 rows on a fifth.
            if (y > 760) {
                writer.newPage();
                y = 0;
            }
            // The texts are formatted inside the timed loop, so the floor includes that cost; an
            // absent unit or note becomes an empty cell.
            const QString cells[] = {QString::number(++position),
                                     line.productName,
                                     line.unitName.value_or(QString()),
                                     fmtMoney(line.quantity),
                                     fmtMoney(InvoiceAdjustments::printedUnitPrice(line)),
                                     fmtMoney(line.reductionPercent) + u'%',
                                     fmtMoney(line.amount),
                                     line.description.value_or(QString())};
            double x = 0;
            for (const QString& cell : cells) {
                // Drawing at a point neither wraps nor clips, so a text wider than its 65-point
                // column simply runs into the next one. The 12 moves the baseline down into the
                // row.
                painter.drawText(QPointF(x, y + 12), cell);
                x += 65;
            }
            y += 18;
        }
        // Ending the painter completes the PDF in the buffer, so it has to come before the bytes
        // are used.
        painter.end();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PdfFixedCellsFloor)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace pdf_invoice_bench
