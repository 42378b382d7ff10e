/*
 * Prints PDF bytes through CUPS, cancels such jobs and lists the installed queues. The layout
 * callback runs on the caller's thread to produce the PDF, while the blocking CUPS calls are
 * packed into a function and handed to a worker thread. A direct print and its cancellation meet
 * only in the shared DirectPrintJob, which carries the job id one way and the cancel request the
 * other. The dialog path makes no CUPS call here and passes the finished PDF to the injected
 * dialog.
 */
#include "hardware/printer/cups_pdf_sink.h"

#include <cups/cups.h>

#include <stdexcept>

#include "hardware/printer/async_bounds.h"
#include "hardware/printer/print_errors.h"
#include "l10n/app_localizations.h"

namespace vyk {

namespace {

// Call it right after the failing step, since the next CUPS request on this thread replaces the
// last error text.
std::runtime_error cupsFailure(const char* step) {
    return std::runtime_error(std::string(step) + ": " + cupsLastErrorString());
}

/// Sends one PDF as a job on `printer`; runs on a worker thread, where
/// CUPS_HTTP_DEFAULT is that thread's own connection.
void sendPdfJob(const QByteArray& pdf, const QByteArray& title, const QByteArray& printer, DirectPrintJob& job) {
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), title.constData(), 0, nullptr);
    if (jobId <= 0) throw cupsFailure("cupsCreateJob");
    // The id is stored before the flag is read, and cancelDirect sets the flag before it reads the
    // id. Whichever runs first, at least one side sees the other, so a cancel is not lost;
    // swapping either pair would open a gap.
    job.jobId.store(jobId);
    if (job.cancelRequested.load()) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), jobId, 0);
        throw std::runtime_error("print cancelled");
    }
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), jobId, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE) {
        throw cupsFailure("cupsStartDocument");
    }
    constexpr qsizetype kChunk = 64 * 1024;
    for (qsizetype offset = 0; offset < pdf.size(); offset += kChunk) {
        // Checked before each chunk, so 150000 bytes go out as 65536, 65536 and 18928 with three
        // chances to stop. Leaving the loop still reaches cupsFinishDocument, which ends the open
        // request; cancelDirect can cancel the job itself because its id is already stored.
        if (job.cancelRequested.load()) break;
        const qsizetype length = std::min(kChunk, pdf.size() - offset);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + offset, static_cast<size_t>(length)) !=
            HTTP_STATUS_CONTINUE) {
            throw cupsFailure("cupsWriteRequestData");
        }
    }
    // Statuses up to this one are the successful IPP answers, some of them with ignored or
    // conflicting attributes.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) > IPP_STATUS_OK_CONFLICTING) {
        throw cupsFailure("cupsFinishDocument");
    }
}

}  // namespace

QCoro::Task<> CupsPdfSink::printWithDialog(PdfLayoutCallback layout, QPageLayout format, QString documentName) {
    if (!_dialog) {
        throw PrintError(pickText(QStringLiteral("Bản này không có hộp thoại in."),
                                  QStringLiteral("This build has no print dialog."),
                                  QStringLiteral("Cette version n'a pas de boîte de dialogue d'impression.")));
    }
    co_await _dialog(layout(format), documentName);
}

QCoro::Task<> CupsPdfSink::printDirect(PdfLayoutCallback layout, QPageLayout format, QString documentName,
                                       QString printer, std::shared_ptr<DirectPrintJob> job) {
    const QByteArray pdf = layout(format);  // built here, on the UI thread
    // Named, not a temporary in the co_await: g++ 12 may destroy a lambda
    // temporary there twice, releasing what it captured too early.
    std::function<void()> work = [pdf, title = documentName.toUtf8(), queue = printer.toUtf8(), job] {
        sendPdfJob(pdf, title, queue, *job);
    };
    co_await runOnWorkerThread(std::move(work));
}

QCoro::Task<bool> CupsPdfSink::cancelDirect(QString printer, std::shared_ptr<DirectPrintJob> job) {
    job->cancelRequested.store(true);
    // Shared with the worker because the wait below can end first, and a late answer must still
    // have somewhere to be written.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    std::function<void()> work = [queue = printer.toUtf8(), job, cancelled] {
        const int jobId = job->jobId.load();
        // Not created yet: the worker cancels it as soon as it exists.
        if (jobId <= 0) {
            cancelled->store(true);
            return;
        }
        cancelled->store(cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.constData(), jobId, 0) == IPP_STATUS_OK);
    };
    QCoro::Task<> cancelling = runOnWorkerThread(std::move(work));
    const bool answered = co_await finishesWithin(std::move(cancelling), std::chrono::seconds(5));
    // An answer that misses the five seconds counts as not cancelled, though the request stays set
    // in the job.
    co_return answered && cancelled->load();
}

QCoro::Task<QList<InstalledPrinter>> CupsPdfSink::installedPrinters() {
    auto names = std::make_shared<QStringList>();
    std::function<void()> work = [names] {
        cups_dest_t* dests = nullptr;
        const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
        // A count of 0 can mean no printers or a failed request, and only the last error tells
        // them apart.
        if (count < 0 || (count == 0 && cupsLastError() > IPP_STATUS_OK_CONFLICTING)) {
            cupsFreeDests(count, dests);
            throw cupsFailure("cupsGetDests2");
        }
        for (int i = 0; i < count; ++i) {
            // Skips saved instances such as "office/draft", which would list the queue "office"
            // twice.
            if (!dests[i].instance) *names << QString::fromUtf8(dests[i].name);
        }
        cupsFreeDests(count, dests);
    };
    co_await runOnWorkerThread(std::move(work));
    QList<InstalledPrinter> printers;
    for (const QString& name : *names) printers.append({name, name});
    co_return printers;
}

}  // namespace vyk
