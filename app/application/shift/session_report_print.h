#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/decimal.h"
#include "domain/shift/session_summary.h"
#include "domain/shift/work_session.h"

namespace vyk {

class GuardHost;
class ProviderContainer;

/// Prints the end-of-shift report: the thermal slip on the receipt printer,
/// or the PDF report on A4/A5 paper. The outcome is a snack bar on `host`
/// (while shown) and a log line on failure; nothing is thrown.
QCoro::Task<void> printSessionReport(ProviderContainer& container, GuardHost& host, WorkSession shift,
                                     SessionSummary summary, Decimal countedCash, QString employeeName);

}  // namespace vyk
