#include "lan/table_order_write_thread.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "data/local/pos_database.h"
#include "data/sync/sync_engine.h"

namespace vyk {

namespace {

/// One save's end on the thread: what was stored, or why not.
struct TableOrderSaveDone {
    TableOrderWriteThread::Saved saved;
    std::exception_ptr error;
};

}  // namespace

/// The thread's connection and the store over it; made by the first save,
/// used by one save at a time. The owner and the time of the save in hand are
/// what its store and upload engine read.
struct TableOrderWriteThread::Connection {
    Scope scope;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<SyncEngine> uploads;
    std::shared_ptr<LocalTableOrderStore> store;
    std::vector<WrittenTableOrder> writes;
    SyncOwner owner;
    DateTime now;

    explicit Connection(Scope given) : scope(std::move(given)) {}

    void open() {
        database = std::make_shared<db::PosDatabase>(scope.databasePath);
        SyncEngine::Dependencies deps;
        deps.database = database;
        deps.identityOf = [this] { return PosIdentity{.accountId = owner.accountId, .locationId = owner.locationId}; };
        deps.userNameOf = [this] { return owner.userName; };
        deps.clock = [this] { return now; };
        uploads = SyncEngine::create(std::move(deps));
        // Only queues: the terminal's own engine sends what is queued here.
        uploads->stop();
        store = std::make_shared<LocalTableOrderStore>(
            database, uploads,
            []() -> QCoro::Task<std::int64_t> {
                // Every save carries the terminal's token: none is drawn here.
                throw std::logic_error("the table-order write thread draws no pos token");
                co_return 0;
            },
            scope.accountId, scope.locationId, [this] { return now; });
        store->setWriteListener([this](const WrittenTableOrder& write) { writes.push_back(write); });
    }

    TableOrderSaveDone save(SaleDocument order, std::int64_t posToken) {
        TableOrderSaveDone done;
        try {
            if (!store) open();
            writes.clear();
            done.saved.order = store->saveOpenWith(std::move(order), posToken);
            done.saved.writes = std::exchange(writes, {});
        } catch (...) {
            done.error = std::current_exception();
        }
        return done;
    }
};

TableOrderWriteThread::TableOrderWriteThread(Scope scope)
    : _connection(std::make_shared<Connection>(std::move(scope))), _thread(std::make_unique<QThreadPool>()) {
    // One thread, kept: saves run one after another on one connection.
    _thread->setMaxThreadCount(1);
    _thread->setExpiryTimeout(-1);
}

TableOrderWriteThread::~TableOrderWriteThread() {
    _thread->waitForDone();
}

QCoro::Task<TableOrderWriteThread::Saved> TableOrderWriteThread::saveOpen(SaleDocument order, std::int64_t posToken,
                                                                          SyncOwner owner, DateTime now) {
    auto work = [connection = _connection, order = std::move(order), posToken, owner = std::move(owner),
                 now]() mutable {
        connection->owner = owner;
        connection->now = now;
        return connection->save(std::move(order), posToken);
    };
    QFuture<TableOrderSaveDone> saving = QtConcurrent::run(_thread.get(), std::move(work));
    TableOrderSaveDone done = co_await saving;
    if (done.error) std::rethrow_exception(done.error);
    co_return std::move(done.saved);
}

}  // namespace vyk
