#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>

#include "application/sale/print_report.h"

namespace vyk {

class SettlingSaleIds;
struct SaleDocument;

/// Runs `body` only when no settlement of `documentId` is running: the id is
/// held in `ids` while the body runs and released when it ends, also when it
/// throws (the error is passed on). A call for an id already held completes
/// at once without running its body.
QCoro::Task<void> runSettlementOnce(SettlingSaleIds& ids, QString documentId, std::function<QCoro::Task<void>()> body);

/// The document is being settled.
bool isSettling(const SettlingSaleIds& ids, const SaleDocument& document);

/// Runs a print job; a job that throws becomes a failed report
/// "Print error: <error>" in the current language (logged as a warning).
QCoro::Task<PrintReport> runPrintJob(std::function<QCoro::Task<PrintReport>()> job);

/// "Print error: <error>" in the current language.
QString printErrorText(const QString& error);

}  // namespace vyk
