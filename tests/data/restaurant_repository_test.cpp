/*
 * Runs the restaurant repository against a real SQLite file in a temporary folder and checks the
 * stored rows with raw SQL, so the checks do not depend on the repository's own reads. Areas and
 * dining tables go in through upserts, and deleting them sets a status of 0 while the rows stay. A
 * repository object carries one location, and several of them may share one database. The cases
 * also cover what a watcher is told, what a failed statement leaves behind, and how a row looks as
 * text and as JSON.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/restaurant_rows.h"
#include "data/local/sql_row_json.h"
#include "data/repositories/local_restaurant_repository.h"
#include "domain/json.h"
#include "store_test_printers.h"

namespace vyk::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class RestaurantStoreTest : public ::testing::Test {
protected:
    // The order of these members matters: the database path comes from the folder and the
    // repository uses the database. Destruction runs in reverse, so the database goes before its
    // folder is removed.
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("vyk_pos.sqlite"))};
    LocalRestaurantRepository layout{db, QStringLiteral("L1")};

    /// "id:status:location" of every row of the table, by id.
    QStringList rows(const char* table, const char* key) {
        QStringList result;
        // The key column fills both places of %1. In SQL, joining text with a NULL gives NULL, so
        // the dereference below needs all three columns to be non-null. A deleted table T1 of
        // location L1 reads "T1:0:L1".
        const auto found = db.rawSelect(
            QStringLiteral("SELECT %1 || ':' || disp_status || ':' || location_id AS r FROM %2 ORDER BY %1")
                .arg(QString::fromUtf8(key), QString::fromUtf8(table)));
        for (const auto& row : found) result << *row.text(u"r");
        return result;
    }
    void table(const char* id, const char* area) {
        layout.upsertTable({.tableId = QString::fromUtf8(id),
                            .areaId = QString::fromUtf8(area),
                            .tableName = QStringLiteral("T ") + QString::fromUtf8(id),
                            .capacity = 4});
    }
};

TEST_F(RestaurantStoreTest, DeletingAnAreaMarksItAndAllItsTables) {
    layout.upsertArea({.areaId = QStringLiteral("A1"), .areaName = QStringLiteral("Hall")});
    layout.upsertArea({.areaId = QStringLiteral("A2"), .areaName = QStringLiteral("Garden")});
    table("T1", "A1");
    table("T2", "A1");
    table("T4", "A2");
    // T3 sits in area A1 but is written for location L2. It shows below that deleting the area
    // reaches its tables by area, whatever their location.
    LocalRestaurantRepository(db, QStringLiteral("L2"))
        .upsertTable(
            {.tableId = QStringLiteral("T3"), .areaId = QStringLiteral("A1"), .tableName = QStringLiteral("Far")});

    std::vector<QStringList> shown;
    const auto& areas = db.areas();
    // Subscribing delivers the current list at once, which is why shown.back() can be read before
    // any further write.
    Subscription watching =
        db.watch<db::Area>(areas, {.where = areas.column(u"disp_status").equals(QStringLiteral("1")) &&
                                            areas.column(u"location_id").equals(QStringLiteral("L1"))})
            .subscribe([&](const std::vector<db::Area>& list) {
                QStringList ids;
                for (const auto& a : list) ids << a.areaId;
                shown.push_back(ids);
            });
    EXPECT_THAT(shown.back(), UnorderedElementsAre(u"A1", u"A2"));

    layout.deleteArea(QStringLiteral("A1"));
    EXPECT_THAT(rows("areas", "area_id"), ElementsAre(u"A1:0:L1", u"A2:1:L1"));
    EXPECT_THAT(rows("dining_tables", "table_id"), ElementsAre(u"T1:0:L1", u"T2:0:L1", u"T3:0:L2", u"T4:1:L1"));
    EXPECT_THAT(shown.back(), ElementsAre(u"A2"));
    // The first entry came from subscribing and the second from the deletion, although that
    // changed both areas and dining_tables.
    EXPECT_EQ(shown.size(), 2u);  // one notice for both statements

    // T4 is the only table in A2. Deleting it must not touch the area, so A2 keeps status 1.
    layout.deleteTable(QStringLiteral("T4"));
    EXPECT_THAT(rows("areas", "area_id"), ElementsAre(u"A1:0:L1", u"A2:1:L1"));
    EXPECT_THAT(rows("dining_tables", "table_id"), ElementsAre(u"T1:0:L1", u"T2:0:L1", u"T3:0:L2", u"T4:0:L1"));

    // Bringing the area back keeps its row.
    const auto before = db.rawSelect(QStringLiteral("SELECT rowid AS r FROM areas WHERE area_id = 'A1'"));
    layout.upsertArea({.areaId = QStringLiteral("A1"), .areaName = QStringLiteral("Hall")});
    EXPECT_THAT(rows("areas", "area_id"), ElementsAre(u"A1:1:L1", u"A2:1:L1"));
    // Equal rowids show that the upsert changed the row in place. Deleting and inserting it again
    // would have given A1 a new rowid above that of A2.
    EXPECT_EQ(db.rawSelect(QStringLiteral("SELECT rowid AS r FROM areas WHERE area_id = 'A1'")).front().integer(u"r"),
              before.front().integer(u"r"));
}

TEST_F(RestaurantStoreTest, AFailedTableUpdateLeavesTheAreaAsItWas) {
    layout.upsertArea({.areaId = QStringLiteral("A1"), .areaName = QStringLiteral("Hall")});
    table("T1", "A1");
    // The trigger aborts any update of dining_tables, so the deletion cannot mark T1. The area
    // must then keep status 1 too, which needs both changes to share one transaction.
    db.execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON dining_tables "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(layout.deleteArea(QStringLiteral("A1")), db::SqlError);
    EXPECT_THAT(rows("areas", "area_id"), ElementsAre(u"A1:1:L1"));
    EXPECT_THAT(rows("dining_tables", "table_id"), ElementsAre(u"T1:1:L1"));
}

TEST_F(RestaurantStoreTest, UpsertsStampTheRepositoryLocation) {
    // An empty location is stored as empty text, hence "T1:1:" with nothing after the last colon.
    // The area "nowhere" has no row, and the upsert accepts it all the same.
    LocalRestaurantRepository signedOut(db, QString());
    signedOut.upsertTable({.tableId = QStringLiteral("T1"),
                           .areaId = QStringLiteral("nowhere"),
                           .tableName = QStringLiteral("One"),
                           .capacity = 2});
    EXPECT_THAT(rows("dining_tables", "table_id"), ElementsAre(u"T1:1:"));

    layout.upsertTable({.tableId = QStringLiteral("T1"),
                        .areaId = QStringLiteral("A9"),
                        .tableName = QStringLiteral("Window"),
                        .capacity = 6});
    const auto& tables = db.diningTables();
    // This call throws when several rows match, so it also proves that the second upsert rewrote
    // T1 and moved it to L1 without adding a row.
    const auto row = db.selectSingleOrNone<db::DiningTable>(tables);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->areaId, u"A9");
    EXPECT_EQ(row->tableLabel, u"Window");
    EXPECT_EQ(row->capacity, 6);
    EXPECT_EQ(row->locationId, u"L1");
    // The repository's tableName arrives in the row as tableLabel. The status is text, so the JSON
    // below quotes it, while capacity stays a number.
    EXPECT_EQ(db::rowText(*row),
              u"DiningTable(tableId: T1, areaId: A9, tableLabel: Window, capacity: 6, dispStatus: 1, locationId: L1)");
    EXPECT_EQ(json::dumpString(db::rowToJson(*row)),
              QStringLiteral(R"({"tableId":"T1","areaId":"A9","tableLabel":"Window","capacity":6,)"
                             R"("dispStatus":"1","locationId":"L1"})"));
}

}  // namespace
}  // namespace vyk::test
