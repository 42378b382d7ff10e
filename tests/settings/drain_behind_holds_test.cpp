// The drain's pages on a queue with rows held for other servers and rows of
// another user: exactly the owner's rows queued while the current server was
// set, in id order, across switches, flips back and a third server; read
// range by range through the index of waiting rows in id order.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/upload_holds.h"
#include "domain/date_time.h"

namespace vyk {
namespace {

const QString kDrainHoldsLegacy = QStringLiteral("http://legacy.shop.test:8180");
const QString kDrainHoldsV3 = QStringLiteral("https://api.shop.test:443");
const QString kDrainHoldsOther = QStringLiteral("https://127.0.0.1:8443");

class DrainBehindHoldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        queue = std::make_unique<SyncQueue>(*database);
    }
    /// Queues a row as the terminal does, noting the server set then.
    std::int64_t enqueue(const QString& entity, const SyncOwner& as) {
        const std::int64_t id =
            queue->enqueueSync(QStringLiteral("Invoice"), entity, QStringLiteral("{}"), as);
        madeFor[id] = {current, as.userName};
        return id;
    }
    void switchTo(const QString& server) {
        db::upload_holds::onServerChange(*database, current, server);
        current = server;
    }
    /// Every page of the drain, in order.
    std::vector<std::int64_t> drained() {
        std::vector<std::int64_t> ids;
        std::optional<std::int64_t> after;
        for (int pages = 0; pages < 100; ++pages) {
            const auto page = queue->pendingSync(now, owner, after);
            if (page.empty()) break;
            EXPECT_LE(page.size(), std::size_t(SyncQueue::kPageSize));
            for (const auto& row : page) ids.push_back(row.id);
            after = page.back().id;
        }
        return ids;
    }
    /// The rule written out: the owner's rows still waiting that were
    /// queued while the current server was set.
    std::vector<std::int64_t> expected() {
        std::vector<std::int64_t> ids;
        for (const auto& row : database->rawSelect(
                 QStringLiteral("SELECT id FROM sync_queue WHERE sync_status = 'PENDING' ORDER BY id"))) {
            const std::int64_t id = *row.integer(u"id");
            const auto& [server, user] = madeFor.at(id);
            if (server == current && user == owner.userName) ids.push_back(id);
        }
        return ids;
    }
    /// The owner's waiting rows of `server`.
    std::size_t waitingOf(const QString& server) {
        std::size_t n = 0;
        for (const auto& row : database->rawSelect(
                 QStringLiteral("SELECT id FROM sync_queue WHERE sync_status = 'PENDING'"))) {
            const auto& [made, user] = madeFor.at(*row.integer(u"id"));
            if (made == server && user == owner.userName) ++n;
        }
        return n;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<SyncQueue> queue;
    SyncOwner owner{QStringLiteral("A1"), QStringLiteral("quanly"), QStringLiteral("L1")};
    SyncOwner other{QStringLiteral("A1"), QStringLiteral("thungan"), QStringLiteral("L1")};
    DateTime now = DateTime::now();
    QString current = kDrainHoldsLegacy;
    std::map<std::int64_t, std::pair<QString, QString>> madeFor;
};

TEST_F(DrainBehindHoldsTest, SameRowsInTheSameOrderAcrossSwitchesAndBack) {
    for (int i = 0; i < 45; ++i) enqueue(QStringLiteral("old%1").arg(i), i % 3 == 0 ? other : owner);
    switchTo(kDrainHoldsV3);
    EXPECT_TRUE(drained().empty()) << "everything waiting before the switch is held";
    for (int i = 0; i < 50; ++i) enqueue(QStringLiteral("new%1").arg(i), i % 4 == 0 ? other : owner);
    // A row superseded after the switch goes to the current server.
    const std::int64_t again = enqueue(QStringLiteral("old1"), owner);
    const std::vector<std::int64_t> current = drained();
    EXPECT_EQ(current, expected());
    EXPECT_EQ(current.size(), 38u);
    EXPECT_EQ(current.back(), again);

    // Back to the first server: the old rows go again, the new ones wait.
    switchTo(kDrainHoldsLegacy);
    const std::vector<std::int64_t> back = drained();
    EXPECT_EQ(back, expected());
    EXPECT_EQ(back.size(), 29u) << "the 30 old rows of the owner, less the one superseded";

    // Rows queued now are the legacy service's too: they follow the old ones.
    const std::int64_t later = enqueue(QStringLiteral("later"), owner);
    EXPECT_EQ(drained(), expected());
    EXPECT_EQ(drained().back(), later);
    switchTo(kDrainHoldsV3);
    EXPECT_EQ(drained(), expected());
    EXPECT_EQ(drained().size(), 38u) << "V3's rows again, and only those";
}

TEST_F(DrainBehindHoldsTest, ThreeServersEachSendOnlyTheirOwnRowsOnce) {
    for (int i = 0; i < 7; ++i) enqueue(QStringLiteral("L%1").arg(i), owner);
    switchTo(kDrainHoldsV3);
    for (int i = 0; i < 5; ++i) enqueue(QStringLiteral("V%1").arg(i), owner);
    switchTo(kDrainHoldsOther);
    for (int i = 0; i < 3; ++i) enqueue(QStringLiteral("O%1").arg(i), owner);
    EXPECT_EQ(drained(), expected());
    EXPECT_EQ(drained().size(), 3u);

    // The legacy service set again: its 7 rows, never V3's (held for V3,
    // they keep V3 and are not taken over by the server left now).
    switchTo(kDrainHoldsLegacy);
    EXPECT_EQ(drained(), expected());
    EXPECT_EQ(drained().size(), 7u);
    // Sent: each goes once.
    for (const std::int64_t id : drained()) queue->markSynced(id);
    EXPECT_TRUE(drained().empty());

    switchTo(kDrainHoldsV3);
    EXPECT_EQ(drained().size(), 5u);
    EXPECT_EQ(drained(), expected());
    switchTo(kDrainHoldsOther);
    EXPECT_EQ(drained().size(), 3u);
    EXPECT_EQ(waitingOf(kDrainHoldsLegacy), 0u);
    EXPECT_EQ(waitingOf(kDrainHoldsV3), 5u);
}

TEST_F(DrainBehindHoldsTest, APageFillsAcrossTheHeldRowsBetweenTwoRangesOfTheServer) {
    for (int i = 0; i < 15; ++i) enqueue(QStringLiteral("a%1").arg(i), owner);
    switchTo(kDrainHoldsV3);
    for (int i = 0; i < 300; ++i) enqueue(QStringLiteral("v%1").arg(i), owner);
    switchTo(kDrainHoldsLegacy);
    for (int i = 0; i < 15; ++i) enqueue(QStringLiteral("b%1").arg(i), owner);

    const auto first = queue->pendingSync(now, owner);
    ASSERT_EQ(first.size(), 20u) << "15 old rows and 5 new ones in one page";
    EXPECT_EQ(first[14].entityId, "a14");
    EXPECT_EQ(first[15].entityId, "b0");
    EXPECT_EQ(queue->pendingSync(now, owner, first.back().id).size(), 10u);
    EXPECT_EQ(drained(), expected());

    const auto ranges = db::upload_holds::currentQueueRanges(*database, 0);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].after, 0);
    EXPECT_EQ(ranges[0].upTo, 15);
    EXPECT_EQ(ranges[1].after, 315);
    EXPECT_FALSE(ranges[1].upTo);
    EXPECT_EQ(db::upload_holds::currentQueueRanges(*database, 20).front().after, 315)
        << "a range wholly before the last page is skipped";
}

