// A file whose holds were kept one row per held item (schema 25) opens with
// the same holds, now as spans: the same rows and customers wait for the same
// servers, and each goes once its server is set again.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "application/providers/pending_sync_provider.h"
#include "data/pos_fixture.h"
#include "data/local/customer_upload_store.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/upload_holds.h"
#include "domain/date_time.h"

namespace vyk {
namespace {

// Rows kept from before the upgrade wait only for the first two servers. The third appears in no
// stored hold: it stands for the server in use when the file is upgraded, first named when a test
// leaves it or arrives at it.
const QString kUpgradeLegacy = QStringLiteral("http://legacy.shop.test:8180");
const QString kUpgradeV3 = QStringLiteral("https://api.shop.test:443");
const QString kUpgradeOther = QStringLiteral("https://127.0.0.1:8443");

// SetUp leaves a file on disk that claims schema 25, with no connection open. The upgrade runs
// when a test opens the path itself, so a test can still change the old file before that.
class UploadHoldsUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Ten rows queued by the owner: 1 to 4 before a switch from the legacy
        // service to V3, 5 to 7 before a switch from V3 to another server,
        // 8 to 10 since. Row 2 was sent before the first switch.
        {
            // The inner scope closes this connection before the file is opened again below.
            db::PosDatabase made(path);
            SyncQueue queue(made);
            for (int i = 1; i <= 10; ++i) {
                // In a new table the ids count up from 1, so entity E5 is the row with id 5. The
                // holds below name rows by id and the tests name them by entity.
                queue.enqueueSync(QStringLiteral("Invoice"), QStringLiteral("E%1").arg(i), QStringLiteral("{}"), owner);
            }
            // A sent row needs no hold, so 2 is missing from the ids below and nine of the ten
            // rows are left to send.
            queue.markSynced(2);
        }
        // This opening still finds the current schema; the statements below then turn it back by
        // hand. Their order matters: triggers go before the column, since SQLite refuses to drop a
        // column a trigger uses, and the held column must exist before the index that filters on
        // it. The customers come after the triggers are gone, so none fires for them.
        db::PosDatabase file(path);
        // Back to schema 25 as that build left it.
        for (const char* sql :
             {"DROP TRIGGER customers_upload_span_on_insert", "DROP TRIGGER customers_upload_span_on_mark",
              "DROP TABLE upload_spans", "ALTER TABLE customers DROP COLUMN upload_span",
              "ALTER TABLE sync_queue ADD COLUMN held INTEGER NOT NULL DEFAULT 0",
              "CREATE TABLE upload_holds (item_kind TEXT NOT NULL, item_id TEXT NOT NULL, server TEXT NOT NULL, "
              "PRIMARY KEY (item_kind, item_id))",
              "CREATE INDEX sync_queue_drain ON sync_queue (id, next_attempt_at, owner_account_id, owner_user_name, "
              "owner_location_id, sync_type) WHERE sync_status = 'PENDING' AND held = 0",
              "INSERT INTO customers (customer_id, customer_name, is_dirty) VALUES ('C-legacy', 'a', 1), "
              "('C-v3', 'b', 1), ('C-now', 'c', 1), ('C-clean', 'd', 0)",
              "PRAGMA user_version = 25"}) {
            file.execute(QString::fromUtf8(sql));
        }
        for (int id : {1, 3, 4}) hold(file, QStringLiteral("queue"), QString::number(id), kUpgradeLegacy);
        for (int id : {5, 6, 7}) hold(file, QStringLiteral("queue"), QString::number(id), kUpgradeV3);
        hold(file, QStringLiteral("customer"), QStringLiteral("C-legacy"), kUpgradeLegacy);
        hold(file, QStringLiteral("customer"), QStringLiteral("C-v3"), kUpgradeV3);
        // Schema 25 kept a hold twice, as a row in upload_holds and as this mark on the queue row,
        // so both are written for the same six ids.
        file.execute(QStringLiteral("UPDATE sync_queue SET held = 1 WHERE id IN (1, 3, 4, 5, 6, 7)"));
    }
    static void hold(db::PosDatabase& file, const QString& kind, const QString& id, const QString& server) {
        file.execute(QStringLiteral("INSERT INTO upload_holds (item_kind, item_id, server) VALUES (?, ?, ?)"),
                     {kind, id, server});
    }
    // Keeps the order the queue gives, so the comparisons in the tests check the sending order as
    // well as the set.
    QStringList drained(db::PosDatabase& database) {
        QStringList entities;
        for (const db::SyncQueueData& row : SyncQueue(database).pendingSync(DateTime::now(), owner))
            entities << row.entityId;
        return entities;
    }
    // Sorted, so the comparisons don't depend on the order the store returns; the limit of 100 is
    // far above the four customers.
    QStringList customers(db::PosDatabase& database) {
        QStringList ids;
        for (const db::Customer& customer : db::CustomerUploadStore(database).dirtyCustomers(std::nullopt, 100))
            ids << customer.customerId;
        ids.sort();
        return ids;
    }

