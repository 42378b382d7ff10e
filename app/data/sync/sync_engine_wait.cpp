// SyncEngine: new codes after the server refused one, and the sale screens'
// short wait for the server's verdict on a new invoice.
#include <QDate>
#include <QPointer>
#include <QTimer>

#include "data/local/pos_database.h"
#include "data/local/sync_queue_inspection.h"
#include "data/sync/sync_engine.h"
#include "data/sync/sync_hub.h"
#include "data/sync/sync_wake.h"
#include "domain/exception_text.h"
#include "domain/gateway/invoice_gateway.h"
#include "domain/gateway/order_gateway.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {

/// The drain a wait for the server's verdict started itself. Its failure goes
/// to the waiter; once the waiter has gone (answered or timed out) it is
/// logged instead, so it is never lost.
struct DrainForVerdictWait {
    bool ended = false;
    bool busy = false;
    bool waiterGone = false;
    std::exception_ptr failure;
    QPointer<SyncWake> wake;
};

void logDrainForVerdictFailure(const std::exception_ptr& failure) {
    log::warn(log::tag::sync, QStringLiteral("background push failed"), exceptionText(failure));
}

/// Starts a drain unless one is in flight or the engine is stopped (then it
/// answers busy at once); never a second one. `wake` is poked when it ends,
/// after its outcome is recorded.
std::shared_ptr<DrainForVerdictWait> startDrainForVerdictWait(std::shared_ptr<SyncEngine> engine, SyncWake& wake) {
    auto started = std::make_shared<DrainForVerdictWait>();
    started->wake = &wake;
    [](std::shared_ptr<SyncEngine> owner, std::shared_ptr<DrainForVerdictWait> drain) -> QCoro::Task<void> {
        try {
            const SyncPushResult result = co_await owner->pushPending();
            drain->busy = result.busy;
        } catch (...) {
            if (drain->waiterGone) {
                logDrainForVerdictFailure(std::current_exception());
            } else {
                drain->failure = std::current_exception();
            }
        }
        drain->ended = true;
        if (drain->wake) drain->wake->poke();
    }(std::move(engine), started);
    return started;
}

}  // namespace

QCoro::Task<std::optional<QString>> SyncEngine::reseedCodeFromServer(QString locationId, bool isInvoice,
                                                                     PosIdentity identity) {
    std::exception_ptr failure;
    try {
        const std::int64_t token = co_await _deps.posTokenOf();
        const DateTime to = now();
        const QString prefix = _deps.codes.prefix(isInvoice, token);
        const QDate today = to.toQDateTime().date();
        const DateTime from = *DateTime::local(today.year(), today.month(), today.day());
        std::vector<SaleDocument> found;
        // Named filters, not temporaries: see scripts/check-await-temporaries.
        if (isInvoice) {
            const InvoiceSearchFilter everything;
            found = co_await _deps.invoices->searchInvoices(identity, from, to, everything);
        } else {
            const OrderSearchFilter everything;
            found = co_await _deps.orders->searchOrders(identity, from, to, everything);
        }
        std::vector<std::optional<QString>> codes;
        codes.reserve(found.size());
        for (const SaleDocument& document : found) codes.push_back(document.code);
        const std::int64_t highest = serverMaxSeq(codes, prefix);
        if (highest == 0) co_return std::nullopt;
        const std::int64_t next = _deps.database->peekTransactionCode(locationId, prefix);
        if (highest + 1 <= next) co_return std::nullopt;
        co_return _deps.codes.next(isInvoice, locationId, token, highest + 1 - next);
    } catch (...) {
        failure = std::current_exception();
    }
    log::error(QStringLiteral("sync"), QStringLiteral("server code lookup failed"), exceptionText(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<InvoiceCodeAdopted>> SyncEngine::awaitServerInvoiceCode(QString entityId) {
    auto self = shared_from_this();
    auto database = _deps.database;
    SyncHub& hub = SyncHub::of(*database);
    SyncWake wake;
    std::optional<InvoiceCodeAdopted> found;
    bool timedOut = false;
    // Both live in this frame: leaving it, by any way, ends them.
    QObject::connect(&hub, &SyncHub::invoiceCodeAdopted, &wake, [&](const InvoiceCodeAdopted& event) {
        if (found || event.entityId != entityId) return;
        found = event;
        wake.poke();
    });
    QObject::connect(&hub, &SyncHub::drainFinished, &wake, [&wake] { wake.poke(); });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &wake, [&] {
        timedOut = true;
        wake.poke();
    });
    limit.start(_deps.outcomeWait);
    const auto settled = [&] { return found.has_value() || timedOut; };

    while (hub.drainInFlight() && !settled()) co_await wake;
    if (settled()) co_return found;
    const auto started = startDrainForVerdictWait(self, wake);
    while (!started->ended && !settled()) co_await wake;
    // Busy: another drain began first; that one is joined instead.
    if (started->busy) {
        while (hub.drainInFlight() && !settled()) co_await wake;
    }
    started->waiterGone = true;
    if (started->failure) {
        if (!found) std::rethrow_exception(started->failure);
        logDrainForVerdictFailure(started->failure);
    }
    co_return found;
}

QCoro::Task<ServerInvoiceOutcome> SyncEngine::awaitServerInvoiceOutcome(QString entityId) {
    auto self = shared_from_this();
    std::optional<InvoiceCodeAdopted> adopted = co_await awaitServerInvoiceCode(entityId);
    if (adopted) co_return ServerInvoiceOutcome{.adopted = std::move(adopted), .failure = std::nullopt};
    const auto latest = inspection().latestSyncRow(entityId);
    if (latest && latest->syncStatus == SyncStatus::kFailed) {
        co_return ServerInvoiceOutcome{.adopted = std::nullopt,
                                       .failure = latest->lastError.value_or(QStringLiteral("unknown"))};
    }
    co_return ServerInvoiceOutcome{};
}

}  // namespace vyk
