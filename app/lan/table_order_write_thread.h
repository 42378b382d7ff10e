#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "data/local/sync_queue.h"
#include "domain/date_time.h"
#include "lan/local_table_order_store.h"

class QThreadPool;

namespace vyk {

/// Writes the terminal's own saves of open table orders on a thread of its
/// own, so that encoding an order, its version check, its row, its upload
/// row and the commit to disk never hold up the screen.
///
/// The thread has its own connection to the database file, with a
/// table-order store and an upload engine that only queues (the terminal's
/// own engine sends the rows). Saves run one at a time in the order they were
/// handed over, each in one transaction, so the version checks are exactly
/// those of a save on the terminal's own connection.
class TableOrderWriteThread {
public:
    struct Scope {
        QString databasePath;
        QString accountId;
        QString locationId;
    };
    /// What one save stored: the order as stored and the write to adopt.
    struct Saved {
        SaleDocument order{};
        std::vector<WrittenTableOrder> writes{};
    };

    explicit TableOrderWriteThread(Scope scope);
    /// Waits for the saves handed over (each is short).
    ~TableOrderWriteThread();
    TableOrderWriteThread(const TableOrderWriteThread&) = delete;
    TableOrderWriteThread& operator=(const TableOrderWriteThread&) = delete;

    /// Stores `order` as LocalTableOrderStore::saveOpenWith does, on the
    /// thread; `owner` owns its upload row and `now` stamps it. The store's
    /// refusals (OrderConflict and the others) are thrown here.
    QCoro::Task<Saved> saveOpen(SaleDocument order, std::int64_t posToken, SyncOwner owner, DateTime now);

private:
    struct Connection;

    std::shared_ptr<Connection> _connection;
    std::unique_ptr<QThreadPool> _thread;
};

}  // namespace vyk
