// The sheet printer's dialog from the screens' layer: opened without
// blocking, a cancel prints nothing, "print to file" writes the PDF there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "application/print_settings/printer_config_ops.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/sheet_printer.h"
#include "l10n/app_localizations.h"
#include "ui/screens/print/print_dialog_sink.h"
#include "support/print_dialog_wait.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

QPrintDialog* openPrintDialog() { return test::waitForPrintDialog(); }

/// Prints a blank page through the dialog; `cancelled` tells whether it was closed.
QCoro::Task<void> printNotingCancel(bool* cancelled) {
    PdfLayoutCallback layout = [](const QPageLayout& format) {
        PdfDocument pdf(format, 20, 20);
        return pdf.finish();
    };
    try {
        const PrinterTarget target;  // named: see scripts/check-await-temporaries
        co_await SheetPrinter::printPdf(target, std::move(layout), pdfPageFormat(false), QStringLiteral("VYK POS"));
    } catch (const PrintCancelledError&) {
        *cancelled = true;
    }
}

class PrintDialogSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(400, 300);
        window.show();
        installPrintDialogSink(&window);
    }
    void TearDown() override { SheetPrinter::setSink(nullptr); }

    test::Pending<test::Done> printThroughDialog() {
        PdfLayoutCallback layout = [](const QPageLayout& format) {
            PdfDocument pdf(format, 20, 20);
            return pdf.finish();
        };
        return test::start(test::asDone(SheetPrinter::printPdf(PrinterTarget{}, std::move(layout), pdfPageFormat(false),
                                                               QStringLiteral("VYK POS"))));
    }

    QWidget window;
};

TEST_F(PrintDialogSinkTest, CancelPrintsNothingAndPrintToFileWritesThePdf) {
    // The sheet printer hears of a closed dialog as a cancel, not as a print.
    bool cancelledSeen = false;
    auto cancelled = test::start(test::asDone(printNotingCancel(&cancelledSeen)));
    QPrintDialog* dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog opens while the event loop runs";
    EXPECT_FALSE(cancelled.finished());
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return cancelled.finished(); }));
    EXPECT_TRUE(cancelledSeen);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("invoice.pdf"));
    auto printed = printThroughDialog();
    dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFileName(path);
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(test::waitUntil([&] { return printed.finished(); }));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF"));
}

TEST_F(PrintDialogSinkTest, ATestPageWhoseDialogIsClosedSaysNothing) {
    // The A4 test page of the printer settings says nothing, not "Test page sent".
    TestPrintRequest request;
    request.transport = PrinterTransport::tcp;
    request.paper = PaperSize::a4;
    auto page = test::start(testPrint(request, appL10n()));
    QPrintDialog* dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return page.finished(); }));
    EXPECT_EQ(*page.value(), QString());
}

}  // namespace
}  // namespace vyk
