#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "data/sync/sync_engine.h"
#include "domain/date_time.h"
#include "lan/local_table_order_store.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// A table-order store on a connection of its own, for a worker thread: its
/// upload engine only queues (the terminal's own engine sends the rows) and
/// every write it makes is handed to `onWrite`, for the terminal's store to
/// adopt.
struct QueueOnlyTableOrders {
    struct Options {
        QString databasePath;
        QString accountId;
        QString locationId;
        std::function<QString()> userName;
        std::function<DateTime()> clock;
        std::function<void(const WrittenTableOrder&)> onWrite;
    };

    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<SyncEngine> uploads;
    std::shared_ptr<LocalTableOrderStore> store;

    /// Opens the connection, the engine and the store. `owner` names the
    /// account and store the queued rows belong to; it is read at each queue.
    static QueueOnlyTableOrders open(Options options, std::function<PosIdentity()> owner);
};

}  // namespace vyk