    // Declared before path, which is built from it: members are initialized in this order.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pos.sqlite"));
    SyncOwner owner{QStringLiteral("A1"), QStringLiteral("quanly"), QStringLiteral("L1")};
};

TEST_F(UploadHoldsUpgradeTest, HeldItemsWaitForTheSameServersAndGoOnceEach) {
    // Opening the file runs the upgrade.
    db::PosDatabase database(path);
    EXPECT_EQ(drained(database), (QStringList{QStringLiteral("E8"), QStringLiteral("E9"), QStringLiteral("E10")}));
    EXPECT_EQ(customers(database), QStringList{QStringLiteral("C-now")});
    // The items not yet tied to a server: rows E8, E9 and E10 and the customer C-now, 3 + 1 = 4.
    EXPECT_EQ(db::upload_holds::countHoldable(database), 4);
    const PendingSyncList list = readPendingSyncList(database, std::nullopt);
    // Held rows are listed too: ten queued less the sent one. Index 0 is E1, 3 is E5 and 6 is E8,
    // as row 2 is absent.
    ASSERT_EQ(list.docs.size(), 9u);
    EXPECT_EQ(list.docs[0].heldServer, kUpgradeLegacy);
    EXPECT_EQ(list.docs[3].heldServer, kUpgradeV3);
    EXPECT_FALSE(list.docs[6].heldServer);
    EXPECT_TRUE(database.rawSelect(QStringLiteral("SELECT name FROM sqlite_master WHERE name IN "
                                                  "('upload_holds', 'sync_queue_drain')"))
                    .empty())
        << "the per-item holds and the index over their mark are gone";

    // The server current at the upgrade is left: its rows wait in turn.
    db::upload_holds::onServerChange(database, kUpgradeOther, kUpgradeLegacy);
    EXPECT_EQ(drained(database), (QStringList{QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E4")}));
    EXPECT_EQ(customers(database), QStringList{QStringLiteral("C-legacy")});

    db::upload_holds::onServerChange(database, kUpgradeLegacy, kUpgradeV3);
    EXPECT_EQ(drained(database), (QStringList{QStringLiteral("E5"), QStringLiteral("E6"), QStringLiteral("E7")}));
    EXPECT_EQ(customers(database), QStringList{QStringLiteral("C-v3")});
    // C-clean had no hold in the old file. Marked while V3 is current, it must join V3's items,
    // and so it disappears again at the next switch.
    database.execute(QStringLiteral("UPDATE customers SET is_dirty = 1 WHERE customer_id = 'C-clean'"));
    EXPECT_EQ(customers(database), (QStringList{QStringLiteral("C-clean"), QStringLiteral("C-v3")}))
        << "marked now: the current server's, not the first span's";

    // Back at the server of the upgrade, its own rows are free again: held rows have survived two
    // switches without being lost or mixed.
    db::upload_holds::onServerChange(database, kUpgradeV3, kUpgradeOther);
    EXPECT_EQ(drained(database), (QStringList{QStringLiteral("E8"), QStringLiteral("E9"), QStringLiteral("E10")}));
    EXPECT_EQ(customers(database), QStringList{QStringLiteral("C-now")});
}

TEST_F(UploadHoldsUpgradeTest, AFileWithoutHoldsGetsNoSpans) {
    // Must run before PosDatabase opens the file, as the upgrade reads this table. The held marks
    // of six queue rows stay at 1, so the nine rows expected below also show that the upgrade goes
    // by the holds and not by the marks.
    db::test::RawFile(path).exec(QStringLiteral("DELETE FROM upload_holds"));
    db::PosDatabase database(path);
    EXPECT_EQ(drained(database).size(), 9u);
    EXPECT_TRUE(database.rawSelect(QStringLiteral("SELECT span_id FROM upload_spans")).empty());
    // With no spans yet, this is the first switch the file knows: all nine rows and the three
    // marked customers now wait for the server left, and nothing is due to the new one.
    db::upload_holds::onServerChange(database, kUpgradeLegacy, kUpgradeV3);
    EXPECT_TRUE(drained(database).isEmpty());
    EXPECT_TRUE(customers(database).isEmpty()) << "marked before the first switch: the server left's";
}

}  // namespace
}  // namespace vyk
