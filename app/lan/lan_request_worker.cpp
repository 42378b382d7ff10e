#include "lan/lan_request_worker.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "domain/log.h"
#include "lan/local_table_order_store.h"
#include "lan/queue_only_table_orders.h"

namespace vyk {

namespace {

/// What one request left behind on the worker thread.
struct LanRequestDone {
    LanReply reply;
    std::vector<WrittenTableOrder> writes;
};

}  // namespace

/// The worker thread's own connection and the store and router over it; made
/// by the first request, used by one request at a time.
struct LanRequestWorker::Connection {
    Scope scope;
    QueueOnlyTableOrders orders;
    std::unique_ptr<LanRouter> router;
    std::vector<WrittenTableOrder> writes;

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

    LanRequestDone answer(const LanRequest& request, std::int64_t posToken) {
        if (!router) open();
        writes.clear();
        LanRequestDone done;
        done.reply = router->route(request, posToken);
        done.writes = std::exchange(writes, {});
        return done;
    }
};

LanRequestWorker::LanRequestWorker(Scope scope, std::shared_ptr<LocalTableOrderStore> shown,
                                   std::function<void()> uploadsDue)
    : _connection(std::make_shared<Connection>(std::move(scope))),
      _shown(std::move(shown)),
      _uploadsDue(std::move(uploadsDue)),
      _thread(std::make_unique<QThreadPool>()) {
    // One thread, kept: requests run one after another on one connection.
    _thread->setMaxThreadCount(1);
    _thread->setExpiryTimeout(-1);
}

LanRequestWorker::~LanRequestWorker() {
    _thread->waitForDone();
}

QCoro::Task<LanReply> LanRequestWorker::route(LanRequest request, std::int64_t posToken) {
    // Only copies past the await: the worker may be gone when it resumes.
    std::shared_ptr<LocalTableOrderStore> shown = _shown;
    std::function<void()> uploadsDue = _uploadsDue;
    auto work = [connection = _connection, request = std::move(request), posToken] {
        LanRequestDone done;
        try {
            done = connection->answer(request, posToken);
        } catch (const std::exception& error) {
            // Opening the connection failed; the router itself never throws.
            log::error(log::tag::lan, QStringLiteral("lan request failed"), QString::fromUtf8(error.what()));
            done.reply = LanReply{500, QByteArrayLiteral("lan request failed"), "text/plain; charset=utf-8"};
        }
        return done;
    };
    QFuture<LanRequestDone> answered = QtConcurrent::run(_thread.get(), std::move(work));
    LanRequestDone done = co_await answered;
    if (!done.writes.empty()) {
        if (shown) shown->adoptWrittenElsewhere(done.writes);
        if (uploadsDue) uploadsDue();
    }
    co_return done.reply;
}

}  // namespace vyk
