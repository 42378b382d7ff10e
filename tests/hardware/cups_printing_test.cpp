// Printing through a private CUPS scheduler: a receipt through the runner's
// spooler channel, and a PDF sent directly to a named queue.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/money_format.h"
#include "cups_calls.h"
#include "cups_raw_printer.h"
#include "hardware/printer/bitmap_receipt.h"
#include "hardware/printer/cups_pdf_sink.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/printer/sheet_printer.h"
#include "in_process_messenger.h"
#include "l10n/app_localizations.h"
#include "raw_printer_channel.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "support/private_cups_server.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

// Runs each test against one CUPS scheduler shared by the whole suite, with the runner's side of
// the printing channel living in this process. The scheduler has a default queue "counter" and a
// second queue "office", and what they print is captured as job files that the tests read back.
class CupsPrintingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Without cupsd, _server stays null. SetUp must therefore check availability before it
        // touches _server.
        if (!test::PrivateCupsServer::isAvailable()) return;
        _server = new test::PrivateCupsServer(
            {{.name = QStringLiteral("counter"), .isDefault = true}, {.name = QStringLiteral("office")}});
        _started = _server->start();
    }
    static void TearDownTestSuite() {
        delete _server;
        _server = nullptr;
    }
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so the bodies can use
        // _server without a null check. The order of these two checks matters: the second reads
        // _server for its message.
        ASSERT_TRUE(test::PrivateCupsServer::isAvailable()) << "cupsd is not installed: run scripts/setup";
        ASSERT_TRUE(_started) << _server->errorString().toStdString();
        loadAppFonts();
        applyNumberFormat(QStringLiteral("vi"));
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        // Points the static RawPrinter at this fixture's messenger. TearDown has to undo it,
        // because the messenger dies with the fixture while the static setting would remain.
        RawPrinter::setMessenger(messenger.abi());
        SheetPrinter::setSink(nullptr);
    }
    void TearDown() override {
        RawPrinter::setMessenger(nullptr);
        AppLog::reset();
    }

    /// The bytes of the next job the capture backend writes.
    std::optional<QByteArray> nextCapturedJob(const QStringList& before) const {
        // Finds the new job by comparing the capture folder with `before`, so that list must be
        // taken before the print is sent. Taken later, it could already hold the job, and the wait
        // would end with nothing.
        std::optional<QString> file;
        testing::processEventsUntil([&] {
            for (const QString& name : _server->capturedJobFiles()) {
                if (!before.contains(name)) file = name;
            }
            return file.has_value();
        });
        // Still empty when the wait gave up, which the callers report together with the
        // scheduler's error log.
        if (!file) return std::nullopt;
        // A file name that has appeared does not prove that its content is complete, so the bytes
        // are fetched through waitForCapturedJob. It wants the number from the name, for example
        // 12 from "job-12".
        static const QRegularExpression kId(QStringLiteral("job-(\\d+)"));
        return _server->waitForCapturedJob(kId.match(*file).captured(1).toInt());
    }

    // The runner's side of the channel, in this process.
    channels::InProcessMessenger messenger;
    // Member order matters: the channel is built from the messenger and the spooler, so both must
    // be declared before it, and they are destroyed after it.
    runner::CupsRawPrinter spooler{runner::makeLibCupsCalls()};
    runner::RawPrinterChannel channel{messenger.abi(), spooler};

    // Static because GoogleTest makes a new fixture object for every test, while the scheduler is
    // started once.
    static inline test::PrivateCupsServer* _server = nullptr;
    static inline bool _started = false;
};

