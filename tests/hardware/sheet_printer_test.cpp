/*
 * Tests how SheetPrinter chooses between the print dialog and a direct job, and when it refuses or
 * gives up. FakePdfSink stands in for the print system and writes each print or cancel request
 * into calls, while a channel on an in-process messenger answers the printer state query. print()
 * runs one job and reduces the outcome to a string, empty for success. Tests set the fake's flags
 * before printing, then compare that string and the recorded calls. Sink, messenger, timeout and
 * log are global and are reset in TearDown.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroSignal>
#include <QPageSize>
#include <QTimer>

#include "core/app_log.h"
#include "core/log_test_support.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/raw_printer.h"
#include "hardware/printer/sheet_printer.h"
#include "in_process_messenger.h"
#include "l10n/app_localizations.h"
#include "method_channel.h"
#include "wait_for_task.h"

namespace vyk {
namespace {

using channels::EncodableMap;
using channels::EncodableValue;

/// A print system that records what it is asked and answers as set.
class FakePdfSink : public PluginPdfSink {
public:
    QCoro::Task<> printWithDialog(PdfLayoutCallback layout, QPageLayout format, QString name) override {
        // Runs the layout callback as a real sink would, so the record also shows the page format
        // that was passed, as in "dialog Invoice A5".
        calls << QStringLiteral("dialog ") + name + u' ' + QString::fromLatin1(layout(format));
        co_return;
    }
    QCoro::Task<> printDirect(PdfLayoutCallback layout, QPageLayout format, QString name, QString printer,
                              std::shared_ptr<DirectPrintJob> job) override {
        calls << QStringLiteral("direct ") + printer + u' ' + name + u' ' + QString::fromLatin1(layout(format));
        if (hang) {
            // Set before suspending, so that a later cancelDirect on the same shared job can
            // report 42.
            job->jobId = 42;
            // The timer is never started, so its timeout never fires and the coroutine stays
            // suspended here.
            co_await qCoro(&never, &QTimer::timeout);  // a job the print system never finishes
        }
        co_return;
    }
    QCoro::Task<bool> cancelDirect(QString printer, std::shared_ptr<DirectPrintJob> job) override {
        calls << QStringLiteral("cancel ") + printer + u' ' + QString::number(job->jobId.load());
        co_return canCancel;
    }
    QCoro::Task<QList<InstalledPrinter>> installedPrinters() override {
        // Thrown inside a coroutine, so the caller meets it when awaiting the task.
        if (!listable) throw std::runtime_error("no print system");
        co_return QList<InstalledPrinter>(installed);  // co_return moves from an lvalue
    }

    QStringList calls;
    QList<InstalledPrinter> installed;
    bool listable = true;
    bool hang = false;
    bool canCancel = true;
    QTimer never;
};

class SheetPrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::install(std::make_shared<testing::CapturingLogSink>(), {}, std::chrono::hours(1));
        SheetPrinter::setSink(sink);
        RawPrinter::setMessenger(messenger.abi());
        runner = std::make_unique<channels::MethodChannel>(messenger.abi(), "vyk_pos/raw_printer");
        // The handler reads offline at the time of the call, so a test can change it after SetUp.
        runner->setMethodCallHandler([this](const channels::MethodCall& call, channels::MethodResponder reply) {
            if (call.method != "printerState") return reply.notImplemented();
            reply.success(EncodableMap{{EncodableValue("found"), EncodableValue(true)},
                                       {EncodableValue("offline"), EncodableValue(offline)}});
        });
    }
    void TearDown() override {
        SheetPrinter::setSink(nullptr);
        // One test shortens the timeout to 50 ms, which would otherwise carry over to later tests.
        SheetPrinter::setDirectPrintTimeout(SheetPrinter::kDirectPrintTimeout);
        RawPrinter::setMessenger(nullptr);
        AppLog::reset();
    }

    /// The PrintError text of printing "Invoice" on `target`; "" when it printed.
    QString print(const PrinterTarget& target) {
        try {
            testing::waitForTask(SheetPrinter::printPdf(
                target, [](const QPageLayout& format) { return format.pageSize().key().toLatin1(); },
                QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Portrait, QMarginsF()), QStringLiteral("Invoice"),
                &lookupAppLocalizations(AppLanguage::En)));
        } catch (const PrintError& error) {
            return error.text();
        }
        return QString();
    }

    static PrinterTarget spooler(const QString& name) {
        return PrinterTarget{.spooler = true, .windowsPrinterName = name, .sheetPaper = QStringLiteral("A5")};
    }

    std::shared_ptr<FakePdfSink> sink = std::make_shared<FakePdfSink>();
    channels::InProcessMessenger messenger;
    std::unique_ptr<channels::MethodChannel> runner;
    bool offline = false;
};

TEST_F(SheetPrinterTest, ANetworkReceiptPrinterMeansTheDialog) {
    // The Windows printer name is ignored here because the target does not ask for the spooler.
    PrinterTarget tcp{.windowsPrinterName = QStringLiteral("Office A4"), .host = QStringLiteral("10.0.0.5")};
    EXPECT_EQ(print(tcp), QString());
    // A name made of spaces counts as no printer chosen.
    EXPECT_EQ(print(spooler(QStringLiteral("  "))), QString());
    EXPECT_EQ(sink->calls, (QStringList{QStringLiteral("dialog Invoice A5"), QStringLiteral("dialog Invoice A5")}));
}

TEST_F(SheetPrinterTest, TheStoredPrinterMustBeInstalled) {
    sink->installed = {{QStringLiteral("Office_A4"), QStringLiteral("Office_A4")}};
    // The match ignores case and surrounding spaces. The sink receives the stored name trimmed,
    // "office_a4", and not the installed spelling.
    EXPECT_EQ(print(spooler(QStringLiteral("  office_a4 "))), QString());
    // The text is always in the current language.
    EXPECT_EQ(print(spooler(QStringLiteral("Kitchen"))), appL10n().errorPrinterNotInstalled(QStringLiteral("Kitchen")));
    // A printer list that cannot be read, or is empty as further down, does not block printing.
    // Only a list with entries that lacks the name does.
    sink->listable = false;
    EXPECT_EQ(print(spooler(QStringLiteral("Kitchen"))), QString());
    sink->listable = true;
    sink->installed.clear();
    EXPECT_EQ(print(spooler(QStringLiteral("Kitchen"))), QString());
    // Four prints but three jobs: the refused one never reached the sink.
    EXPECT_EQ(sink->calls,
              (QStringList{QStringLiteral("direct office_a4 Invoice A5"), QStringLiteral("direct Kitchen Invoice A5"),
                           QStringLiteral("direct Kitchen Invoice A5")}));
}

TEST_F(SheetPrinterTest, AnOfflinePrinterGetsNothing) {
    offline = true;
    EXPECT_EQ(print(spooler(QStringLiteral("Office"))),
              QStringLiteral("Printer \"Office\" is not responding. Check that it is on and has paper, then print "
                             "again."));
    // The state query comes before the job, so neither a print nor a cancel is recorded.
    EXPECT_TRUE(sink->calls.isEmpty());
}

TEST_F(SheetPrinterTest, ASlowDirectPrintIsCancelledBeforeItFails) {
    sink->hang = true;
    // Keeps the test short, since the hanging job can end only through this timeout.
    SheetPrinter::setDirectPrintTimeout(std::chrono::milliseconds(50));
    const QString noResponse =
        QStringLiteral("Printer \"Office\" is not responding. Check that it is on and has paper, then print again.");
    EXPECT_EQ(print(spooler(QStringLiteral("Office"))), noResponse);
    // The cancel request carries the id that the sink stored in the shared job after printing had
    // begun.
    EXPECT_EQ(sink->calls,
              (QStringList{QStringLiteral("direct Office Invoice A5"), QStringLiteral("cancel Office 42")}));

    // When the job cannot be taken back, the cashier is told it may still come out.
    sink->canCancel = false;
    // The usual message stays and the warning is added to it, so the text shows whether the cancel
    // succeeded.
    EXPECT_EQ(print(spooler(QStringLiteral("Office"))),
              noResponse + QStringLiteral(" The job could not be cancelled and the document may still print."));
}

}  // namespace
}  // namespace vyk
