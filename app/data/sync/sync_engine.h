#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include "data/local/sync_queue.h"
#include "data/sync/sync_events.h"
#include "data/sync/sync_push_result.h"
#include "domain/date_time.h"
#include "domain/gateway/pos_identity.h"
#include "domain/gateway/save_result.h"
#include "domain/json_fwd.h"

class QTimer;

namespace vyk {

class CustomerUploader;
class InvoiceGateway;
class OrderGateway;
class PosSessionGateway;
class SettleBatch;
class SyncHub;
class SyncQueueInspection;
class UtilGateway;
struct SaleDocument;

namespace db {
class PosDatabase;
struct SyncQueueData;
}  // namespace db

/// The upload queue's policy: every document that must reach the server is
/// queued in the same transaction as its local write, and drains push the due
/// rows through the gateways in a safe order, with back-off, adoption of the
/// server's ids and codes, and events for the screens.
///
/// Owned through a shared pointer: a running drain keeps the engine (and the
/// database) alive, so a drain that outlives its provider finishes on live
/// objects. The single-flight guard and the event channels belong to the
/// database (SyncHub), shared by every engine built on it.
class SyncEngine : public std::enable_shared_from_this<SyncEngine> {
public:
    /// The terminal's document codes (the application's code generator).
    struct DocumentCodes {
        /// Today's code head for an invoice or an order ("BL.250131.7.").
        std::function<QString(bool invoice, std::int64_t posToken)> prefix;
        /// The next code, the counter moved on by `skip` first; stores the counter.
        std::function<QString(bool invoice, const QString& locationId, std::int64_t posToken, std::int64_t skip)> next;
    };

    struct Dependencies {
        std::shared_ptr<db::PosDatabase> database;
        std::shared_ptr<OrderGateway> orders;
        std::shared_ptr<InvoiceGateway> invoices;
        std::shared_ptr<UtilGateway> util;
        std::shared_ptr<PosSessionGateway> sessions;
        std::shared_ptr<CustomerUploader> customers;  ///< may be null
        std::function<PosIdentity()> identityOf;
        std::function<QString()> userNameOf;
        /// A store's name, or none.
        std::function<QCoro::Task<std::optional<QString>>(QString locationId)> locationNameOf;
        std::function<QCoro::Task<std::int64_t>()> posTokenOf;
        DocumentCodes codes;
        std::chrono::milliseconds interval{10000};
        /// How long quiesce waits for a drain, and a sale screen for its verdict.
        std::chrono::milliseconds quiesceLimit{5000};
        std::chrono::milliseconds outcomeWait{6000};
        std::function<QString()> genId;
        std::function<DateTime()> clock;
        /// A uniform random number in [-1, 1).
        std::function<double()> spread;
    };

    /// Longest reason stored on a row or sent with an event.
    static constexpr qsizetype kReasonLimit = 500;

    static std::shared_ptr<SyncEngine> create(Dependencies dependencies);
    ~SyncEngine();
    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    void start();
    void stop();
    bool isStopped() const { return _stopped; }
    /// Stops, then waits at most 5 s for a drain of the database in flight.
    QCoro::Task<void> quiesce();

    // ---- enqueue: one transaction with the caller's local write, then a drain ----
    // The owner is checked first: without a signed-in account and user the
    // enqueue fails with SyncOwnerMissing and nothing is written.

    /// `localWrite` may change the document (its id too); it is read after.
    void enqueueInvoice(SaleDocument& document, const std::function<void()>& localWrite);
    void enqueueOrder(SaleDocument& document, const std::function<void()>& localWrite);
    /// enqueueOrder for a local write that stores the document's JSON text
    /// and returns it: that text is queued as it is, not encoded again.
    void enqueueEncodedOrder(const SaleDocument& document, const std::function<QString()>& localWrite);
    void enqueueOrderCancel(SaleDocument& document, const std::function<void()>& localWrite);
    void enqueueInvoiceDelete(SaleDocument& document, const std::function<void()>& localWrite);
    void enqueueSessionOpen(const QString& sessionId, const QString& openingCash,
                            const std::function<void()>& localWrite);
    void enqueueSessionClose(const QString& sessionId, const QString& countedCash,
                             const std::function<void()>& localWrite);

    // ---- rows queued by another connection to the same file ----
    /// Who would own a row queued now (check `isComplete`).
    SyncOwner queueOwner() const { return currentOwner(); }
    /// Before another connection queues: the held settles go first, as an
    /// enqueue here does.
    void settleBeforeQueuedElsewhere() { commitSettlesQuietly(); }
    /// After another connection queued rows: a drain, as an enqueue here starts.
    void queuedElsewhere() { kickForQueuedRows(); }

