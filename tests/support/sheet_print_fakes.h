#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <memory>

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

/// Passes every print to the sink it wraps and counts the dialog prints
/// that have ended, however they ended: a test that closes a print dialog
/// waits for the print behind it to end instead of watching a fixed time for
/// what it might say.
class EndCountingPdfSink : public PluginPdfSink {
public:
    explicit EndCountingPdfSink(std::shared_ptr<PluginPdfSink> inner) : _inner(std::move(inner)) {}

    QCoro::Task<> printWithDialog(PdfLayoutCallback layout, QPageLayout format, QString name) override {
        const Ending ending(_ended);
        co_await _inner->printWithDialog(std::move(layout), std::move(format), std::move(name));
    }
    QCoro::Task<> printDirect(PdfLayoutCallback layout, QPageLayout format, QString name, QString printer,
                              std::shared_ptr<DirectPrintJob> job) override {
        return _inner->printDirect(std::move(layout), std::move(format), std::move(name), std::move(printer),
                                   std::move(job));
    }
    QCoro::Task<bool> cancelDirect(QString printer, std::shared_ptr<DirectPrintJob> job) override {
        return _inner->cancelDirect(std::move(printer), std::move(job));
    }
    QCoro::Task<QList<InstalledPrinter>> installedPrinters() override { return _inner->installedPrinters(); }

    /// Dialog prints that have ended so far.
    int ended() const { return *_ended; }

private:
    /// Counts the print as ended when the coroutine's frame goes, on a
    /// return and on a throw alike.
    struct Ending {
        explicit Ending(std::shared_ptr<int> count) : _count(std::move(count)) {}
        ~Ending() { ++*_count; }
        std::shared_ptr<int> _count;
    };
    std::shared_ptr<PluginPdfSink> _inner;
    std::shared_ptr<int> _ended = std::make_shared<int>(0);
};

}  // namespace vyk::test
