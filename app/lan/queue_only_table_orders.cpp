#include "lan/queue_only_table_orders.h"

#include <stdexcept>

#include "data/local/pos_database.h"

namespace vyk {

QueueOnlyTableOrders QueueOnlyTableOrders::open(Options options, std::function<PosIdentity()> owner) {
    QueueOnlyTableOrders opened;
    opened.database = std::make_shared<db::PosDatabase>(options.databasePath);
    // Each write runs in a savepoint whose page images (an 18 KB order
    // touches some twenty pages) would otherwise spill to a temporary file
    // created and deleted per write; in memory they cost a copy. Only
    // rollbacks read them: the commit's durability is the log's, unchanged.
    opened.database->execute(QStringLiteral("PRAGMA temp_store = MEMORY;"));
    SyncEngine::Dependencies deps;
    deps.database = opened.database;
    deps.identityOf = std::move(owner);
    deps.userNameOf = std::move(options.userName);
    deps.clock = options.clock;
    opened.uploads = SyncEngine::create(std::move(deps));
    // Only queues: the terminal's own engine sends what is queued here.
    opened.uploads->stop();
    opened.store = std::make_shared<LocalTableOrderStore>(
        opened.database, opened.uploads,
        []() -> QCoro::Task<std::int64_t> {
            // Every write here carries the terminal's token: none is drawn.
            throw std::logic_error("a queue-only table-order store draws no pos token");
            co_return 0;
        },
        options.accountId, options.locationId, options.clock);
    opened.store->setWriteListener(std::move(options.onWrite));
    return opened;
}

}  // namespace vyk
