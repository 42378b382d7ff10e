#include "lan/lan_request_worker.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "data/local/pos_database.h"
#include "data/sync/sync_engine.h"
#include "domain/log.h"
#include "lan/local_table_order_store.h"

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
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<SyncEngine> uploads;
    std::shared_ptr<LocalTableOrderStore> store;
    std::unique_ptr<LanRouter> router;
    std::vector<WrittenTableOrder> writes;

    explicit Connection(Scope given) : scope(std::move(given)) {}

    void open() {
        database = std::make_shared<db::PosDatabase>(scope.databasePath);
        SyncEngine::Dependencies deps;
        deps.database = database;
        deps.identityOf = [account = scope.accountId, location = scope.locationId] {
            return PosIdentity{.accountId = account, .locationId = location};
        };
        deps.userNameOf = [user = scope.userName] { return user; };
        deps.clock = scope.clock;
        uploads = SyncEngine::create(std::move(deps));
        // Only queues: the terminal's own engine sends what is queued here.
        uploads->stop();
        store = std::make_shared<LocalTableOrderStore>(
            database, uploads,
            []() -> QCoro::Task<std::int64_t> {
                // Every request carries the terminal's token: none is drawn here.
                throw std::logic_error("the lan request thread draws no pos token");
                co_return 0;
            },
            scope.accountId, scope.locationId, scope.clock);
        store->setWriteListener([this](const WrittenTableOrder& write) { writes.push_back(write); });
        router = std::make_unique<LanRouter>(store, scope.policy, scope.clock);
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
