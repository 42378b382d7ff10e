/*
 * Puts local writes and their upload rows into the database together, and starts the drains that
 * push those rows. The enqueue methods all end in enqueue(), which commits and then kicks
 * pushPending(). The database's hub lets one drain run at a time, so a kick that finds it busy
 * hooks a follow-up to the end of the running one. Settles of accepted invoices are held for a
 * short while and committed when the batch is full, when a timer fires, before a new enqueue or on
 * destruction.
 */
#include "data/sync/sync_engine.h"
#include "domain/exception_text.h"

#include <utility>

#include <QTimer>

#include "data/local/customer_upload_store.h"
#include "data/local/pos_database.h"
#include "data/local/queue_payload.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/order_json_dto.h"
#include "data/sync/customer_uploader.h"
#include "data/sync/settle_batch.h"
#include "data/sync/sync_backoff.h"
#include "data/sync/sync_hub.h"
#include "data/sync/sync_wake.h"
#include "domain/ids.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/log_secrets.h"
#include "domain/redaction.h"
#include "domain/sale/sale_document.h"

namespace vyk {

namespace {


/// The longest a held settle waits for its batch's commit.
constexpr std::chrono::milliseconds kSettleDelay{100};

}  // namespace

// The engine must be owned by a shared_ptr from the start: its coroutines call shared_from_this()
// and its timers weak_from_this().
std::shared_ptr<SyncEngine> SyncEngine::create(Dependencies dependencies) {
    return std::shared_ptr<SyncEngine>(new SyncEngine(std::move(dependencies)));
}

SyncEngine::SyncEngine(Dependencies dependencies) : _deps(std::move(dependencies)) {
    if (!_deps.clock) _deps.clock = [] { return DateTime::now(); };
    if (!_deps.genId) _deps.genId = [] { return genNextId(QString()); };
    if (!_deps.userNameOf) _deps.userNameOf = [] { return QString(); };
    if (!_deps.identityOf) _deps.identityOf = [] { return PosIdentity{}; };
}

SyncEngine::~SyncEngine() {
    QObject::disconnect(std::exchange(_followUp, {}));
    delete _timer.data();
    delete _settleTimer.data();
    // stop() leaves held settles alone, so the last ones are written here, while the database and
    // queue members still exist. The quiet form is needed because an exception leaving a
    // destructor ends the program.
    commitSettlesQuietly();
}

SyncHub& SyncEngine::events() const {
    return SyncHub::of(*_deps.database);
}

DateTime SyncEngine::now() const {
    return _deps.clock();
}

SyncQueue& SyncEngine::queue() {
    if (!_queue) _queue = std::make_unique<SyncQueue>(*_deps.database, _deps.clock);
    return *_queue;
}

SyncQueueInspection& SyncEngine::inspection() {
    if (!_inspection) _inspection = std::make_unique<SyncQueueInspection>(*_deps.database);
    return *_inspection;
}

// ---- lifecycle ----

void SyncEngine::start() {
    // Cleared even when the timer already exists. A second start() keeps the running timer and its
    // phase.
    _stopped = false;
    if (_timer) return;
    auto* timer = new QTimer();
    timer->setInterval(_deps.interval);
    // A weak pointer, so the timer does not keep the engine alive.
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    QObject::connect(timer, &QTimer::timeout, timer, [weak] {
        if (auto engine = weak.lock()) engine->kick();
    });
    timer->start();
    _timer = timer;
}

void SyncEngine::stop() {
    _stopped = true;
    QObject::disconnect(std::exchange(_followUp, {}));
    delete _timer.data();
    _timer.clear();
}

QCoro::Task<void> SyncEngine::quiesce() {
    auto self = shared_from_this();
    // Stopping first makes pushPending() refuse new drains of this engine, so the wait below is
    // only for one already in flight. The hub belongs to the database, so that drain may be
    // another engine's.
    stop();
    SyncHub& hub = events();
    if (!hub.drainInFlight()) co_return;
    // Receiver of both the signal and the time limit, so both connections end with this frame,
    // whose locals their lambdas use by reference.
    SyncWake wake;
    bool timedOut = false;
    QObject::connect(&hub, &SyncHub::drainFinished, &wake, [&wake] { wake.poke(); });
    QTimer::singleShot(_deps.quiesceLimit, &wake, [&] {
        timedOut = true;
        wake.poke();
    });
    while (hub.drainInFlight() && !timedOut) co_await wake;
    if (timedOut) log::warn(log::tag::sync, QStringLiteral("quiesce timed out, push may be cut short"));
}

// ---- enqueue ----

SyncOwner SyncEngine::currentOwner() const {
    const PosIdentity identity = _deps.identityOf();
    return SyncOwner{identity.accountId, _deps.userNameOf(), identity.locationId};
}

void SyncEngine::enqueue(const QString& syncType, const std::function<QString()>& entityOf,
                         const std::function<QString()>& payloadOf, const std::function<void()>& localWrite,
                         const std::function<QueuePayloadKeys()>& keysOf) {
    const SyncOwner owner = currentOwner();
    // The queue refuses rows nobody owns; refusing before the local write
    // keeps a document from being stored without its queue row.
    if (!owner.isComplete()) throw SyncOwnerMissing();
    // Held settles first: the new row must meet its document's earlier row
    // as sent, not as still waiting.
    commitSettlesQuietly();
    db::PosDatabase& database = *_deps.database;
    // The document and its queue row are written together or not at all. localWrite runs first
    // because the callbacks after it read what it may have changed, such as an id given during the
    // write.
    database.transaction([&] {
        if (localWrite) localWrite();
        const QString entity = entityOf();
        const QString payload = payloadOf();
        queue().enqueueSync(syncType, entity, payload, owner, keysOf ? keysOf() : QueuePayloadKeys{});
    });
    // Only after the transaction, so that the drain finds the new row committed.
    kickForQueuedRows();
}

void SyncEngine::enqueueDocument(const QString& syncType, const std::function<QString()>& entityOf,
                                 SaleDocument& document, const std::function<void()>& localWrite) {
    enqueue(
        syncType, entityOf, [&] { return OrderJsonDto::encodeToString(document); }, localWrite,
        [&] { return QueuePayloadKeys::of(document); });
}

// The id is read inside the transaction, after localWrite, so an id the write gives the document
// is the one queued.
void SyncEngine::enqueueInvoice(SaleDocument& document, const std::function<void()>& localWrite) {
    enqueueDocument(SyncType::kInvoice, [&] { return document.id; }, document, localWrite);
}

// localWrite returns the text it encoded, and the same text becomes the queue payload without a
// second encoding. This relies on enqueue() calling the write before payloadOf. localWrite must
// not be empty here, since the wrapping lambda hides that from the check in enqueue().
void SyncEngine::enqueueEncodedOrder(const SaleDocument& document, const std::function<QString()>& localWrite) {
    QString payload;
    enqueue(
        SyncType::kOrder, [&] { return document.id; }, [&] { return payload; }, [&] { payload = localWrite(); },
        [&] { return QueuePayloadKeys::of(document); });
}

// The kinds below are queued under the id the document had before the write.

void SyncEngine::enqueueOrder(SaleDocument& document, const std::function<void()>& localWrite) {
    const QString id = document.id;
    enqueueDocument(SyncType::kOrder, [id] { return id; }, document, localWrite);
}

void SyncEngine::enqueueOrderCancel(SaleDocument& document, const std::function<void()>& localWrite) {
    const QString id = document.id;
    enqueueDocument(SyncType::kOrderCancel, [id] { return id; }, document, localWrite);
}

void SyncEngine::enqueueInvoiceDelete(SaleDocument& document, const std::function<void()>& localWrite) {
    const QString id = document.id;
    enqueueDocument(SyncType::kInvoiceDelete, [id] { return id; }, document, localWrite);
}

namespace {

QString amountOnlyPayload(const QString& amount) {
    Json object = Json::object();
    object["amount"] = json::fromQString(amount);
    return QueuePayload::encode(object);
}

}  // namespace

void SyncEngine::enqueueSessionOpen(const QString& sessionId, const QString& openingCash,
                                    const std::function<void()>& localWrite) {
    enqueue(
        SyncType::kSessionOpen, [sessionId] { return sessionId; }, [openingCash] { return amountOnlyPayload(openingCash); },
        localWrite);
}

void SyncEngine::enqueueSessionClose(const QString& sessionId, const QString& countedCash,
                                     const std::function<void()>& localWrite) {
    enqueue(
        SyncType::kSessionClose, [sessionId] { return sessionId; },
        [countedCash] { return amountOnlyPayload(countedCash); }, localWrite);
}

// ---- drains ----

void SyncEngine::kick() {
    // The engine is passed as a parameter, not captured: parameters live in the coroutine's frame,
    // while the lambda itself is gone at the end of this statement. It also keeps the engine alive
    // until the push ends. Nobody awaits the task, so errors are logged inside it.
    [](std::shared_ptr<SyncEngine> engine) -> QCoro::Task<void> {
        try {
            co_await engine->pushPending();
        } catch (...) {
            log::warn(log::tag::sync, QStringLiteral("background push failed"), exceptionText(std::current_exception()));
        }
    }(shared_from_this());
}

void SyncEngine::kickForQueuedRows() {
    [](std::shared_ptr<SyncEngine> engine) -> QCoro::Task<void> {
        try {
            const SyncPushResult result = co_await engine->pushPending();
            // The running drain may already have passed the place where the new row would be read,
            // so a busy answer asks for one more drain. The plain kick() of the timer needs none,
            // as the next tick comes anyway.
            if (result.busy) engine->drainAfterTheRunningOne();
        } catch (...) {
            log::warn(log::tag::sync, QStringLiteral("background push failed"), exceptionText(std::current_exception()));
        }
    }(shared_from_this());
}

void SyncEngine::drainAfterTheRunningOne() {
    SyncHub& hub = events();
    // A stopped engine also answers busy, hence the first check. One follow-up is enough for any
    // number of rows queued during the same drain.
    if (_stopped || _followUp || !hub.drainInFlight()) return;
    std::weak_ptr<SyncEngine> weak = weak_from_this();
    // Started from the ending drain's signal, so the next one is in flight
    // before anyone waiting on "a drain in flight" looks again. Only rows
    // queued meanwhile bring it: a failed row keeps its back-off, since a
    // drain pushes due rows only.
    _followUp = QObject::connect(&hub, &SyncHub::drainFinished, &hub, [weak] {
        auto engine = weak.lock();
        if (!engine) return;
        // Makes the connection fire once, and empties `_followUp` before the kick so that a later
        // busy answer can set up a new one.
        QObject::disconnect(std::exchange(engine->_followUp, {}));
        if (!engine->_stopped) engine->kick();
    });
}

QCoro::Task<SyncPushResult> SyncEngine::pushPending(bool drainAll, bool retryFailed) {
    // Held in the frame across every suspension, so neither the engine nor the database goes away
    // if the last outside owner lets go meanwhile.
    auto self = shared_from_this();
    auto database = _deps.database;  // the hub lives in it
    if (_stopped) co_return SyncPushResult::busyResult();
    SyncHub& hub = SyncHub::of(*database);
    const std::uint64_t token = hub.beginDrain();
    // A zero token means a drain is already in flight on this database.
    if (token == 0) co_return SyncPushResult::busyResult();
    std::exception_ptr failure;
    SyncPushResult result;
    try {
        result = co_await drain(drainAll, retryFailed);
    } catch (...) {
        // Kept until the drain has been ended: leaving early would hold the hub's token, and later
        // pushes would be answered busy.
        failure = std::current_exception();
    }
    hub.endDrain(token);
    if (failure) std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<SyncPushResult> SyncEngine::drain(bool drainAll, bool retryFailed) {
    db::PosDatabase& database = *_deps.database;
    SyncQueue& queue = this->queue();
    // These clean-ups of rows left from earlier run once per engine, ahead of its first push.
    if (!_firstDrainDone) {
        _firstDrainDone = true;
        queue.dropSupersededRows();
        queue.requeueAuthParked();
        queue.requeuePermissionParked();
        queue.resumeTransientParked(now());
    }
    if (retryFailed) {
        queue.requeueFailed();
        db::CustomerUploadStore(database).resetCustomerSyncErrors();
    }
    // Customers go before the queue. Their errors are logged in pushCustomers(), so they do not
    // hold back the queued rows.
    co_await pushCustomers();
    SyncPushResult result = co_await drainPass(drainAll);
    // Only a full drain that also retries failed rows goes on to further passes.
    if (!(retryFailed && drainAll)) co_return result;

    SyncPushResult latest = result;
    // At most four extra passes, five in all, so rows that are requeued again and again cannot
    // keep the drain going for ever.
    for (int extra = 0; extra < 4; ++extra) {
        if (_stopped || latest.authRequired || latest.offline || latest.idle) break;
        // A pass that neither pushed nor requeued anything made no progress, so another would not
        // either.
        if (latest.pushed + latest.requeued <= 0) break;
        const SyncPushResult next = co_await drainPass(drainAll);
        if (next.idle) break;
        // Pushed and failed add up, while requeued, offline and authRequired describe the latest
        // pass only. A first pass with 20 pushed and 3 requeued, then one with 3 pushed and none
        // requeued, gives 23 pushed and 0 requeued.
        result.pushed += next.pushed;
        result.failed += next.failed;
        result.requeued = next.requeued;
        result.offline = next.offline;
        result.authRequired = next.authRequired;
        result.idle = false;
        result.busy = false;
        result.lastError = next.lastError ? next.lastError : latest.lastError;
        latest = next;
    }
    co_return result;
}

QCoro::Task<void> SyncEngine::pushCustomers() {
    if (!_deps.customers) co_return;
    try {
        co_await _deps.customers->pushDirty();
    } catch (...) {
        log::warn(log::tag::sync, QStringLiteral("customer push failed"), exceptionText(std::current_exception()));
    }
}

// ---- settles ----

void SyncEngine::holdSettle(const db::SyncQueueData& row, const QString& remoteId,
                            const std::optional<QString>& remoteCode, Json&& queuedParse) {
    if (!_settles) _settles = std::make_unique<SettleBatch>(*_deps.database, queue(), events());
    _settles->add(row.id, row.entityId, remoteId, remoteCode, row.payload, std::move(queuedParse));
    if (_settles->isFull()) {
        // The throwing form: a failed commit reaches the caller here, while the timer below only
        // logs it.
        commitSettles();
        return;
    }
    if (!_settleTimer) {
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        timer->setInterval(kSettleDelay);
        std::weak_ptr<SyncEngine> weak = weak_from_this();
        QObject::connect(timer, &QTimer::timeout, timer, [weak] {
            if (auto engine = weak.lock()) engine->commitSettlesQuietly();
        });
        _settleTimer = timer;
    }
    // Not restarted while active, so the delay counts from the first settle held and a steady flow
    // of new ones cannot put the commit off.
    if (!_settleTimer->isActive()) _settleTimer->start();
}

void SyncEngine::commitSettles() {
    // Stopped before the commit, so the next settle held starts a full delay of its own.
    if (_settleTimer) _settleTimer->stop();
    if (_settles) _settles->commit();
}

void SyncEngine::commitSettlesQuietly() {
    try {
        commitSettles();
    } catch (...) {
        // The rows stay waiting and go again; the server answers with its copy.
        log::warn(log::tag::sync, QStringLiteral("settling pushed invoices failed"), exceptionText(std::current_exception()));
    }
}

// ---- failures, identity, reachability ----

QString SyncEngine::cleanReason(const QString& reason) {
    // Redacted before it is shortened: a secret cut in two by the limit might no longer be
    // recognised.
    return leftWhole(redactSecrets(reason, log::secrets()), kReasonLimit);
}

void SyncEngine::fail(const db::SyncQueueData& row, const QString& reason, bool retriable) {
    const QString stored = cleanReason(reason);
    // Judged on the cleaned text, the one stored on the row, so a later check of the stored reason
    // comes to the same answer. A failure that is not retriable never counts as transient.
    const bool transient = retriable && SyncBackoff::isTransient(stored);
    const double spread = _deps.spread ? _deps.spread() : 0.0;
    // The queue decides whether this failure is told to listeners; otherwise the method ends
    // without an event.
    const bool report = queue().markSyncFailed(row.id, stored, now(), retriable, transient, spread);
    if (!report) return;
    std::optional<QString> orderCode;
    try {
        const Json payload = QueuePayload::decodeObject(row.payload);
        orderCode = json::text(json::member(payload, "orderCode"));
    } catch (const std::exception&) {
        // A payload that cannot be decoded does not stop the report; the event then goes out
        // without an order code.
        orderCode.reset();
    }
    emit events().syncRejected(SyncRejected{row.syncType, row.entityId, orderCode, stored});
}

// A row is sent for the location it was queued at, even if the user has since moved: queued at B
// while A is current, it gets the current account and device with location B. A row without a
// location uses the current identity unchanged.
PosIdentity SyncEngine::identityFor(const db::SyncQueueData& row) const {
    const PosIdentity current = _deps.identityOf();
    const QString rowLocation = row.ownerLocationId.value_or(QString());
    if (rowLocation.isEmpty() || rowLocation == current.locationId) return current;
    return PosIdentity{current.accountId, current.accountNo, rowLocation, current.deviceName};
}

void SyncEngine::noteConnectivity(bool reachable) {
    // Only changes are logged. `_reachable` is empty until the first call, so a first reachable
    // result sets it silently, while a first unreachable one is logged as offline.
    if (_reachable == reachable) return;
    if (!reachable) {
        log::info(log::tag::sync, QStringLiteral("sync offline"));
    } else if (_reachable.has_value()) {
        log::info(log::tag::sync, QStringLiteral("sync connectivity restored"));
    }
    _reachable = reachable;
}

// ---- codes ----

std::int64_t SyncEngine::serverMaxSeq(const std::vector<std::optional<QString>>& codes, const QString& prefix) {
    // Stays 0 when no code fits. With prefix "HD", the codes "HD0012", "HD7", "HD15-1" and "AB99"
    // give 12: leading zeros are fine, "15-1" is not a whole number and "AB99" lacks the prefix.
    std::int64_t highest = 0;
    for (const auto& code : codes) {
        if (!code || !code->startsWith(prefix)) continue;
        bool ok = false;
        const std::int64_t number = QStringView(*code).mid(prefix.size()).toLongLong(&ok);
        // A number too large for 64 bits also clears `ok`, so it is skipped and not taken as the
        // highest.
        if (ok && number > highest) highest = number;
    }
    return highest;
}

}  // namespace vyk
