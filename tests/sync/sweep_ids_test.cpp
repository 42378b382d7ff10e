// Reading the ids a sweep removes, and freeing a pull's seen ids.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/sync/sweep_ids.h"
#include "support/fake_event_loop.h"

namespace vyk::test {
namespace {

/// The unseen ids and whether, right as the read hands them over, the
/// caller is the only holder of its seen ids (freeing them copies nothing).
QCoro::Task<std::pair<QStringList, bool>> readThenLook(std::shared_ptr<db::PosDatabase> database, QSet<QString>* seen) {
    SweepSource source{
        .table = QStringLiteral("products"), .idColumn = QStringLiteral("product_id"), .condition = {}, .args = {}};
    QStringList gone = co_await unseenIds(database, std::move(source), *seen, 2, {});
    co_return std::pair{gone, seen->isDetached()};
}

TEST(SweepIdsTest, AReadInChunksHandsBackTheUnseenIdsAndNoCopyOfTheSeenOnes) {
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    database->transaction([&] {
        for (int i = 0; i < 5; ++i)
            database->execute(QStringLiteral("INSERT INTO products (product_id, product_code, product_name, "
                                             "location_id) VALUES (?, 'c', 'n', 'L1')"),
                              {QStringLiteral("P%1").arg(i)});
    });
    QSet<QString> seen{QStringLiteral("P1"), QStringLiteral("P3")};
    const auto read = awaitTask(readThenLook(database, &seen));
    ASSERT_TRUE(read.value);
    EXPECT_EQ(read.value->first, (QStringList{"P0", "P2", "P4"}));
    EXPECT_TRUE(read.value->second);
}

TEST(SweepIdsTest, RoomForAPullsTotalIsMadeOnceAndBounded) {
    struct Case {
        const char* name;
        std::int64_t total;
        qsizetype atLeast;
        qsizetype below;
    };
    const Case cases[] = {
        {"a store's count", 200000, 200000, 1 << 20},
        {"no count", -1, 0, 1},
        {"a count beyond any pull", 1000000000000, 1000000, 1 << 22},
    };
    for (const Case& c : cases) {
        QSet<QString> seen;
        reserveForTotal(seen, c.total);
        const qsizetype room = seen.capacity();
        EXPECT_GE(room, c.atLeast) << c.name;
        EXPECT_LT(room, c.below) << c.name;
        // The ids of the whole pull go in without the set growing again.
        for (std::int64_t i = 0; i < std::min<std::int64_t>(c.total, 200000); ++i) seen.insert(QString::number(i));
        if (c.total > 0) {
            EXPECT_EQ(seen.capacity(), room) << c.name;
        }
        // Room is never taken back.
        reserveForTotal(seen, 10);
        EXPECT_GE(seen.capacity(), room) << c.name;
    }
}

}  // namespace
}  // namespace vyk::test
