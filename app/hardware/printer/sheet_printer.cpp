/*
 * Sends a PDF either to a named spooler printer or to the print dialog, through a sink that can be
 * replaced at run time. A direct print first passes the installed and online checks and then runs
 * against a time limit; past it, the job is cancelled and an error thrown. The sink and the limit
 * are shared by the whole process, the first behind a mutex and the second as an atomic.
 */
#include "hardware/printer/sheet_printer.h"

#include <mutex>

#include "core/app_log.h"
#include "core/log_record.h"
#include "hardware/printer/async_bounds.h"
#include "hardware/printer/cups_pdf_sink.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/print_errors.h"
#include "hardware/printer/raw_printer.h"
#include "l10n/app_localizations.h"
#include "domain/log.h"

namespace vyk {

namespace {


// Guards the pointer returned by currentSink(); hold it for each access.
std::mutex sinkMutex;
std::shared_ptr<PluginPdfSink>& currentSink() {
    static std::shared_ptr<PluginPdfSink> sink = std::make_shared<CupsPdfSink>();
    return sink;
}
std::atomic<long long> directTimeoutMs{std::chrono::milliseconds(SheetPrinter::kDirectPrintTimeout).count()};

// For comparing only: " Office A5 " and "office a5" count as the same printer.
QString normalisedName(const QString& name) {
    return name.trimmed().toLower();
}

/// Fails when the list can be read, is not empty and lacks the printer.
QCoro::Task<> ensureInstalled(std::shared_ptr<PluginPdfSink> sink, QString printer) {
    QList<InstalledPrinter> installed;
    try {
        installed = co_await sink->installedPrinters();
    } catch (const std::exception& error) {
        // Not being able to read the list is no proof that the printer is missing, so it is logged
        // and the print goes ahead; an empty list is treated the same way.
        AppLog::warn(log::tag::print, QStringLiteral("list installed printers failed"), describeError(error));
        co_return;
    }
    if (installed.isEmpty()) co_return;
    const QString wanted = normalisedName(printer);
    for (const InstalledPrinter& entry : installed) {
        if (normalisedName(entry.name) == wanted) co_return;
    }
    throw PrinterNotInstalledError(printer);
}

}  // namespace

// A print already running holds its own shared pointer and finishes on the sink it started with.
void SheetPrinter::setSink(std::shared_ptr<PluginPdfSink> sink) {
    std::lock_guard lock(sinkMutex);
    currentSink() = sink ? std::move(sink) : std::make_shared<CupsPdfSink>();
}

std::shared_ptr<PluginPdfSink> SheetPrinter::sink() {
    std::lock_guard lock(sinkMutex);
    return currentSink();
}

void SheetPrinter::setDirectPrintTimeout(std::chrono::milliseconds timeout) {
    // Read when a direct print starts its wait, so a change does not affect waits already begun.
    directTimeoutMs.store(timeout.count());
}

// The target is read before the first suspension and not again, but the localizations are used
// after it, so a caller who passes them must keep them alive until the task ends.
QCoro::Task<> SheetPrinter::printPdf(const PrinterTarget& target, PdfLayoutCallback layout, QPageLayout format,
                                     QString documentName, const AppLocalizations* l) {
    const AppLocalizations& texts = l ? *l : appL10n();
    // Taken once, so that the cancel below reaches the same sink that received the job.
    std::shared_ptr<PluginPdfSink> pdfSink = sink();
    // A name of blanks alone becomes empty and leads to the dialog, like a target without a
    // spooler.
    const QString printer = target.spooler ? target.windowsPrinterName.trimmed() : QString();
    if (printer.isEmpty()) {
        co_await pdfSink->printWithDialog(std::move(layout), format, documentName);
        co_return;
    }

    co_await ensureInstalled(pdfSink, printer);
    if (co_await RawPrinter::isOffline(printer)) throw PrinterNoResponseError(printer, texts);

    // Shared with the sink, because the handle is needed again after the wait has given up.
    auto job = std::make_shared<DirectPrintJob>();
    const bool finished =
        co_await finishesWithin(pdfSink->printDirect(std::move(layout), format, documentName, printer, job),
                                std::chrono::milliseconds(directTimeoutMs.load()));
    if (finished) co_return;

    // Past the limit: take the job back so it cannot come out later and be
    // printed a second time by a cashier who thinks it failed.
    const bool cancelled = co_await pdfSink->cancelDirect(printer, job);
    AppLog::warn(log::tag::print, QStringLiteral("direct pdf print timed out on ") + printer,
                 cancelled ? QStringLiteral("job cancelled") : QStringLiteral("job could not be cancelled"));
    // The two errors differ in what they tell the cashier: after a failed cancel the document may
    // still come out, so printing again could give two copies.
    if (cancelled) throw PrinterNoResponseError(printer, texts);
    throw PrinterNoResponseError::mayStillPrint(printer, texts);
}

}  // namespace vyk
