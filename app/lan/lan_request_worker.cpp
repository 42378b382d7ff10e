#include "lan/lan_request_worker.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QPromise>
#include <QThreadPool>
#include <atomic>
#include <deque>
#include <mutex>

#include "data/local/pos_database.h"
#include "domain/log.h"
#include "lan/local_table_order_store.h"
#include "lan/queue_only_table_orders.h"

namespace vyk {

namespace {

/// The writes one transaction committed, adopted by the terminal's own
/// store once, by whichever of its requests resumes first.
struct CommittedLanWrites {
    std::vector<WrittenTableOrder> writes;
    std::atomic<bool> adopted = false;
};

/// What one request left behind on the worker thread.
struct LanRequestDone {
    LanReply reply;
    std::vector<WrittenTableOrder> writes;
    std::shared_ptr<CommittedLanWrites> committed;
};

/// A request handed to the worker thread and the promise of its answer.
struct PendingLanRequest {
    LanRequest request;
    std::int64_t posToken = 0;
    QPromise<LanRequestDone> promise;
    LanRequestDone done;
    /// A save's body, read by the reading thread ahead of the request's turn
    /// or by the request thread when its turn comes first.
    std::once_flag bodyRead;
    std::optional<LanSaveBody> saveBody;

    void readBody() {
        std::call_once(bodyRead, [this] {
            if (LanRouter::isSave(request)) saveBody = LanRouter::readSaveBody(request);
        });
    }
    LanSaveBody* body() {
        readBody();
        return saveBody ? &*saveBody : nullptr;
    }
    bool unreadable() {
        const LanSaveBody* read = body();
        return read && read->unreadable;
    }
};

/// The answer to a request the worker could not run; a peer learns nothing
/// of the cause, which goes to the log.
LanReply failedLanReply() {
    return LanReply{500, QByteArrayLiteral("lan request failed"), "text/plain; charset=utf-8"};
}

/// Requests that may write; every other one only reads.
bool writesOrders(const LanRequest& request) {
    return request.method == "POST";
}

bool lanReplySucceeded(const LanReply& reply) {
    return reply.status >= 200 && reply.status < 300;
}

/// A failure rather than a refusal: the database may have rolled back more
/// than this request's own part.
bool lanReplyFailed(const LanReply& reply) {
    return reply.status >= 500;
}

/// Unwinds the savepoint of a request whose reply refuses it.
struct LanRequestRefused {};

}  // namespace

/// The worker thread's own connection and the store and router over it, made
/// by the first request, and the requests waiting for the thread.
struct LanRequestWorker::Connection {
    Scope scope;
    QueueOnlyTableOrders orders;
    std::unique_ptr<LanRouter> router;
    std::vector<WrittenTableOrder> writes;

    mutable std::mutex mutex;
    std::deque<std::shared_ptr<PendingLanRequest>> queue;
    std::uint64_t takenCount = 0;

    explicit Connection(Scope given) : scope(std::move(given)) {}

    void open() {
        orders = QueueOnlyTableOrders::open(
            {.databasePath = scope.databasePath,
             .accountId = scope.accountId,
             .locationId = scope.locationId,
             .userName = [user = scope.userName] { return user; },
             .clock = scope.clock,
             .onWrite = [this](const WrittenTableOrder& write) { writes.push_back(write); }},
            [account = scope.accountId, location = scope.locationId] {
                return PosIdentity{.accountId = account, .locationId = location};
            });
        router = std::make_unique<LanRouter>(orders.store, scope.policy, scope.clock);
    }

    void hand(std::shared_ptr<PendingLanRequest> pending) {
        const std::lock_guard lock(mutex);
        queue.push_back(std::move(pending));
    }

    std::size_t waiting() const {
        const std::lock_guard lock(mutex);
        return queue.size();
    }

    std::uint64_t taken() const {
        const std::lock_guard lock(mutex);
        return takenCount;
    }

    /// The next request; with `writeOnly`, only when it is a write.
    std::shared_ptr<PendingLanRequest> take(bool writeOnly) {
        const std::lock_guard lock(mutex);
        if (queue.empty() || (writeOnly && !writesOrders(queue.front()->request))) return nullptr;
        std::shared_ptr<PendingLanRequest> next = std::move(queue.front());
        queue.pop_front();
        ++takenCount;
        return next;
    }

    /// Runs on the worker thread: answers what is waiting, in order.
    void drain() {
        while (std::shared_ptr<PendingLanRequest> next = take(false)) {
            // A save whose body cannot be read is answered without a
            // transaction: it writes nothing.
            if (writesOrders(next->request) && !next->unreadable()) {
                answerWrites(std::move(next));
            } else {
                answerRead(*next);
                deliver(*next);
            }
        }
    }

    void answerRead(PendingLanRequest& pending) {
        try {
            if (!router) open();
            writes.clear();
            pending.done.reply = router->route(pending.request, pending.posToken, pending.body());
            pending.done.writes = std::exchange(writes, {});
        } catch (const std::exception& error) {
            // Opening the connection failed; the router itself never throws.
            log::error(log::tag::lan, QStringLiteral("lan request failed"), QString::fromUtf8(error.what()));
            pending.done = LanRequestDone{failedLanReply(), {}, {}};
        }
    }

