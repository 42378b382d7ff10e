// The test page through the spooler (a private CUPS queue behind the
// runner's channel) and on sheet paper (through a recording PDF sink).
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "application/print_settings/printer_config_ops.h"
#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "cups_calls.h"
#include "cups_raw_printer.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/printer/sheet_printer.h"
#include "hardware/wait_for_task.h"
#include "in_process_messenger.h"
#include "l10n/app_localizations.h"
#include "raw_printer_channel.h"
#include "support/sheet_print_fakes.h"
#include "support/escpos_decoder.h"
#include "support/pdf_tools.h"
#include "support/private_cups_server.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using test::en;

// Sheet paper is decided before the transport: the request has no host at all, which on receipt
// paper would give the not-configured text, yet the page is sent. The recording sink takes the
// finished PDF in place of a printer.
TEST(PrinterPanelSheet, A5TestPageGoesToTheSheetPrinter) {
    ASSERT_TRUE(test::pdfToolsAvailable()) << "poppler-utils is not installed: run scripts/setup";
    auto sink = std::make_shared<test::CapturedPdfSink>();
    SheetPrinter::setSink(sink);
    TestPrintRequest request;
    request.paper = PaperSize::a5;
    EXPECT_EQ(testing::waitForTask(testPrint(request, en())), "Test page sent");
    // Taken back before the next ASSERT, which could leave the test early with the sink still
    // installed for later ones.
    SheetPrinter::setSink(nullptr);
    ASSERT_EQ(sink->pdfs.size(), 1);
    EXPECT_EQ(sink->names.first(), "VYK POS - In thu");
    const test::PdfInfo info = test::pdfInfo(sink->pdfs.first());
    EXPECT_EQ(info.pages, 1);
    // A5 is 148 mm wide, and 148 / 25.4 * 72 gives 419.53 points.
    EXPECT_NEAR(info.pageSize.width(), 419.53, 1.0);
    const QString text = test::pdfText(sink->pdfs.first());
    EXPECT_TRUE(text.contains("Paper size: A5")) << text.toStdString();
    EXPECT_TRUE(text.contains("Test page — the printer is working")) << text.toStdString();
    // The test does not know the printed time, so only its form is checked: year first,
    // milliseconds last.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}"))
                    .match(text)
                    .hasMatch());
}

// Sends jobs the whole way: testPrint to RawPrinter, through the messenger to the runner's
// channel, then to a CUPS queue. The server is shared by the suite, while messenger, spooler and
// channel are new for each test.
class PrinterPanelSpooler : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Leaves _server null; SetUp then fails each test with the hint to install cupsd before
        // anything uses the pointer.
        if (!test::PrivateCupsServer::isAvailable()) return;
        _server = new test::PrivateCupsServer(
            {{.name = QStringLiteral("counter"), .isDefault = true}, {.name = QStringLiteral("bar")}});
        _started = _server->start();
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also suits a run in which no server was
        // created.
        delete _server;
        _server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(test::PrivateCupsServer::isAvailable()) << "cupsd is not installed: run scripts/setup";
        ASSERT_TRUE(_started) << _server->errorString().toStdString();
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        RawPrinter::setMessenger(messenger.abi());
    }
    void TearDown() override {
        RawPrinter::setMessenger(nullptr);
        AppLog::reset();
    }

    channels::InProcessMessenger messenger;
    runner::CupsRawPrinter spooler{runner::makeLibCupsCalls()};
    // Declared last because it is built on the messenger and the spooler, and so it is destroyed
    // before both.
    runner::RawPrinterChannel channel{messenger.abi(), spooler};

    static inline test::PrivateCupsServer* _server = nullptr;
    static inline bool _started = false;
};

TEST_F(PrinterPanelSpooler, QueuesAreListedAndTheTestPageIsARawJob) {
    const PrinterList list = testing::waitForTask(loadPrinters(QString()));
    EXPECT_TRUE(list.printers.contains("counter"));
    EXPECT_TRUE(list.printers.contains("bar"));
    EXPECT_EQ(list.selected, "counter") << "the default queue is preselected";

    // The server may already hold jobs from earlier tests, so the files present now are noted and
    // only a new one counts.
    const QStringList before = _server->capturedJobFiles();
    TestPrintRequest request;
    // This transport stands for the system's spooler, which is CUPS here.
    request.transport = PrinterTransport::windows;
    request.windowsPrinterName = QStringLiteral("bar");
    EXPECT_EQ(testing::waitForTask(testPrint(request, en())), "Test page sent");
    std::optional<QString> file;
    testing::processEventsUntil([&] {
        for (const QString& name : _server->capturedJobFiles()) {
            if (!before.contains(name)) file = name;
        }
        return file.has_value();
    });
    ASSERT_TRUE(file.has_value()) << _server->errorLog().toStdString();
    // The number in the file name is the key to the job's content: job-12 asks for job 12.
    static const QRegularExpression jobNumber(QStringLiteral("job-(\\d+)"));
    const std::optional<QByteArray> job = _server->waitForCapturedJob(jobNumber.match(*file).captured(1).toInt());
    ASSERT_TRUE(job.has_value());
    const test::DecodedEscPos decoded = test::decodeEscPos(*job);
    EXPECT_TRUE(decoded.error.isEmpty());
    // value(0) yields an empty string for an empty list, so a page without lines fails the
    // comparison and does not crash.
    EXPECT_EQ(decoded.textLines().value(0), "VYK POS");
    EXPECT_EQ(decoded.cuts, 1);
}

}  // namespace
}  // namespace vyk
