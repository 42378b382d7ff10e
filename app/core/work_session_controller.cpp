/*
 * Opens and closes shifts by handing the local write to the upload queue as a callback, so that
 * the queue entry and the stored shift belong to one step. The query methods pass the shift's id
 * and opening time on to the order repository. stampWorkSession stands apart from the controller
 * and ties a sale document to a shift and cashier.
 */
#include "core/work_session_controller.h"

#include "core/app_log.h"
#include "core/sale_uploads.h"
#include "domain/ids.h"
#include "domain/repository/order_repository.h"
#include "domain/repository/work_session_repository.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

/// Rolls back a close that found no open shift.
struct NothingClosed {};

}  // namespace

WorkSessionController::WorkSessionController(Readers readers) : _readers(std::move(readers)) {}

// Without a session the lookup runs with an empty store id; open does the same, so both ask for
// the same shift.
std::optional<WorkSession> WorkSessionController::current() {
    const auto session = _readers.session();
    return _readers.shifts()->current(session ? session->locationId : QString());
}

WorkSession WorkSessionController::open(const Decimal& openingCash) {
    const auto session = _readers.session();
    auto shifts = _readers.shifts();
    const QString locationId = session ? session->locationId : QString();
    // The table allows two open shifts per store; the counter never makes them.
    if (auto open = shifts->current(locationId)) return *open;
    // The id is made before queuing, so the queue entry and the local row carry the same one.
    WorkSession shift{genNextId(session ? session->accountNo : QString()), locationId,
                      session ? session->username : QString(), _readers.clock(), openingCash};
    WorkSession stored;
    // The callback writes to a local by reference, so it must run before enqueueSessionOpen
    // returns. The shift answered is the one the repository gives back, not the one built above.
    _readers.uploads()->enqueueSessionOpen(shift.id, openingCash.toString(), [&] { stored = shifts->open(shift); });
    AppLog::info(QStringLiteral("sale"),
                 QStringLiteral("session open id=") + stored.id + QStringLiteral(" cash=") + openingCash.toString());
    return stored;
}

bool WorkSessionController::close(const WorkSession& shift, const Decimal& countedCash) {
    auto shifts = _readers.shifts();
    try {
        _readers.uploads()->enqueueSessionClose(shift.id, countedCash.toString(), [&] {
            // Zero means that no open shift was changed. Throwing is how the callback reports
            // this, so enqueueSessionClose must let the exception through. Only NothingClosed
            // becomes false; other failures reach the caller.
            if (shifts->close(shift.id, countedCash, std::nullopt) == 0) throw NothingClosed{};
        });
    } catch (const NothingClosed&) {
        AppLog::warn(QStringLiteral("sale"),
                     QStringLiteral("session close of a shift that is not open id=") + shift.id);
        return false;
    }
    AppLog::info(QStringLiteral("sale"),
                 QStringLiteral("session close id=") + shift.id + QStringLiteral(" counted=") + countedCash.toString());
    return true;
}

std::vector<SaleDocument> WorkSessionController::ordersOf(const WorkSession& shift) {
    return _readers.orders()->paidOrdersOfSession(shift.id, shift.openedAt);
}

std::vector<SaleDocument> WorkSessionController::depositOrdersOf(const WorkSession& shift) {
    return _readers.orders()->depositOrdersOfSession(shift.id, shift.openedAt);
}

// The opening cash comes from the shift passed in and is not read again, so the caller must hand
// over the stored shift.
SessionSummary WorkSessionController::summary(const WorkSession& shift) {
    return _readers.orders()->sessionSummary(shift.id, shift.openedAt, shift.openingCash);
}

SessionFiguresPage WorkSessionController::figuresPage(const WorkSession& shift, std::int64_t afterKey, int limit) {
    return _readers.orders()->sessionFiguresPage(shift.id, shift.openedAt, afterKey, limit);
}

// Fills gaps only. "0" counts as filled: a document stamped without a shift keeps "0" when stamped
// again with a real shift id. A name of blanks counts as missing, and the cashier's name is stored
// trimmed.
void stampWorkSession(SaleDocument& document, const std::optional<QString>& cashierName,
                      const std::optional<QString>& shiftId) {
    if (document.sessionId.isEmpty()) {
        document.sessionId = shiftId && !shiftId->isEmpty() ? *shiftId : QStringLiteral("0");
    }
    const QString name = cashierName.value_or(QString()).trimmed();
    if (document.invoiceFullName.value_or(QString()).trimmed().isEmpty() && !name.isEmpty()) {
        document.invoiceFullName = name;
    }
}

}  // namespace vyk
