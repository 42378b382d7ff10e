// The drain's pages on a queue with rows held for another server and rows of
// another user: the same rows in the same order as the rule written out over
// the holds table, read through the index that leaves held rows out.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/upload_holds.h"
#include "domain/date_time.h"

namespace vyk {
namespace {

const QString kDrainHoldsLegacy = QStringLiteral("http://legacy.shop.test:8180");
const QString kDrainHoldsV3 = QStringLiteral("https://api.shop.test:443");

class DrainBehindHoldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        queue = std::make_unique<SyncQueue>(*database);
    }
    std::int64_t enqueue(const QString& entity, const SyncOwner& as) {
        return queue->enqueueSync(QStringLiteral("Invoice"), entity, QStringLiteral("{}"), as);
    }
    /// Every page of the drain, in order.
    std::vector<std::int64_t> drained() {
        std::vector<std::int64_t> ids;
        std::optional<std::int64_t> after;
        for (int pages = 0; pages < 100; ++pages) {
            const auto page = queue->pendingSync(now, owner, after);
            if (page.empty()) break;
            for (const auto& row : page) ids.push_back(row.id);
            after = page.back().id;
        }
        return ids;
    }
    /// The drain's rule written out over the holds table, as it read before
    /// the rows carried their own mark.
    std::vector<std::int64_t> expected() {
        std::vector<std::int64_t> ids;
        for (const auto& row : database->rawSelect(
                 QStringLiteral("SELECT id FROM sync_queue WHERE sync_status = 'PENDING' AND "
                                "(next_attempt_at IS NULL OR next_attempt_at <= ?) AND owner_account_id = ? AND "
                                "owner_user_name = ? AND CAST(id AS TEXT) NOT IN (SELECT item_id FROM upload_holds "
                                "WHERE item_kind = 'queue') ORDER BY id"),
                 {db::toEpochSeconds(now), owner.accountId, owner.userName}))
            ids.push_back(*row.integer(u"id"));
        return ids;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<SyncQueue> queue;
    SyncOwner owner{QStringLiteral("A1"), QStringLiteral("quanly"), QStringLiteral("L1")};
    SyncOwner other{QStringLiteral("A1"), QStringLiteral("thungan"), QStringLiteral("L1")};
    DateTime now = DateTime::now();
};

TEST_F(DrainBehindHoldsTest, SameRowsInTheSameOrderAcrossSwitchesAndBack) {
    for (int i = 0; i < 45; ++i) enqueue(QStringLiteral("old%1").arg(i), i % 3 == 0 ? other : owner);
    db::upload_holds::onServerChange(*database, kDrainHoldsLegacy, kDrainHoldsV3);
    EXPECT_TRUE(drained().empty()) << "everything waiting before the switch is held";
    for (int i = 0; i < 50; ++i) enqueue(QStringLiteral("new%1").arg(i), i % 4 == 0 ? other : owner);
    // A row superseded after the switch goes to the current server.
    const std::int64_t again = enqueue(QStringLiteral("old1"), owner);
    const std::vector<std::int64_t> current = drained();
    EXPECT_EQ(current, expected());
    EXPECT_EQ(current.size(), 38u);
    EXPECT_EQ(current.back(), again);
    EXPECT_TRUE(std::is_sorted(current.begin(), current.end()));

    // Back to the first server: the old rows go again, the new ones wait.
    db::upload_holds::onServerChange(*database, kDrainHoldsV3, kDrainHoldsLegacy);
    const std::vector<std::int64_t> back = drained();
    EXPECT_EQ(back, expected());
    EXPECT_EQ(back.size(), 29u) << "the 30 old rows of the owner, less the one superseded";

    // A file from before the rows carried the mark: upgraded, its rows are
    // marked from the holds table.
    database->execute(QStringLiteral("UPDATE sync_queue SET held = 0"));
    database->execute(QStringLiteral("PRAGMA user_version = 24"));
    queue.reset();
    database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    queue = std::make_unique<SyncQueue>(*database);
    EXPECT_EQ(drained(), back);
}

TEST_F(DrainBehindHoldsTest, ThePageReadsTheIndexWithoutHeldRows) {
    const db::SqlExpr page = SyncQueue::pendingPage(now, owner, std::int64_t(5));
    QStringList plan;
    for (const auto& row : database->rawSelect(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM sync_queue WHERE ") +
                                                   page.sql(),
                                               page.args()))
        plan << row.text(u"detail").value_or(QString());
    EXPECT_TRUE(plan.join(QLatin1Char('\n')).contains(QStringLiteral("sync_queue_drain")))
        << plan.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace vyk
