/*
 * Proves what PosDatabase does to a database file: a new one gets the current tables and triggers,
 * older ones are upgraded, newer ones are left alone, and a failed upgrade changes nothing. Most
 * tests follow one path: buildFixture writes a file of some version with bare SQLite, raw SQL adds
 * rows, a PosDatabase opens it, and RawFile reads the result back. The layer under test therefore
 * never vouches for itself. The fixture shares one temporary path and one log capture among the
 * steps of a test, and the captured warnings show whether a step met something unexpected.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "data/local/app_setting_row.h"
#include "data/local/pos_database.h"
#include "pos_fixture.h"

namespace vyk::db::test {
namespace {

// Keeps the declaration order, so a caller can compare it directly when order matters or pass it
// through sorted() when it does not.
QStringList declaredColumns(const TableSchema& table) {
    QStringList names;
    for (const ColumnDef& column : table.columns()) names << column.sqlName;
    return names;
}

QStringList schemaOrder() {
    QStringList names;
    for (const TableSchema* table : posSchemaTables()) names << table->sqlName();
    return names;
}

// Takes the list by value, because QStringList::sort works in place and the caller's list must
// keep its order.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Members are initialised in the order they are declared: path is computed from dir, so dir has to
// stay first. Every test gets its own fixture object and with it a new, empty directory.
class PosDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("vyk_pos.sqlite"));
    LogCapture log;

    /// Opens the file through a PosDatabase and closes it again.
    void open() {
        // The object is local so that its connection is gone before the test reads the file with
        // RawFile.
        PosDatabase db(path);
        db.open();
    }
    // Plants two sync marks and one unrelated setting, which makes the row count of app_settings a
    // probe: 3 means nothing was cleared, 1 means the marks went and pos.token stayed.
    void addSyncMarks() {
        RawFile file(path);
        // There is no column list, so this works for fixture versions in which app_settings has
        // exactly two columns.
        file.exec(
            QStringLiteral("INSERT INTO app_settings VALUES ('sync.lastSync.products.L1', 'x'), "
                           "('sync.lastSync.products.L2', 'y'), ('pos.token', 'T1')"));
    }
    /// Every table has exactly its declared columns (in any order: added
    /// columns come last in an upgraded file).
    void expectCurrentSchema() {
        RawFile file(path);
        EXPECT_EQ(sorted(file.tables()), sorted(schemaOrder()));
        for (const TableSchema* table : posSchemaTables()) {
            EXPECT_EQ(sorted(file.columns(table->sqlName())), sorted(declaredColumns(*table)))
                << table->sqlName().toStdString();
        }
        EXPECT_EQ(file.version(), 28);
        // The whole list is compared, so an extra trigger fails as surely as a missing one. The
        // names are in alphabetical order to match the ORDER BY.
        EXPECT_EQ(file.column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' ORDER BY name")),
                  (QStringList{QStringLiteral("customers_upload_span_on_insert"),
                               QStringLiteral("customers_upload_span_on_mark"),
                               QStringLiteral("sync_queue_keys_on_insert"),
                               QStringLiteral("sync_queue_keys_on_payload")}));
    }
};

TEST_F(PosDatabaseTest, ANewFileGetsTheEighteenTablesAndVersion28) {
    PosDatabase db(path);
    EXPECT_FALSE(QFile::exists(path)) << "nothing on disk before the first query";
    EXPECT_EQ(db.schemaVersion(), 28);
    // A read that has to go to the file, so the shell further down finds one with its schema in
    // place. An unknown key gives an empty optional, not an error.
    EXPECT_FALSE(db.getSetting(QStringLiteral("anything")).has_value());
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();

    QStringList accessorOrder;
    for (const SqlTable* table : db.allTables()) accessorOrder << table->sqlName();
    EXPECT_EQ(accessorOrder, schemaOrder());
    EXPECT_EQ(accessorOrder.size(), 18);
    EXPECT_EQ(&db.posSessions(), &db.posSessions()) << "table objects are kept";

    // Read back by the SQLite shell, a reader that is not ours.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    ASSERT_FALSE(shell.isEmpty()) << "the sqlite3 shell is missing; scripts/setup installs it";
    QProcess process;
    // The options give one bare line per row. Ordering sqlite_master by rowid gives creation
    // order, and the name filter drops SQLite's own objects, such as the sqlite_sequence table
    // that AUTOINCREMENT brings. The PosDatabase is still open here, so the shell, as another
    // process, sees nothing but committed work.
    process.start(shell, {QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-list"), path,
                          QStringLiteral("PRAGMA user_version; SELECT name || '|' || sql FROM sqlite_master WHERE "
                                         "name NOT LIKE 'sqlite%' ORDER BY rowid;")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // 1 version line + 18 tables + 4 triggers = 23. Output is split at newlines, so a stored
    // statement that contained a line break would upset this count. Once the version is taken off,
    // tables are at 0 to 17 and triggers at 18 to 21.
    ASSERT_EQ(lines.size(), 23);
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("28"));
    for (int i = 0; i < 18; ++i) {
        const TableSchema& table = *posSchemaTables()[static_cast<std::size_t>(i)];
        // SQLite keeps the statement as written, without "IF NOT EXISTS" and ";".
        QString expected = table.createTableSql();
        expected.replace(QStringLiteral("CREATE TABLE IF NOT EXISTS "), QStringLiteral("CREATE TABLE "));
        expected.chop(1);
        EXPECT_EQ(lines[i], table.sqlName() + u'|' + expected);
    }
    EXPECT_TRUE(lines[18].startsWith(QStringLiteral("customers_upload_span_on_insert|CREATE TRIGGER")));
    EXPECT_TRUE(lines[19].startsWith(QStringLiteral("customers_upload_span_on_mark|CREATE TRIGGER")));
    EXPECT_TRUE(lines[20].startsWith(QStringLiteral("sync_queue_keys_on_insert|CREATE TRIGGER")));
    EXPECT_TRUE(lines[21].startsWith(QStringLiteral("sync_queue_keys_on_payload|CREATE TRIGGER")));
}

// Needs no database, as it compares generated text alone. SQLite stores a table's statement as
// written, so a change in column order, default or quoting shows up here even when the schema
// would still work.
TEST(PosSchema, ExactDefinitionsOfTablesWithKeysChecksAndAutoIncrement) {
    EXPECT_EQ(PosSessionsTable::tableSchema().createTableSql(),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"pos_sessions\" (\"session_id\" TEXT NOT NULL, "
                             "\"location_id\" TEXT NOT NULL, \"open_user\" TEXT NOT NULL, \"opened_at\" INTEGER NOT "
                             "NULL, \"opening_cash\" TEXT NOT NULL DEFAULT '0', \"closed_at\" INTEGER NULL, "
                             "\"counted_cash\" TEXT NULL, \"note\" TEXT NULL, PRIMARY KEY (\"session_id\"));"));
    // The key is written on the column itself, because SQLite accepts AUTOINCREMENT nowhere but on
    // an INTEGER PRIMARY KEY column. The other tables name their key in a clause at the end.
    EXPECT_EQ(
        SyncQueueTable::tableSchema().createTableSql(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_queue\" (\"id\" INTEGER NOT NULL PRIMARY KEY "
                       "AUTOINCREMENT, \"sync_type\" TEXT NOT NULL, \"entity_id\" TEXT NOT NULL, \"payload\" TEXT "
                       "NOT NULL, \"sync_status\" TEXT NOT NULL DEFAULT 'PENDING', \"attempts\" INTEGER NOT NULL "
                       "DEFAULT 0, \"last_error\" TEXT NULL, \"created_at\" INTEGER NOT NULL, \"synced_at\" "
                       "INTEGER NULL, \"owner_account_id\" TEXT NULL, \"owner_user_name\" TEXT NULL, "
                       "\"owner_location_id\" TEXT NULL, \"next_attempt_at\" INTEGER NULL, \"order_code\" TEXT NULL, "
                       "\"session_id\" TEXT NULL, \"customer_id\" TEXT NULL);"));
    // The key puts location_id before prefix although the columns are declared the other way
    // round: key order is set apart from column order and decides how the key's index can be
    // searched.
    EXPECT_EQ(TransactionCodesTable::tableSchema().createTableSql(),
              QStringLiteral("CREATE TABLE IF NOT EXISTS \"transaction_codes\" (\"prefix\" TEXT NOT NULL, "
                             "\"location_id\" TEXT NOT NULL DEFAULT '', \"max_code\" INTEGER NOT NULL DEFAULT 0, "
                             "PRIMARY KEY (\"location_id\", \"prefix\"));"));
    EXPECT_TRUE(ProductUnitsTable::tableSchema().createTableSql().contains(
        QStringLiteral("\"is_default\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_default\" IN (0, 1)), PRIMARY KEY "
                       "(\"product_id\", \"product_unit_id\"));")));
    // SQLite refuses to add a NOT NULL column without a non-null default, so the default has to be
    // part of the generated statement. Existing rows then read as 0.
    EXPECT_EQ(CustomersTable::tableSchema().addColumnSql(u"is_dirty"),
              QStringLiteral("ALTER TABLE \"customers\" ADD COLUMN \"is_dirty\" INTEGER NOT NULL DEFAULT 0 CHECK "
                             "(\"is_dirty\" IN (0, 1));"));
    const TableSchema& dining = DiningTablesTable::tableSchema();
    // The name in the file and the name of the field may differ. Upgrades and raw SQL have to use
    // sqlName.
    EXPECT_EQ(dining.columns()[2].sqlName, QStringLiteral("table_name"));
    EXPECT_EQ(dining.columns()[2].fieldName, QStringLiteral("tableLabel"));
    EXPECT_TRUE(PosDatabase::defaultPath().endsWith(QStringLiteral("/vyk_pos.sqlite")));
}

TEST_F(PosDatabaseTest, Version1And3FilesAreRebuiltEmptyByStep4) {
    for (int version : {1, 3}) {
        SCOPED_TRACE(version);
        // Both passes use the same path. Without the removal the second buildFixture would meet
        // the upgraded tables of the first, keep them because of IF NOT EXISTS, and merely set the
        // version to 3.
        QFile::remove(path);
        buildFixture(path, version);
        {
            RawFile file(path);
            file.exec(
                QStringLiteral("INSERT INTO products (product_id, product_code, product_name) VALUES ('p', 'c', 'n')"));
            file.exec(
                QStringLiteral("INSERT INTO orders (order_id, account_id, account_no, location_id, payload) "
                               "VALUES ('o', 'a', 'n', 'l', '{}')"));
        }
        open();
        expectCurrentSchema();
        RawFile file(path);
        EXPECT_EQ(file.tables(), schemaOrder()) << "created again in schema order";
        for (const TableSchema* table : posSchemaTables()) {
            // Compared unsorted on purpose. ALTER TABLE appends its column at the end, so a match
            // in declared order points to tables created whole.
            EXPECT_EQ(file.columns(table->sqlName()), declaredColumns(*table)) << "steps 5 to 22 did not run";
            EXPECT_EQ(file.count(table->sqlName()), 0);
        }
    }
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();
}

// Unlike version 3, version 4 is upgraded in place. The surviving pos.token row shows that
// app_settings was not recreated, while both sync marks were removed on the way.
TEST_F(PosDatabaseTest, Version4RunsSteps5To24) {
    buildFixture(path, 4);
    addSyncMarks();
    open();
    expectCurrentSchema();
    RawFile file(path);
    EXPECT_EQ(file.column(QStringLiteral("SELECT key FROM app_settings")), QStringList{QStringLiteral("pos.token")});
    EXPECT_TRUE(log.warnings().isEmpty()) << log.warnings().join(u'\n').toStdString();
}

TEST_F(PosDatabaseTest, Version12LosesTheRestaurantLayoutAndKeepsTheRest) {
    buildFixture(path, 12);
    {
        RawFile file(path);
        file.exec(QStringLiteral("INSERT INTO areas (area_id, area_name) VALUES ('a1', 'Hall')"));
        file.exec(QStringLiteral("INSERT INTO dining_tables (table_id, table_name) VALUES ('t1', 'T1')"));
        file.exec(
            QStringLiteral("INSERT INTO product_printers (printer_id, product_id, printer_name) VALUES "
                           "('k', 'p', 'Kitchen')"));
        file.exec(QStringLiteral("INSERT INTO customers (customer_id, customer_name) VALUES ('c1', 'Lan')"));
    }
    open();
    expectCurrentSchema();
    RawFile file(path);
    EXPECT_EQ(file.count(QStringLiteral("areas")) + file.count(QStringLiteral("dining_tables")) +
                  file.count(QStringLiteral("product_printers")),
              0);
    // Joining with || gives NULL as soon as one part is NULL, so this text also proves that
    // neither flag is null. The id c1 does not have the form that gets marked for upload, hence
    // is_dirty 0.
    EXPECT_EQ(file.value(QStringLiteral("SELECT customer_name || '/' || is_dirty || '/' || is_default FROM customers")),
              QStringLiteral("Lan/0/0"));
}

TEST_F(PosDatabaseTest, Version15RebuildsProductUnits) {
    buildFixture(path, 15);
    addSyncMarks();
    {
        RawFile file(path);
        file.exec(QStringLiteral(
            "INSERT INTO product_units (product_id, product_unit_id, unit_name) VALUES ('p', 'u', 'box')"));
        file.exec(
            QStringLiteral("INSERT INTO products (product_id, product_code, product_name) VALUES ('p', 'c', 'n')"));
    }
    open();
    expectCurrentSchema();
    RawFile file(path);
    // The unit row is lost and the product row with the same product_id stays, so the rebuild is
    // confined to product_units. The single setting left is pos.token.
    EXPECT_EQ(file.count(QStringLiteral("product_units")), 0);
    EXPECT_EQ(file.count(QStringLiteral("products")), 1);
    EXPECT_EQ(file.count(QStringLiteral("app_settings")), 1);
}

TEST_F(PosDatabaseTest, Version20AddsTheLastColumns) {
    buildFixture(path, 20);
    addSyncMarks();
    open();
    expectCurrentSchema();
    EXPECT_EQ(RawFile(path).count(QStringLiteral("app_settings")), 1);
}

TEST_F(PosDatabaseTest, CurrentAndNewerFilesAreLeftAsTheyAre) {
    buildFixture(path, 28);
    addSyncMarks();
    open();
    EXPECT_EQ(RawFile(path).count(QStringLiteral("app_settings")), 3) << "no step ran";
    EXPECT_TRUE(log.warnings().isEmpty());

    RawFile(path).exec(QStringLiteral("PRAGMA user_version = 29"));
    PosDatabase db(path);
    // Opening is lazy, so a write is what brings the version check about. It also shows that a
    // newer file remains usable: 3 settings become 4.
    db.setSetting(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(RawFile(path).version(), 29) << "a newer build's file keeps its version";
    EXPECT_EQ(RawFile(path).count(QStringLiteral("app_settings")), 4);
    ASSERT_EQ(log.warnings().size(), 1);
    EXPECT_TRUE(log.warnings()[0].startsWith(QStringLiteral("db database file version 29 is newer")));
}

TEST_F(PosDatabaseTest, AColumnThatExistsIsSkippedWithTheStepsWarning) {
    buildFixture(path, 4);
    // One column per table is added ahead of time. The schema check below still passes, so a
    // column that exists is skipped by itself and the remaining columns are added.
    RawFile(path).exec(ProductsTable::tableSchema().addColumnSql(u"barcode"));
    RawFile(path).exec(CustomersTable::tableSchema().addColumnSql(u"email"));
    open();
    expectCurrentSchema();
    EXPECT_EQ(log.warnings(), (QStringList{QStringLiteral("db addColumn skipped (v5 migration)"),
                                           QStringLiteral("db addColumn skipped (v5 migration)")}));
    // The records are static and outlive each open(), so they are cleared to judge the second one
    // alone. Had the version not been written, the steps would run again and warn about columns
    // already there.
    log.records().clear();
    open();
    EXPECT_TRUE(log.warnings().isEmpty()) << "22 was written: the next start runs nothing";
}

TEST_F(PosDatabaseTest, AFileLeftHalfUpgradedStillOpens) {
    // As an earlier build left a file when it stopped during its upgrade: the
    // columns of steps 5 to 9 are there, the version still says 4.
    buildFixture(path, 9);
    // Turns the version back while the columns stay, so steps 5 to 9 meet their own work again.
    // Warnings are not checked, since skipped columns cause them.
    RawFile(path).exec(QStringLiteral("PRAGMA user_version = 4"));
    open();
    expectCurrentSchema();
}

TEST_F(PosDatabaseTest, AFailedUpgradeLeavesTheFileAsItWasAndIsRemembered) {
    buildFixture(path, 4);
    addSyncMarks();
    RawFile(path).exec(QStringLiteral("DROP TABLE customers"));  // step 7 cannot add its columns

    PosDatabase db(path);
    QString first;
    try {
        db.open();
        FAIL() << "the upgrade should fail";
    } catch (const SqlError& error) {
        first = error.message();
        EXPECT_TRUE(first.contains(QStringLiteral("customers"))) << first.toStdString();
    }
    // Uses the same object again: it must repeat the stored error, not retry the upgrade.
    try {
        db.getSetting(QStringLiteral("pos.token"));
        FAIL();
    } catch (const SqlError& error) {
        EXPECT_EQ(error.message(), first) << "every later operation fails with the same error";
    }
    {
        RawFile file(path);
        // Version, columns and settings are all as before, so the steps that had already succeeded
        // were undone together with the one that failed.
        EXPECT_EQ(file.version(), 4);
        EXPECT_FALSE(file.columns(QStringLiteral("products")).contains(QStringLiteral("barcode")))
            << "steps 5 and 6 were rolled back";
        EXPECT_EQ(file.count(QStringLiteral("app_settings")), 3);
    }

    // Once the cause is gone, the next start upgrades the file.
    for (const auto& [table, columns] : schemaAt(4)) {
        // Restores customers with its version 4 columns. With the current columns the steps would
        // find them present and skip them, and the retry would prove less.
        if (table->sqlName() != QStringLiteral("customers")) continue;
        const TableSchema old(table->sqlName(), table->rowClassName(), table->companionClassName(), columns,
                              {QStringLiteral("customer_id")});
        RawFile(path).exec(old.createTableSql());
    }
    // A new object is needed because the first one keeps its error. That one is still alive, so it
    // must not have left a transaction holding the file locked.
    PosDatabase again(path);
    EXPECT_EQ(again.getSetting(QStringLiteral("pos.token")), QStringLiteral("T1"));
    expectCurrentSchema();
}

TEST_F(PosDatabaseTest, Step15MarksRecentLocalCustomersForUpload) {
    EXPECT_EQ(PosMigrations::customerMarkBound(), 459302400000) << "Vietnam has no daylight saving";
    buildFixture(path, 14);
    {
        RawFile file(path);
        // After AC come the bound and 01 in the first row (459302400000, 01) and one less and 01
        // in the second (459302399999, 01), so the two lie right on either side of it. The first
        // is marked, so the bound is inclusive. The rest fail on form: no AC, an x among the
        // digits, or no digits at all; "later" has the form and lies above.
        file.exec(QStringLiteral(
            "INSERT INTO customers (customer_id, customer_name) VALUES "
            "('AC45930240000001', 'at the bound'), ('AC45930239999901', 'before'), ('45930240000001', 'fourteen'), "
            "('AC9999999999x901', 'not digits'), ('AC99999999999901', 'later'), ('server-id', 'server')"));
    }
    open();
    RawFile file(path);
    EXPECT_EQ(file.column(QStringLiteral("SELECT customer_name FROM customers WHERE is_dirty = 1 ORDER BY rowid")),
              (QStringList{QStringLiteral("at the bound"), QStringLiteral("later")}));
}

}  // namespace
}  // namespace vyk::db::test
