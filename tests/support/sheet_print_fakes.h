#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include "hardware/printer/pdf_sink.h"
#include "hardware/printer/print_errors.h"

namespace vyk::test {

/// The print system as the sheet prints see it: keeps each document's PDF
/// and name, printed through the dialog or straight to a printer.
class CapturedPdfSink : public PluginPdfSink {
public:
    QCoro::Task<> printWithDialog(PdfLayoutCallback layout, QPageLayout format, QString name) override {
        names << name;
        pdfs << layout(format);
        co_return;
    }
    QCoro::Task<> printDirect(PdfLayoutCallback layout, QPageLayout format, QString name, QString,
                              std::shared_ptr<DirectPrintJob>) override {
        return printWithDialog(std::move(layout), std::move(format), std::move(name));
    }
    QCoro::Task<bool> cancelDirect(QString, std::shared_ptr<DirectPrintJob>) override { co_return true; }
    QCoro::Task<QList<InstalledPrinter>> installedPrinters() override { co_return QList<InstalledPrinter>(); }

    QStringList names;
    QList<QByteArray> pdfs;
};

/// A print dialog the cashier closes: nothing prints (and nothing is kept).
class ClosedPrintDialog : public CapturedPdfSink {
public:
    QCoro::Task<> printWithDialog(PdfLayoutCallback, QPageLayout, QString) override {
        throw PrintCancelledError();
        co_return;
    }
};

}  // namespace vyk::test
