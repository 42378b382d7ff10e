#include "lan/table_order_write_thread.h"

#include <QCoro/QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>

#include "lan/queue_only_table_orders.h"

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
    QueueOnlyTableOrders orders;
    std::vector<WrittenTableOrder> writes;
    SyncOwner owner;
    DateTime now;

    explicit Connection(Scope given) : scope(std::move(given)) {}

    void open() {
        orders = QueueOnlyTableOrders::open(
            {.databasePath = scope.databasePath,
             .accountId = scope.accountId,
             .locationId = scope.locationId,
             .userName = [this] { return owner.userName; },
             .clock = [this] { return now; },
             .onWrite = [this](const WrittenTableOrder& write) { writes.push_back(write); }},
            [this] { return PosIdentity{.accountId = owner.accountId, .locationId = owner.locationId}; });
    }

    TableOrderSaveDone save(SaleDocument order, std::int64_t posToken) {
        TableOrderSaveDone done;
        try {
            if (!orders.store) open();
            writes.clear();
            done.saved.order = orders.store->saveOpenWith(std::move(order), posToken);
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