TEST_F(CupsPrintingTest, AReceiptThroughTheRunnersSpooler) {
    PosSettings settings;
    // The transport named windows is the one that goes to a print queue by name, and here that
    // queue belongs to CUPS.
    settings.printerTransport = PrinterTransport::windows;
    settings.windowsPrinterName = QStringLiteral("counter");
    settings.bankBin = QStringLiteral("970436");
    settings.bankAccount = QStringLiteral("0071000888999");
    SaleDocument document{.id = QStringLiteral("BL1"), .code = QStringLiteral("BL.241214.3.00099")};
    document.details = {SaleLine{.productName = QStringLiteral("Bạc xỉu"),
                                 .quantity = Decimal(1),
                                 .productPrice = Decimal(30000),
                                 .price = Decimal(30000),
                                 .amount = Decimal(30000)}};
    document.quantity = Decimal(1);
    document.totalAmount = Decimal(30000);
    document.amount = Decimal(30000);
    ThermalReceiptRequest request;
    request.settings = settings;
    request.document = document;
    request.storeName = QStringLiteral("Quán Bạc Xỉu");
    request.printBarcode = true;

    const QStringList before = _server->capturedJobFiles();
    // The task gives an empty optional on success and a failure text otherwise.
    EXPECT_EQ(testing::waitForTask(sendThermalReceipt(request)), std::nullopt);
    const std::optional<QByteArray> job = nextCapturedJob(before);
    ASSERT_TRUE(job.has_value()) << _server->errorLog().toStdString();
    const test::DecodedEscPos decoded = test::decodeEscPos(*job);
    ASSERT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    EXPECT_EQ(decoded.raster.width(), 576);
    test::saveReceiptPng(decoded.raster, QStringLiteral("spooler_receipt_k80"));
    ASSERT_TRUE(test::codeReaderAvailable()) << "zbarimg is not installed: run scripts/setup";
    QStringList codes = test::readCodes(decoded.raster);
    // Sorting makes the checks independent of the order in which the reader finds the codes:
    // "CODE-128" comes before "QR-Code". Only the kind of the second code is checked, not its
    // content.
    codes.sort();
    ASSERT_EQ(codes.size(), 2) << codes.join(u'\n').toStdString();
    EXPECT_EQ(codes.at(0), QStringLiteral("CODE-128:BL.241214.3.00099"));
    EXPECT_TRUE(codes.at(1).startsWith(QStringLiteral("QR-Code:")));
}

TEST_F(CupsPrintingTest, ADirectPdfReachesTheNamedQueue) {
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    ASSERT_FALSE(pdfinfo.isEmpty()) << "pdfinfo is not installed: run scripts/setup";
    // Draws a one-page PDF in memory for whatever page layout the printer code hands over.
    const auto layout = [](const QPageLayout& format) {
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(format);
        writer.setTitle(QStringLiteral("Invoice BL.241214.3.00099"));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("Hóa đơn"));
        // Ending the painter makes QPdfWriter write the end of the document into the buffer.
        // Returning `pdf` before that would give a truncated file.
        painter.end();
        return pdf;
    };
    const QStringList before = _server->capturedJobFiles();
    // The spaces and the capital in " Office " must not stop the queue "office" from being found.
    const PrinterTarget target{.spooler = true, .windowsPrinterName = QStringLiteral(" Office ")};
    testing::waitForTask(SheetPrinter::printPdf(
        target, layout, QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()),
        QStringLiteral("Invoice"), &lookupAppLocalizations(AppLanguage::En)));
    const std::optional<QByteArray> job = nextCapturedJob(before);
    ASSERT_TRUE(job.has_value()) << _server->errorLog().toStdString();
    ASSERT_TRUE(job->startsWith("%PDF"));

    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("job.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*job);
    // pdfinfo is another process, so the bytes must be flushed to disk before it starts.
    file.close();
    QProcess info;
    info.start(pdfinfo, {file.fileName()});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    // The newline in the pattern keeps a count such as 12 from passing as 1. The "(A5)" below
    // shows that the page size survived the trip through the queue.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("(A5)"))) << text.toStdString();

    // A queue the print system does not have is refused before anything is sent.
    try {
        testing::waitForTask(SheetPrinter::printPdf(
            PrinterTarget{.spooler = true, .windowsPrinterName = QStringLiteral("Nowhere")}, layout,
            QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()), QStringLiteral("Invoice")));
        // Reached only if printPdf came back without an exception, which is the failure this case
        // looks for.
        ADD_FAILURE() << "printed on a missing queue";
    } catch (const std::exception&) {
    }
}

}  // namespace
}  // namespace vyk