    /// `first` and the writes waiting behind it, in one transaction.
    void answerWrites(std::shared_ptr<PendingLanRequest> first) {
        std::vector<std::shared_ptr<PendingLanRequest>> batch{std::move(first)};
        try {
            if (!router) open();
            const std::int64_t workLimit = scope.batchWork.count();
            orders.database->transaction([&] {
                // Counted from when the write lock is held.
                QElapsedTimer work;
                work.start();
                bool healthy = answerInSavepoint(*batch.front());
                while (healthy && batch.size() < kBatchLimit && work.nsecsElapsed() < workLimit) {
                    std::shared_ptr<PendingLanRequest> next = take(true);
                    if (!next) break;
                    batch.push_back(std::move(next));
                    healthy = answerInSavepoint(*batch.back());
                }
            });
        } catch (const std::exception& error) {
            // Nothing of the transaction is stored: none of its writes may
            // be reported as saved.
            log::error(log::tag::lan, QStringLiteral("lan writes failed together: %1").arg(batch.size()),
                       QString::fromUtf8(error.what()));
            for (const auto& pending : batch) pending->done = LanRequestDone{failedLanReply(), {}, {}};
        }
        // The transaction's writes go to the terminal's store together.
        auto committed = std::make_shared<CommittedLanWrites>();
        for (const auto& pending : batch) {
            std::vector<WrittenTableOrder>& own = pending->done.writes;
            committed->writes.insert(committed->writes.end(), std::make_move_iterator(own.begin()),
                                     std::make_move_iterator(own.end()));
            own.clear();
            pending->done.committed = committed;
        }
        for (const auto& pending : batch) deliver(*pending);
    }

    /// One write of a shared transaction, in a savepoint of its own that a
    /// refusal rolls back. False when it failed: the transaction then takes
    /// no more writes, since SQLite may have rolled it back whole (a later
    /// savepoint would then begin a transaction of its own), which its
    /// commit then reports.
    bool answerInSavepoint(PendingLanRequest& pending) {
        writes.clear();
        LanSaveBody* body = pending.body();
        if (pending.unreadable()) {
            // Refused before any row is read: the transaction goes on.
            pending.done.reply = router->route(pending.request, pending.posToken, body);
            return true;
        }
        try {
            orders.database->transaction([&] {
                pending.done.reply = router->route(pending.request, pending.posToken, body);
                if (!lanReplySucceeded(pending.done.reply)) throw LanRequestRefused();
            });
            pending.done.writes = std::exchange(writes, {});
        } catch (const LanRequestRefused&) {
            writes.clear();
        }
        return !lanReplyFailed(pending.done.reply);
    }

    static void deliver(PendingLanRequest& pending) {
        pending.promise.addResult(std::move(pending.done));
        pending.promise.finish();
    }
};

LanRequestWorker::LanRequestWorker(Scope scope, std::shared_ptr<LocalTableOrderStore> shown,
                                   std::function<void()> uploadsDue)
    : _connection(std::make_shared<Connection>(std::move(scope))),
      _shown(std::move(shown)),
      _uploadsDue(std::move(uploadsDue)),
      _thread(std::make_unique<QThreadPool>()),
      _readers(std::make_unique<QThreadPool>()) {
    // One thread, kept: requests run one after another on one connection.
    _thread->setMaxThreadCount(1);
    _thread->setExpiryTimeout(-1);
    // Saves' bodies are read on another, while the request thread writes.
    _readers->setMaxThreadCount(1);
    _readers->setExpiryTimeout(-1);
}

LanRequestWorker::~LanRequestWorker() {
    _readers->waitForDone();
    _thread->waitForDone();
}

std::size_t LanRequestWorker::waiting() const {
    return _connection->waiting();
}

std::uint64_t LanRequestWorker::taken() const {
    return _connection->taken();
}

QCoro::Task<LanReply> LanRequestWorker::route(LanRequest request, std::int64_t posToken) {
    // Only copies past the await: the worker may be gone when it resumes.
    std::shared_ptr<LocalTableOrderStore> shown = _shown;
    std::function<void()> uploadsDue = _uploadsDue;
    auto pending = std::make_shared<PendingLanRequest>();
    pending->request = std::move(request);
    pending->posToken = posToken;
    pending->promise.start();
    QFuture<LanRequestDone> answered = pending->promise.future();
    const bool save = LanRouter::isSave(pending->request);
    if (save) _readers->start([pending] { pending->readBody(); });
    _connection->hand(std::move(pending));
    // One drain per request handed over: a drain answers every request
    // waiting when it runs, so none is left without one to come.
    _thread->start([connection = _connection] { connection->drain(); });
    LanRequestDone done = co_await answered;
    const std::vector<WrittenTableOrder>* writes = &done.writes;
    if (done.committed) writes = done.committed->adopted.exchange(true) ? nullptr : &done.committed->writes;
    if (writes && !writes->empty()) {
        if (shown) shown->adoptWrittenElsewhere(*writes);
        if (uploadsDue) uploadsDue();
    }
    co_return done.reply;
}

}  // namespace vyk
