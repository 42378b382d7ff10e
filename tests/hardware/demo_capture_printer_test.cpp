// The demo store's receipt printer: a receipt sent over TCP becomes a PNG in
// its folder, whole, with the code the receipt carries readable on it.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "domain/sale/sale_document.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/kitchen_print_service.h"
#include "l10n/app_localizations.h"
#include "support/code_reader.h"
#include "support/demo/demo_capture_printer.h"
#include "support/escpos_decoder.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

// Sends the same receipt twice over a real local socket and checks that each job gets its own
// numbered file. The test never creates the folder "printer", so the capture printer has to do it.
TEST(DemoCapturePrinterTest, EachJobIsSavedAsAPngOfWhatWouldHavePrinted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("printer"));
    test::DemoCapturePrinter printer(folder);
    ASSERT_TRUE(printer.isListening());
    EXPECT_EQ(printer.address(), QStringLiteral("127.0.0.1:%1").arg(printer.port()));

    ThermalReceiptRequest request;
    request.settings.printerHost = QStringLiteral("127.0.0.1");
    request.settings.printerPort = printer.port();
    request.document.id = QStringLiteral("D1");
    request.document.code = QStringLiteral("BL.261215.1.00077");
    request.document.amount = request.document.totalAmount = request.document.payAmount = Decimal(30000);
    request.printBarcode = true;
    for (int copy = 0; copy < 2; ++copy) {
        EXPECT_EQ(testing::waitForTask(sendThermalReceipt(request)), std::nullopt);
    }
    // A finished send only means that the sender is done. The PNG is written on the printer's
    // side, so the file list may be read only after this wait.
    ASSERT_TRUE(test::waitUntilSaved(printer, 2));
    ASSERT_EQ(printer.savedFiles().size(), 2);
    EXPECT_TRUE(printer.savedFiles()[0].endsWith(QStringLiteral("/printer/receipt-001.png")));
    EXPECT_TRUE(printer.savedFiles()[1].endsWith(QStringLiteral("/printer/receipt-002.png")));
    const QImage saved(printer.savedFiles()[0]);
    ASSERT_FALSE(saved.isNull());
    // 576 dots is the raster width of the wide roll, so the picture is saved unscaled.
    EXPECT_EQ(saved.width(), 576);
    // Without a code reader this check is skipped and the rest of the test still counts.
    if (test::codeReaderAvailable()) {
        EXPECT_TRUE(test::readCodes(saved).contains(QStringLiteral("CODE-128:BL.261215.1.00077")));
    }
}

TEST(DemoCapturePrinterTest, TextLinesGoAboveTheRaster) {
    test::DecodedEscPos decoded;
    decoded.lines.append(test::DecodedTextLine{QStringLiteral("TỔNG CỘNG 30.000"), 1, false});
    decoded.raster = QImage(576, 40, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the solid black also gives the bottom-row check
    // below a known colour.
    decoded.raster.fill(Qt::black);
    const QImage paper = test::DemoCapturePrinter::paperImage(decoded);
    ASSERT_FALSE(paper.isNull());
    // The raster is 40 rows high, so extra height can only come from the text line above it. With
    // neither text nor raster there is no paper at all, and the image is null.
    EXPECT_GT(paper.height(), 40);
    EXPECT_EQ(paper.pixelColor(10, paper.height() - 1), QColor(Qt::black)) << "the raster at the bottom";
    EXPECT_TRUE(test::DemoCapturePrinter::paperImage(test::DecodedEscPos{}).isNull()) << "nothing printed";
}

// The first row of `image` with a dark pixel, or -1.
int firstInkedRow(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // qGray runs from 0 for black to 255 for white, so 128 splits it in the middle and
            // faint grey does not count as ink. Rows are scanned from the top, which makes the
            // first hit the highest one.
            if (qGray(image.pixel(x, y)) < 128) return y;
        }
    }
    return -1;
}

// A kitchen ticket is its picture, then the feeds before the cut: on the
// captured paper the title leads and the blank paper of those feeds trails.
TEST(DemoCapturePrinterTest, FeedsAfterThePictureComeOutBelowIt) {
    // One dish ordered twice and not yet printed, so the ticket carries a change of 2.
    SaleDocument order{.id = QStringLiteral("ORD-7"), .code = QStringLiteral("DH000007")};
    order.tableName = QStringLiteral("Bàn 2");
    const SaleLine dish{.id = QStringLiteral("L1"), .productId = QStringLiteral("P1"),
                        .productName = QStringLiteral("Phở bò"), .quantity = Decimal(2), .printedQuantity = Decimal(0)};
    order.details = {dish};
    KitchenTicket ticket;
    ticket.printerName = QStringLiteral("Bếp");
    ticket.changes = {KitchenChange{Decimal(2), dish, false}};
    // The ticket's bytes go straight to the decoder, so no socket or printer takes part.
    const test::DecodedEscPos decoded = test::decodeEscPos(KitchenPrintService::renderTicket(order, ticket, appL10n()));
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    ASSERT_FALSE(decoded.raster.isNull());
    const QImage paper = test::DemoCapturePrinter::paperImage(decoded);
    ASSERT_FALSE(paper.isNull());
    // Equal rows mean that nothing was put above the picture. If the feeds were placed first, the
    // paper's first ink would sit lower than the raster's.
    EXPECT_EQ(firstInkedRow(paper), firstInkedRow(decoded.raster)) << "no blank paper above the title";
    EXPECT_GT(paper.height(), decoded.raster.height()) << "the feeds follow the picture";
    // Cuts the picture's part out of the paper and compares it pixel by pixel. Both sides are
    // converted because images in different formats do not compare equal.
    EXPECT_EQ(paper.copy(0, 0, paper.width(), decoded.raster.height()).convertToFormat(QImage::Format_RGB32),
              decoded.raster.convertToFormat(QImage::Format_RGB32));
}

}  // namespace
}  // namespace vyk
