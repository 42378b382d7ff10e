// The sheet printer's dialog from the screens' layer: opened without
// blocking, a cancel prints nothing, "print to file" writes the PDF there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "hardware/printer/escpos_output.h"
#include "hardware/printer/pdf_document.h"
#include "hardware/printer/sheet_printer.h"
#include "ui/screens/print/print_dialog_sink.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

QPrintDialog* openPrintDialog() {
    QPrintDialog* found = nullptr;
    test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QPrintDialog*>(widget); dialog && dialog->isVisible()) found = dialog;
        }
        return found != nullptr;
    });
    return found;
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
    auto cancelled = printThroughDialog();
    QPrintDialog* dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr) << "the dialog opens while the event loop runs";
    EXPECT_FALSE(cancelled.finished());
    dialog->reject();
    ASSERT_TRUE(test::waitUntil([&] { return cancelled.finished(); }));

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

}  // namespace
}  // namespace vyk