TEST_F(DrainBehindHoldsTest, TheScheduleQueriesAndInspectionsSkipHeldRowsToo) {
    const std::int64_t held = enqueue(QStringLiteral("held"), owner);
    database->execute(QStringLiteral("UPDATE sync_queue SET next_attempt_at = ? WHERE id = ?"),
                      {db::toEpochSeconds(now.addMicroseconds(60'000'000)), held});
    EXPECT_TRUE(queue->hasScheduledRows(owner));
    switchTo(kDrainHoldsV3);
    EXPECT_FALSE(queue->hasScheduledRows(owner)) << "a held row's schedule is not the owner's";
    EXPECT_TRUE(queue->scheduledPending(now, owner).empty());
    EXPECT_EQ(queue->expediteScheduledRows(now, owner), 0);
    switchTo(kDrainHoldsLegacy);
    EXPECT_EQ(queue->scheduledPending(now, owner).size(), 1u);
}

TEST_F(DrainBehindHoldsTest, ASwitchCostsOneRowWhateverWaits) {
    for (int i = 0; i < 200; ++i) enqueue(QStringLiteral("e%1").arg(i), owner);
    switchTo(kDrainHoldsV3);
    switchTo(kDrainHoldsLegacy);
    EXPECT_EQ(database->rawSelect(QStringLiteral("SELECT span_id FROM upload_spans")).size(), 3u);
    EXPECT_EQ(drained().size(), 200u);
}

TEST_F(DrainBehindHoldsTest, ThePageReadsTheIndexOfWaitingRowsInIdOrderWithinItsRange) {
    const db::SqlExpr page = SyncQueue::pendingPage(now, owner, std::int64_t(5), std::int64_t(900));
    QStringList plan;
    for (const auto& row : database->rawSelect(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM sync_queue WHERE ") +
                                                   page.sql(),
                                               page.args()))
        plan << row.text(u"detail").value_or(QString());
    const QString text = plan.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("sync_queue_pending_order (sync_status=? AND id>? AND id<?)")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TEMP B-TREE"))) << text.toStdString();
}

}  // namespace
}  // namespace vyk
