/*
 * Installs a sink for the sheet printer that asks the user where a finished PDF should go. Its
 * callback starts a coroutine that opens the print dialog, waits for it to finish, and then writes
 * the bytes to the chosen file or sends them to the chosen queue. A dialog that is cancelled or
 * destroyed ends in PrintCancelledError.
 */
#include "ui/screens/print/print_dialog_sink.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include <memory>

#include "hardware/printer/cups_pdf_sink.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/sheet_printer.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

/// Writes the PDF where "print to file" points, whole or not at all.
void writePrintedPdfFile(const QString& path, const QByteArray& pdf) {
    // QSaveFile writes to a temporary file and puts it at path on commit(), so a failed or short
    // write leaves an earlier file there as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        throw PrintError(file.errorString());
    }
}

QCoro::Task<> printPdfThroughDialog(QPointer<QWidget> parentWindow, QByteArray pdf, QString documentName) {
    QWidget* parent = parentWindow ? parentWindow.data() : QApplication::activeWindow();
    // The printer lives as long as its dialog, whichever of the two outlasts this task.
    auto* printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(documentName);
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer, parent);
    QObject::connect(dialog.data(), &QObject::destroyed, [printer] { delete printer; });
    dialog->setWindowTitle(documentName);
    dialog->setOptions(QAbstractPrintDialog::PrintToFile);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // A dialog gone with its window printed nothing either.
    if (!dialog) throw PrintCancelledError();
    // Both names are copied before the dialog is released, because its destruction also deletes
    // the printer.
    const QString file = printer->outputFileName();
    const QString queue = printer->printerName();
    dialog->deleteLater();
    if (result != QDialog::Accepted) throw PrintCancelledError();
    if (!file.isEmpty()) {
        writePrintedPdfFile(file, pdf);
        co_return;
    }
    CupsPdfSink direct;
    // The PDF is already laid out, so the page layout passed in is ignored.
    PdfLayoutCallback layout = [pdf](const QPageLayout&) { return pdf; };
    auto job = std::make_shared<DirectPrintJob>();
    co_await direct.printDirect(std::move(layout), QPageLayout(), documentName, queue, job);
}

}  // namespace

void installPrintDialogSink(QWidget* parentWindow) {
    // Held weakly, since the sink can outlast the window; once that is gone, the active window is
    // used.
    QPointer<QWidget> parent(parentWindow);
    CupsPdfSink::Dialog dialog = [parent](QByteArray pdf, QString documentName) {
        return printPdfThroughDialog(parent, std::move(pdf), std::move(documentName));
    };
    SheetPrinter::setSink(std::make_shared<CupsPdfSink>(std::move(dialog)));
}

}  // namespace vyk
