// The terminal's own saves of open orders written on a thread of their own:
// a real database file, the screen's store adopting each write.
#include <algorithm>

#include "data/local/sync_queue.h"
#include "data/sync/sync_engine.h"
#include "domain/table_order/order_conflict.h"
#include "lan/table_order_write_thread.h"
#include "table_order_fixture.h"

namespace vyk::test {
namespace {

// Saves go through a store that has a write thread, and the tests check three places afterwards:
// the database rows, the upload queue and the table summaries the store publishes.
class TableOrderWriteThreadTest : public TableOrderFixture {
protected:
    void SetUp() override {
        TableOrderFixture::SetUp();
        store = makeStore();
        // The scope names the database by its path and repeats the account "X" and store "L" that
        // makeStore takes by default, so thread and store work on the same orders.
        store->setWriteThread(std::make_shared<TableOrderWriteThread>(TableOrderWriteThread::Scope{
            .databasePath = database->path(), .accountId = QStringLiteral("X"), .locationId = QStringLiteral("L")}));
        summariesSeen =
            store->openTableSummaries().subscribe([this](const auto& summaries) { summaries_ = summaries; });
    }

    // A table missing from the latest summaries gives -1, which no expected guest count equals, so
    // a missing table is not mistaken for one with 0 guests.
    int guestsShownAt(const QString& table) const {
        const auto found = summaries_.find(table);
        return found == summaries_.end() ? -1 : found->second.numOfGuest;
    }

    std::shared_ptr<LocalTableOrderStore> store;
    Subscription summariesSeen;
    std::map<QString, OpenTableSummary> summaries_;
};

TEST_F(TableOrderWriteThreadTest, SavesAreStoredQueuedAndShownAsOnTheTerminalsOwnConnection) {
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.numOfGuest = 2;
    const SaleDocument first = run(store->saveOpen(order));
    EXPECT_EQ(first.version, 1);
    ASSERT_TRUE(first.code);
    EXPECT_EQ(first.posToken, 7);
    // The fixture's token source counts its calls and answers 7. The second save starts from
    // `first`, which already carries that token, so the count must still be 1 after it.
    EXPECT_EQ(tokenReads, 1);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 2);
    EXPECT_EQ(stored(QStringLiteral("O1"))->version, 1);
    ASSERT_EQ(queued(SyncType::kOrder), 1);
    EXPECT_EQ(rowOf(SyncType::kOrder, QStringLiteral("O1")).ownerUserName, user);

    SaleDocument next = first;
    next.numOfGuest = 5;
    const SaleDocument second = run(store->saveOpen(next));
    EXPECT_EQ(second.version, 2);
    EXPECT_EQ(second.code, first.code);
    EXPECT_EQ(tokenReads, 1);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 5);
    // The store's own reads see the thread's write.
    const auto found = run(store->findOpenByTable(QStringLiteral("T1")));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->numOfGuest, 5);
    // The engine is stopped, so nothing leaves the queue: two saves of one order must share a
    // single row.
    EXPECT_EQ(queued(SyncType::kOrder), 1);

    // A save of the older version is refused with the stored order, here.
    SaleDocument late = first;
    late.numOfGuest = 9;
    // awaitTask keeps the error for inspection, where run would throw it again and end the test.
    auto refused = awaitTask(store->saveOpen(late));
    auto conflict = refused.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), OrderConflictKind::stale);
    ASSERT_TRUE(conflict->order());
    EXPECT_EQ(conflict->order()->numOfGuest, 5);
    EXPECT_EQ(stored(QStringLiteral("O1"))->numOfGuest, 5);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 5);

    // The next write on the terminal's own connection checks against it.
    SaleDocument own = *found;
    own.numOfGuest = 6;
    // `found` carries version 2, written by the thread. Getting 3 here shows that this direct save
    // accepted that version as the current one.
    EXPECT_EQ(store->saveOpenWith(own, 7).version, 3);
}

TEST_F(TableOrderWriteThreadTest, SavesOfOneVersionHandedOverTogetherAreCheckedInTurn) {
    const SaleDocument saved = run(store->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // All eight copies carry version 1, with guests 1 to 8, and are handed over before the first
    // is awaited.
    const std::vector<QString> outcomes = run(saveCopiesTogether(store, saved, 8));
    ASSERT_EQ(outcomes.size(), 8u);
    // The first handed over wins; every later one meets version 2.
    EXPECT_EQ(outcomes.front(), QStringLiteral("v2 guests 1"));
    // One stored and seven stale make up the eight. The stored and shown guests stay at 1, so no
    // refused copy left a trace.
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), QStringLiteral("stale")), 7);
    EXPECT_EQ(stored(QStringLiteral("O1"))->numOfGuest, 1);
    EXPECT_EQ(guestsShownAt(QStringLiteral("T1")), 1);
}

TEST_F(TableOrderWriteThreadTest, ATableTakenByAnotherOrderIsRefusedAndNothingIsWritten) {
    run(store->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // O2 is a new order, so no older version of it can be the reason for the refusal; only O1,
    // open on T1, stands in its way.
    auto refused = awaitTask(store->saveOpen(tableOrder(QStringLiteral("O2"), QStringLiteral("T1"))));
    auto conflict = refused.errorAs<OrderConflict>();
    ASSERT_TRUE(conflict);
    EXPECT_EQ(conflict->kind(), OrderConflictKind::tableTaken);
    EXPECT_FALSE(stored(QStringLiteral("O2")));
    // The one row is that of O1, saved before.
    EXPECT_EQ(queued(SyncType::kOrder), 1);
}

TEST_F(TableOrderWriteThreadTest, WithoutAnOwnerNothingIsHandedOver) {
    // `user` is the name that queued rows carry as their owner. With it empty the save must end in
    // SyncOwnerMissing, leaving neither an order nor a queue row.
    user.clear();
    auto refused = awaitTask(store->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    EXPECT_TRUE(refused.errorAs<SyncOwnerMissing>());
    EXPECT_FALSE(stored(QStringLiteral("O1")));
    EXPECT_TRUE(rows().empty());
}

}  // namespace
}  // namespace vyk::test
