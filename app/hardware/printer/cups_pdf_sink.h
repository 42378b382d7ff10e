#pragma once

#include <functional>

#include "hardware/printer/pdf_sink.h"

namespace vyk {

/// PDF printing through the local print system (CUPS): installed queues,
/// direct jobs of type application/pdf, and the dialog the screens' layer
/// injects (QPrintDialog is a widget). libcups blocks, so every call runs
/// on a worker thread.
class CupsPdfSink : public PluginPdfSink {
public:
    /// Shows the print dialog for PDF bytes and prints them where the user chose.
    using Dialog = std::function<QCoro::Task<>(QByteArray pdf, QString documentName)>;

    explicit CupsPdfSink(Dialog dialog = nullptr) : _dialog(std::move(dialog)) {}

    QCoro::Task<> printWithDialog(PdfLayoutCallback layout, QPageLayout format, QString documentName) override;
    QCoro::Task<> printDirect(PdfLayoutCallback layout, QPageLayout format, QString documentName, QString printer,
                              std::shared_ptr<DirectPrintJob> job) override;
    QCoro::Task<bool> cancelDirect(QString printer, std::shared_ptr<DirectPrintJob> job) override;
    QCoro::Task<QList<InstalledPrinter>> installedPrinters() override;

private:
    Dialog _dialog;
};

}  // namespace vyk