    /// One single-flight drain; busy when stopped or another drain of the
    /// database runs.
    QCoro::Task<SyncPushResult> pushPending(bool drainAll = false, bool retryFailed = false);

    /// The event channels of the engine's database.
    SyncHub& events() const;

    /// Waits at most 6 s for the server's id of the invoice, joining the drain
    /// in flight or starting one (never a second one). A drain it started that
    /// fails before the answer passes its error on.
    QCoro::Task<std::optional<InvoiceCodeAdopted>> awaitServerInvoiceCode(QString entityId);
    QCoro::Task<ServerInvoiceOutcome> awaitServerInvoiceOutcome(QString entityId);

    /// The largest number after `prefix` among the codes that start with it
    /// and whose rest reads as a whole number; 0 when none.
    static std::int64_t serverMaxSeq(const std::vector<std::optional<QString>>& codes, const QString& prefix);
    /// A stored or announced reason: secrets removed, at most 500 characters.
    static QString cleanReason(const QString& reason);

private:
    struct Pass;

    explicit SyncEngine(Dependencies dependencies);

    SyncOwner currentOwner() const;
    /// `keysOf` gives what the payload names (read from the payload without).
    void enqueue(const QString& syncType, const std::function<QString()>& entityOf,
                 const std::function<QString()>& payloadOf, const std::function<void()>& localWrite,
                 const std::function<QueuePayloadKeys()>& keysOf = {});
    /// enqueue of a sale document's codec text and keys.
    void enqueueDocument(const QString& syncType, const std::function<QString()>& entityOf, SaleDocument& document,
                         const std::function<void()>& localWrite);
    void kick();
    /// A kick for rows just queued. When a drain is already running (it may
    /// have read its rows before these were committed), another one follows
    /// right after it ends instead of leaving the rows to the next tick.
    void kickForQueuedRows();
    void drainAfterTheRunningOne();
    QCoro::Task<SyncPushResult> drain(bool drainAll, bool retryFailed);
    QCoro::Task<SyncPushResult> drainPass(bool drainAll);
    QCoro::Task<void> pushCustomers();

    // One row of a pass; each returns whether the pass goes on.
    QCoro::Task<bool> pushRow(Pass& pass, const db::SyncQueueData& row);
    QCoro::Task<void> pushSession(Pass& pass, const db::SyncQueueData& row);
    QCoro::Task<void> pushOrderCancel(Pass& pass, const db::SyncQueueData& row);
    QCoro::Task<void> pushInvoiceDelete(Pass& pass, const db::SyncQueueData& row);
    QCoro::Task<void> pushDocument(Pass& pass, const db::SyncQueueData& row);
    QCoro::Task<std::optional<QString>> remoteIdForDelete(const db::SyncQueueData& row, const SaleDocument& document);
    bool handleRowError(Pass& pass, const db::SyncQueueData& row, std::exception_ptr error,
                        const std::optional<QString>& rejection, const std::optional<QString>& rejectionReason);
    bool heldForSessionOrder(Pass& pass, const db::SyncQueueData& row);
    bool waitsForSourceOrder(Pass& pass, const db::SyncQueueData& row);

    void fail(const db::SyncQueueData& row, const QString& reason, bool retriable);
    PosIdentity identityFor(const db::SyncQueueData& row) const;
    void noteConnectivity(bool reachable);
    QCoro::Task<std::optional<QString>> noSaleRightReason(const db::SyncQueueData& row, const QString& text,
                                                          bool newInvoice);
    QCoro::Task<std::optional<QString>> reseedCodeFromServer(QString locationId, bool isInvoice, PosIdentity identity);
    void rememberServerOrderCode(Pass& pass, const std::optional<QString>& localCode,
                                 const std::optional<QString>& serverCode);
    /// An accepted invoice's settle joins the batch, committed when it is
    /// full or after a short while at the latest.
    void holdSettle(const db::SyncQueueData& row, const QString& remoteId, const std::optional<QString>& remoteCode,
                    Json&& queuedParse);
    /// Commits the held settles; throws when that fails.
    void commitSettles();
    /// The same from outside a drain's flow: a failure is logged.
    void commitSettlesQuietly();
    DateTime now() const;
    /// The queue's operations, made once: each construction checks its indexes.
    SyncQueue& queue();
    SyncQueueInspection& inspection();

    Dependencies _deps;
    std::unique_ptr<SyncQueue> _queue;
    std::unique_ptr<SyncQueueInspection> _inspection;
    std::unique_ptr<SettleBatch> _settles;
    QPointer<QTimer> _settleTimer;
    QPointer<QTimer> _timer;
    /// Set while a drain waits to follow the running one.
    QMetaObject::Connection _followUp;
    bool _stopped = false;
    bool _firstDrainDone = false;
    std::optional<bool> _reachable;
};

}  // namespace vyk
