/*
 * Keeps a document from being settled twice at once and turns a throwing print job into a report.
 * Both wrappers catch what their coroutine throws, but the settlement passes the error on after
 * releasing the id, while the print job ends normally with a failed report.
 */
#include "application/sale/settlement_guard.h"

#include <exception>

#include "core/settling_sale_ids.h"
#include "domain/exception_text.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"

namespace vyk {

// The id is taken by value to survive the body's waits; `ids` is a reference and must outlive the
// task.
QCoro::Task<void> runSettlementOnce(SettlingSaleIds& ids, QString documentId,
                                    std::function<QCoro::Task<void>()> body) {
    // Checked and taken with no await in between: the set is the only lock.
    if (ids.contains(documentId)) co_return;
    ids.add(documentId);
    std::exception_ptr failure;
    try {
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs on success and failure alike; an id left behind would make each later settlement of
    // that document return without running.
    ids.remove(documentId);
    if (failure) std::rethrow_exception(failure);
}

bool isSettling(const SettlingSaleIds& ids, const SaleDocument& document) { return ids.contains(document.id); }

QString printErrorText(const QString& error) {
    return pickText(QStringLiteral("Lỗi in: %1"), QStringLiteral("Print error: %1"),
                    QStringLiteral("Erreur d’impression: %1"))
        .arg(error);
}

QCoro::Task<PrintReport> runPrintJob(std::function<QCoro::Task<PrintReport>()> job) {
    std::exception_ptr thrown;
    QString logged;
    try {
        co_return co_await job();
    } catch (const std::exception& error) {
        thrown = std::current_exception();
        logged = describeError(error);
    } catch (...) {
        thrown = std::current_exception();
        logged = exceptionText(thrown);
    }
    log::warn(log::tag::print, QStringLiteral("print job failed"), logged);
    // The cashier reads the failure itself, not the exception's class.
    PrintReport failed;
    failed.outcome = PrintOutcome::failed;
    // The log gets the described error, the report the plain text.
    failed.message = printErrorText(exceptionText(thrown));
    co_return failed;
}

}  // namespace vyk
