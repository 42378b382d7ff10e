/*
 * Exercises the SQL layer through a small "things" table: schema text, row and change-set
 * conversion, integrity checks, queries, transactions, watchers and opening. A change set
 * separates absent fields from present nulls, and the checks run on it before any SQL does. Writes
 * made through the typed calls notify watchers of the table once the outermost transaction
 * commits, while raw statements notify only for tables they name. The database opens its file on
 * first use and remembers a failed opening. Where exact SQLite behaviour matters, results are
 * compared with raw queries or a separate SQLite connection.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "data/local/app_setting_row.h"
#include "data/local/pos_session_row.h"
#include "data/local/sql_row_json.h"
#include "sql_test_database.h"

namespace vyk::db::test {
namespace {

// Builds a local time from its parts. The result is dereferenced unchecked, so pass only dates and
// times that exist.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return *DateTime::local(y, mo, d, h, mi, s, ms);
}

class SqlMachinery : public ::testing::Test {
protected:
    // The folder must come first, since the database path is built from it. The reference to
    // things points into db and is valid only as long as db is.
    QTemporaryDir dir;
    ThingsDatabase db{dir.filePath(QStringLiteral("things.sqlite"))};
    const SqlTable& things = db.things;

    // Sorting by the key lets the tests address rows by position.
    std::vector<Thing> all() { return db.select<Thing>(things, {.orderBy = {things.column(u"thing_id").asc()}}); }
    // Inserts with a derived name, "n a" for the id "a". An id already in the table makes it throw
    // SqlError.
    void add(const QString& id, std::int64_t count = 0) {
        db.insert(things, ThingsCompanion{.thingId = id, .thingName = QStringLiteral("n ") + id, .count = count});
    }
};

TEST(SqlSchema, WritesTheExactTableDefinition) {
    EXPECT_EQ(
        thingsSchema().createTableSql(),
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"things\" (\"thing_id\" TEXT NOT NULL, \"thing_name\" TEXT NOT "
                       "NULL, \"count\" INTEGER NOT NULL DEFAULT 0, \"is_done\" INTEGER NOT NULL DEFAULT 0 CHECK "
                       "(\"is_done\" IN (0, 1)), \"made_at\" INTEGER NULL, \"amount\" TEXT NOT NULL DEFAULT '0', "
                       "\"note\" TEXT NULL, PRIMARY KEY (\"thing_id\"));"));
    // The column is looked up by its SQL name, and the last check of this test shows that an
    // unknown name throws before any SQL text is returned.
    EXPECT_EQ(thingsSchema().addColumnSql(u"note"),
              QStringLiteral("ALTER TABLE \"things\" ADD COLUMN \"note\" TEXT NULL;"));
    EXPECT_EQ(thingsSchema().dropTableSql(), QStringLiteral("DROP TABLE IF EXISTS \"things\";"));
    // A quote inside a default must be doubled, or it would end the SQL text early.
    EXPECT_EQ(ColumnDef::text(QStringLiteral("label")).withDefault(QStringLiteral("it's")).definitionSql(),
              QStringLiteral("\"label\" TEXT NOT NULL DEFAULT 'it''s'"));
    // SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, so here the key
    // is part of the column and not a separate clause as in things.
    EXPECT_EQ(ColumnDef::autoIncrementKey(QStringLiteral("id")).definitionSql(),
              QStringLiteral("\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT"));
    EXPECT_THROW(thingsSchema().addColumnSql(u"missing"), std::invalid_argument);
}

TEST(SqlRows, TextAndJsonForms) {
    const AppSetting setting{QStringLiteral("session.lastLocationId"), QStringLiteral("12")};
    EXPECT_EQ(rowText(setting), QStringLiteral("AppSetting(key: session.lastLocationId, value: 12)"));
    EXPECT_EQ(json::dump(rowToJson(setting)), QByteArray(R"({"key":"session.lastLocationId","value":"12"})"));
    // The change set prints each field as Value(...) or Value.absent(). It also has a rowid, which
    // the row type lacks.
    EXPECT_EQ(changeText(AppSettingsCompanion::insert(setting.key, setting.value)),
              QStringLiteral("AppSettingsCompanion(key: Value(session.lastLocationId), value: Value(12), rowid: "
                             "Value.absent())"));

    const Thing thing{QStringLiteral("t1"),           QStringLiteral("Tea"),  3,           true,
                      at(2024, 3, 5, 14, 30, 0, 250), QStringLiteral("12.5"), std::nullopt};
    EXPECT_EQ(rowText(thing), QStringLiteral("Thing(thingId: t1, thingName: Tea, count: 3, isDone: true, madeAt: "
                                             "2024-03-05 14:30:00.250, amount: 12.5, note: null)"));
    const Json json = rowToJson(thing);
    // JSON carries the date-time as milliseconds since the epoch, so the 250 ms survive this round
    // trip. The database column keeps whole seconds only.
    EXPECT_EQ(json.at("madeAt").get<std::int64_t>(), thing.madeAt->millisecondsSinceEpoch());
    EXPECT_TRUE(json.at("note").is_null());
    EXPECT_EQ(rowFromJson<Thing>(json), thing);

    // Reading the JSON form: a date-time may be text; a missing optional is fine,
    // a missing required field or a wrong type is not.
    Json text = json;
    // This text names no zone, so it has to be read as local time to equal the instant in thing.
    text["madeAt"] = "2024-03-05T14:30:00.250";
    text.erase("note");
    EXPECT_EQ(rowFromJson<Thing>(text), thing);
    Json missing = json;
    missing.erase("thingName");
    EXPECT_THROW(rowFromJson<Thing>(missing), std::invalid_argument);
    Json wrong = json;
    // The text "3" is refused although it looks like a number: reading JSON is strict, unlike
    // reading database columns.
    wrong["count"] = "3";
    EXPECT_THROW(rowFromJson<Thing>(wrong), std::invalid_argument);
}

TEST(SqlRows, EqualityHashAndColumnMaps) {
    const Thing a{QStringLiteral("t1"), QStringLiteral("Tea"), 3, false, at(2024, 1, 1), QStringLiteral("1"), {}};
    Thing b = a;
    b.madeAt = a.madeAt->toUtc();  // the same instant in another zone
    EXPECT_EQ(a, b);
    // Equality compares the instant and ignores the zone, so the hash must ignore it too.
    // Otherwise equal rows would land in different places of a hash container.
    EXPECT_EQ(rowHash(a), rowHash(b));
    b.note = QStringLiteral("x");
    EXPECT_FALSE(a == b);

    // Setting note to nullopt means "write a null", while leaving it out means "do not touch it".
    // The map therefore has two entries, in column order, and the second is null.
    const ThingsCompanion change{.thingName = QStringLiteral("Tea"), .note = std::nullopt};
    const auto map = columnMap(change);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].first, QStringLiteral("thing_name"));
    EXPECT_EQ(map[1].first, QStringLiteral("note"));
    EXPECT_TRUE(isNull(map[1].second));
    EXPECT_EQ(change, (ThingsCompanion{.thingName = QStringLiteral("Tea"), .note = std::nullopt}));
    EXPECT_FALSE(change == (ThingsCompanion{.thingName = QStringLiteral("Tea")}));
    EXPECT_EQ(columnMap(a).size(), 7u);
    // Of the seven columns only note is null in this row, so treating nulls as absent leaves six.
    EXPECT_EQ(columnMap(a, /*nullsAsAbsent=*/true).size(), 6u);
}

TEST_F(SqlMachinery, IntegrityCheckFailsBeforeAnySql) {
    // Only count is given, so both required texts are reported in one error, in column order.
    // Columns that have a default or allow null may be absent.
    try {
        db.insert(things, ThingsCompanion{.count = 2});
        FAIL() << "insert passed the check";
    } catch (const InvalidDataError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Sorry, ThingsCompanion(thingId: Value.absent(), thingName: Value.absent(), count: "
                                 "Value(2), isDone: Value.absent(), madeAt: Value.absent(), amount: Value.absent(), "
                                 "note: Value.absent(), rowid: Value.absent()) cannot be used for that because: \n"
                                 "• thingId: This value was required, but isn't present\n"
                                 "• thingName: This value was required, but isn't present\n"));
    }
    EXPECT_TRUE(all().empty());

    // The spelled-out case of pos_sessions: the field is named in camelCase.
    const SqlTable sessions(db, PosSessionsTable::tableSchema());
    const auto failures = sessions.validateIntegrity(
        PosSessionsCompanion{
            .locationId = QStringLiteral("L"), .openUser = QStringLiteral("u"), .openedAt = DateTime()},
        true);
    // The second argument of the check says whether this is an insert. With true, absent required
    // columns are failures, and only sessionId is one here.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(TableSchema::integrityMessage(QStringLiteral("X"), failures),
              QStringLiteral("Sorry, X cannot be used for that because: \n• sessionId: This value was required, but "
                             "isn't present\n"));
    EXPECT_TRUE(sessions.validateIntegrity(PosSessionsCompanion{.countedCash = std::nullopt}, false).empty())
        << "an update needs no required columns, and a nullable column takes a null";
    EXPECT_THROW(sessions.validateIntegrity(ThingsCompanion{}, false), std::logic_error)
        << "a change set of another table";
}

TEST_F(SqlMachinery, NullInNotNullColumnWithDefaultFailsTheCheck) {
    // opening_cash is NOT NULL DEFAULT '0'; note is nullable.
    struct Session {
        QString id;
        std::optional<QString> openingCash;
    };
    const TableSchema schema(QStringLiteral("s"), QStringLiteral("S"), QStringLiteral("SCompanion"),
                             {ColumnDef::text(QStringLiteral("id")),
                              ColumnDef::decimal(QStringLiteral("opening_cash")).withDefault(QStringLiteral("0"))},
                             {QStringLiteral("id")});
    // FieldValue() is a present null and std::nullopt an absent field. SQL uses a default only
    // when the column is left out, so an explicit null fails although opening_cash has one.
    const auto failures = schema.checkIntegrity({FieldValue(QStringLiteral("a")), FieldValue()}, true);
    ASSERT_EQ(failures.size(), 1u);
    // The reported name is derived from the column name: opening_cash becomes openingCash.
    EXPECT_EQ(failures[0].field, QStringLiteral("openingCash"));
    EXPECT_EQ(failures[0].message, QStringLiteral("This column is not nullable and doesn't have a default value. Null "
                                                  "fields thus can't be inserted."));
    EXPECT_TRUE(schema.checkIntegrity({FieldValue(QStringLiteral("a")), std::nullopt}, true).empty());
}

TEST_F(SqlMachinery, StoresEachKindAndReadsItBack) {
    const DateTime withMillis = at(2024, 3, 5, 14, 30, 15, 678);
    // insert returns the rowid of the new row, which is 1 in an empty table.
    const std::int64_t id = db.insert(
        things,
        ThingsCompanion{
            .thingId = QStringLiteral("a"), .thingName = QStringLiteral("Tea"), .isDone = true, .madeAt = withMillis});
    EXPECT_EQ(id, 1);
    const auto rows = all();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].count, 0) << "absent column takes its default";
    EXPECT_EQ(rows[0].amount, QStringLiteral("0"));
    EXPECT_TRUE(rows[0].isDone);
    EXPECT_FALSE(rows[0].note.has_value());
    ASSERT_TRUE(rows[0].madeAt.has_value());
    EXPECT_EQ(*rows[0].madeAt, at(2024, 3, 5, 14, 30, 15)) << "the fraction of the second is dropped";
    EXPECT_FALSE(rows[0].madeAt->isUtc());
    EXPECT_EQ(rowToJson(rows[0]).at("madeAt").get<std::int64_t>() % 1000, 0);

    const auto stored = db.rawSelect(QStringLiteral("SELECT made_at, is_done, typeof(amount) AS t FROM things"));
    // Date-times are stored as whole seconds since the epoch: 14:30:15.678 is kept as 14:30:15,
    // and the 678 ms cannot be recovered.
    EXPECT_EQ(stored[0].integer(u"made_at"), withMillis.millisecondsSinceEpoch() / 1000);
    EXPECT_EQ(stored[0].integer(u"is_done"), 1);
    EXPECT_EQ(stored[0].text(u"t"), QStringLiteral("text"));

    // Lenient reads: an integer column holding a real or a text; a boolean of 2.
    db.execute(
        QStringLiteral("INSERT INTO things (thing_id, thing_name, count, is_done, amount) "
                       "VALUES ('b', 'x', 7.9, 1, 5), ('c', 'y', '42abc', 1, 'z')"));
    // The table's CHECK allows only 0 and 1 in is_done, so it must be switched off before a 2 can
    // be stored.
    db.execute(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
    db.execute(QStringLiteral("UPDATE things SET is_done = 2 WHERE thing_id = 'c'"));
    const auto lenient = all();
    // 7.9 is cut to 7, not rounded. SQLite keeps '42abc' as text even in an INTEGER column, and
    // reading it as an integer takes the leading digits, 42. The number 5 became the text "5" on
    // storing, because amount is a TEXT column.
    EXPECT_EQ(lenient[1].count, 7);
    EXPECT_EQ(lenient[1].amount, QStringLiteral("5"));
    EXPECT_EQ(lenient[2].count, 42);
    EXPECT_TRUE(lenient[2].isDone);
}

TEST_F(SqlMachinery, NullInANonNullableFieldFailsTheRead) {
    // The row is made by a SELECT of constants, because the table's NOT NULL on thing_id would
    // refuse to store it.
    const auto rows = db.rawSelect(QStringLiteral(
        "SELECT NULL AS thing_id, 'n' AS thing_name, 0 AS count, 0 AS is_done, NULL AS made_at, '0' AS amount, "
        "NULL AS note"));
    EXPECT_THROW(things.mapRow<Thing>(rows[0]), SqlError);
    const auto prefixed = db.rawSelect(QStringLiteral(
        "SELECT 'a' AS \"t.thing_id\", 'n' AS \"t.thing_name\", 4 AS \"t.count\", 1 AS \"t.is_done\", NULL AS "
        "\"t.made_at\", '0' AS \"t.amount\", 'x' AS \"t.note\""));
    // With the prefix "t", mapRow looks for "t.thing_id" and so on. This lets one result row hold
    // the columns of several tables without their names clashing.
    const Thing thing = things.mapRow<Thing>(prefixed[0], QStringLiteral("t"));
    EXPECT_EQ(thing.count, 4);
    EXPECT_EQ(thing.note, QStringLiteral("x"));
}

TEST_F(SqlMachinery, InsertOrUpdateKeepsAbsentColumns) {
    db.insert(things, ThingsCompanion{.thingId = QStringLiteral("a"),
                                      .thingName = QStringLiteral("Tea"),
                                      .count = 5,
                                      .note = QStringLiteral("keep")});
    // The key exists, so only the given columns are written. Replacing the whole row would have
    // reset count from 5 to its default 0 and note to null.
    db.insertOrUpdate(things, ThingsCompanion{.thingId = QStringLiteral("a"), .thingName = QStringLiteral("Coffee")});
    db.insertOrUpdate(things, ThingsCompanion{.thingId = QStringLiteral("b"), .thingName = QStringLiteral("Milk")});
    const auto rows = all();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].thingName, QStringLiteral("Coffee"));
    EXPECT_EQ(rows[0].count, 5);
    EXPECT_EQ(rows[0].note, QStringLiteral("keep"));
    EXPECT_EQ(rows[1].thingName, QStringLiteral("Milk"));

    // A whole row writes every column, nulls included.
    Thing replaced = rows[0];
    replaced.note.reset();
    // Passing a row object differs from passing a change set: its empty note is a value to write
    // and overwrites "keep".
    db.insertOrUpdate(things, replaced);
    EXPECT_FALSE(all()[0].note.has_value());
}

TEST_F(SqlMachinery, InsertClashUpdateAndDelete) {
    add(QStringLiteral("a"), 1);
    add(QStringLiteral("b"), 2);
    add(QStringLiteral("c"), 3);
    try {
        add(QStringLiteral("a"));
        FAIL();
    } catch (const SqlError& error) {
        // code() gives the general constraint error, and only extendedCode() tells a primary key
        // clash from other constraints such as NOT NULL.
        EXPECT_EQ(error.code(), SQLITE_CONSTRAINT);
        EXPECT_EQ(error.extendedCode(), SQLITE_CONSTRAINT_PRIMARYKEY);
    }
    const Column count = things.column(u"count");
    // The counts are 1, 2 and 3, so b and c match and the result is the number of rows changed, 2.
    EXPECT_EQ(db.update(things, count.greaterOrEqual(std::int64_t(2)), ThingsCompanion{.isDone = true}), 2);
    // All three rows match, but an empty change set has nothing to write, so the result is 0 and
    // not an SQL error.
    EXPECT_EQ(db.update(things, count.greaterOrEqual(std::int64_t(0)), ThingsCompanion{}), 0);
    EXPECT_EQ(db.deleteWhere(things, things.column(u"is_done").equals(true)), 2);
    // Without a condition every remaining row is deleted. Only a is left, since b and c were
    // marked done and removed just before.
    EXPECT_EQ(db.deleteWhere(things), 1);
    EXPECT_TRUE(all().empty());
}

TEST_F(SqlMachinery, FiltersOrderingAndLimits) {
    // The ids are chosen for LIKE, where '_' stands for any one character and '%' for any run.
    // Unescaped, the pattern "a_%" would also match "ab1".
    for (auto [id, n] : std::vector<std::pair<const char*, int>>{{"a_1", 1}, {"ab1", 2}, {"A_2", 3}, {"b%", 4}}) {
        add(QString::fromLatin1(id), n);
    }
    const Column id = things.column(u"thing_id");
    const Column count = things.column(u"count");
    auto ids = [&](const SelectQuery& query) {
        QStringList result;
        for (const Thing& t : db.select<Thing>(things, query)) result << t.thingId;
        return result.join(u',');
    };
    EXPECT_EQ(ids({.where = id.equals(QStringLiteral("a_1"))}), QStringLiteral("a_1")) << "text equality is exact";
    EXPECT_EQ(ids({.where = id.equals(QStringLiteral("A_1"))}), QString());
    // Escape the text first and add the '%' afterwards, so that only the added one acts as a
    // wildcard. "A_2" sorts before "a_1" because ordering compares bytes, although LIKE ignores
    // the case.
    EXPECT_EQ(ids({.where = id.like(escapeLike(QStringLiteral("a_")) + u'%'), .orderBy = {id.asc()}}),
              QStringLiteral("A_2,a_1"))
        << "escaped '_' is literal; LIKE ignores ASCII case";
    EXPECT_EQ(ids({.where = id.like(escapeLike(QStringLiteral("b%")))}), QStringLiteral("b%"));
    EXPECT_EQ(ids({.where = count.isIn({std::int64_t(1), std::int64_t(4)}), .orderBy = {count.desc()}}),
              QStringLiteral("b%,a_1"));
    // An empty list matches no row. It neither fails nor drops the condition.
    EXPECT_EQ(ids({.where = count.isIn({})}), QString());
    EXPECT_EQ(
        ids({.where = count.lessThan(std::int64_t(2)) || count.greaterThan(std::int64_t(3)), .orderBy = {count.asc()}}),
        QStringLiteral("a_1,b%"));
    // Counts 2, 3 and 4 pass the negated test and no row has a note. In descending order, the
    // limit of 2 keeps counts 4 and 3.
    EXPECT_EQ(ids({.where = !(count.lessThan(std::int64_t(2))) && things.column(u"note").isNull(),
                   .orderBy = {count.desc()},
                   .limit = 2}),
              QStringLiteral("b%,A_2"));
    EXPECT_EQ(ids({.orderBy = {count.asc()}, .limit = 2, .offset = 1}), QStringLiteral("ab1,A_2"));

    // No match gives an empty result and one match gives the row. Several matches throw, as the
    // call without a condition does on four rows.
    EXPECT_FALSE(db.selectSingleOrNone<Thing>(things, {.where = id.equals(QStringLiteral("zz"))}).has_value());
    EXPECT_EQ(db.selectSingleOrNone<Thing>(things, {.where = count.equals(std::int64_t(2))})->thingId,
              QStringLiteral("ab1"));
    EXPECT_THROW(db.selectSingleOrNone<Thing>(things), SqlError);
    EXPECT_THROW(things.column(u"nope"), std::invalid_argument);
}

TEST_F(SqlMachinery, TransactionCommitsOrRollsBackAndRethrows) {
    db.transaction([&] {
        add(QStringLiteral("a"));
        add(QStringLiteral("b"));
    });
    EXPECT_EQ(all().size(), 2u);

    struct Boom : std::runtime_error {
        Boom() : std::runtime_error("boom") {}
    };
    // The exception leaves the transaction with its own type after the rollback, so callers can
    // catch what they threw. The row c is gone.
    EXPECT_THROW(db.transaction([&] {
        add(QStringLiteral("c"));
        throw Boom();
    }),
                 Boom);
    EXPECT_EQ(all().size(), 2u);
    // The rollback must also end the transaction state, or the next transaction would be taken for
    // a nested one.
    EXPECT_FALSE(db.inTransaction());

    // A failing nested transaction is a savepoint: the outer one keeps its own work.
    const int result = db.transaction([&] {
        add(QStringLiteral("d"));
        try {
            // Inserting e succeeds before a clashes, so its absence from the final list shows that
            // the savepoint was undone as a whole. Catching the error inside the outer callback is
            // what lets d be committed.
            db.transaction([&] {
                add(QStringLiteral("e"));
                add(QStringLiteral("a"));  // key clash
            });
        } catch (const SqlError&) {
        }
        // The callback's return value is passed on as the result of the transaction.
        return 7;
    });
    EXPECT_EQ(result, 7);
    QStringList ids;
    for (const Thing& t : all()) ids << t.thingId;
    EXPECT_EQ(ids, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")}));
}

TEST_F(SqlMachinery, WatchersHearOfChangesAfterTheOutermostCommitOnly) {
    std::vector<std::size_t> seen;
    Subscription subscription = db.watch<Thing>(things).subscribe([&](const std::vector<Thing>& rows) {
        EXPECT_FALSE(db.inTransaction()) << "never told inside a transaction";
        seen.push_back(rows.size());
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0})) << "the current result at once";

    add(QStringLiteral("a"));
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1})) << "a write outside a transaction";

    // Three writes, one of them in a nested transaction, lead to a single notice with the final 3
    // rows. The nested commit alone tells nobody, so seen still has 2 entries inside.
    db.transaction([&] {
        add(QStringLiteral("b"));
        db.transaction([&] { add(QStringLiteral("c")); });
        db.update(things, things.column(u"thing_id").equals(QStringLiteral("a")), ThingsCompanion{.count = 1});
        EXPECT_EQ(seen.size(), 2u);
    });
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 3})) << "once per commit";

    EXPECT_THROW(db.transaction([&] {
        add(QStringLiteral("d"));
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(seen.size(), 3u) << "nothing after a rollback";

    // No row has the id "zz", yet the watcher is told again: a notice follows from the write to
    // the table, not from comparing results.
    db.update(things, things.column(u"thing_id").equals(QStringLiteral("zz")), ThingsCompanion{.count = 1});
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 3, 3})) << "told even when the result is unchanged";

    db.execute(QStringLiteral("DELETE FROM things WHERE thing_id = 'a'"));
    EXPECT_EQ(seen.size(), 4u) << "a raw statement tells nobody";
    // The list of tables is what triggers the notice; it is not worked out from the SQL text. Of
    // a, b and c, only c is left now, hence the 1.
    db.rawUpdate(QStringLiteral("DELETE FROM things WHERE thing_id = ?"), {QStringLiteral("b")},
                 {QStringLiteral("things")}, UpdateKind::Delete);
    EXPECT_EQ(seen, (std::vector<std::size_t>{0, 1, 3, 3, 1})) << "a raw update naming the table does";
    // This does delete c, but the watcher keeps its old result of 1 row because the call names the
    // wrong table. Callers must list every table they change.
    db.rawUpdate(QStringLiteral("DELETE FROM things WHERE thing_id = ?"), {QStringLiteral("c")},
                 {QStringLiteral("other")});
    EXPECT_EQ(seen.size(), 5u) << "nor a raw update naming another table";

    subscription.cancel();
    add(QStringLiteral("e"));
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(SqlMachinery, RawWatchAndAListenerThatWrites) {
    std::vector<std::int64_t> counts;
    // A raw watch must name the tables it depends on. The argument list fills the '?' of the query
    // each time it runs.
    auto first = db.watchRaw(QStringLiteral("SELECT count(*) AS n FROM things WHERE count >= ?"), {std::int64_t(0)},
                             {QStringLiteral("things")})
                     .subscribe([&](const std::vector<ResultRow>& rows) { counts.push_back(*rows[0].integer(u"n")); });
    // A listener that writes: its change reaches every watcher after the current round.
    bool wrote = false;
    auto second = db.watch<Thing>(things).subscribe([&](const std::vector<Thing>& rows) {
        if (rows.size() == 1 && !wrote) {
            // Set the flag before writing, so that a notice caused by the write cannot make this
            // listener write again.
            wrote = true;
            add(QStringLiteral("z"));
        }
    });
    add(QStringLiteral("a"));
    // 0 comes from subscribing, 1 from adding a and 2 from the listener's z. The 1 shows that z
    // did not overtake the round already in progress.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{0, 1, 2}));
}

TEST(SqlOpening, AFailedOpeningIsRememberedAndRethrown) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not_a_database.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // These bytes lack the SQLite file header, so SQLite reports SQLITE_NOTADB once it reads the
    // file. Constructing the object does not read it yet.
    file.write(QByteArray(4096, 'x'));
    file.close();
    ThingsDatabase db(path);
    QString first;
    try {
        db.open();
        FAIL();
    } catch (const SqlError& error) {
        EXPECT_EQ(error.code(), SQLITE_NOTADB);
        first = error.message();
    }
    // The file is repaired, but this object keeps failing with the same error.
    ASSERT_TRUE(QFile::remove(path));
    try {
        // select opens the database when needed, so it meets the remembered error here. The fresh
        // object at the end proves that the path itself works by now.
        db.select<Thing>(db.things);
        FAIL();
    } catch (const SqlError& error) {
        EXPECT_EQ(error.message(), first);
    }
    EXPECT_FALSE(db.isOpen());
    ThingsDatabase fresh(path);
    EXPECT_NO_THROW(fresh.open());
}

TEST(SqlOpening, NothingTouchesTheDiskBeforeTheFirstQuery) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sub/folder/lazy.sqlite"));
    ThingsDatabase db(path);
    EXPECT_FALSE(QFile::exists(path));
    // Reading from the new file works at once, so opening also created the table.
    EXPECT_TRUE(db.select<Thing>(db.things).empty());
    EXPECT_TRUE(QFile::exists(path)) << "file and folders created";
}

TEST(SqlOpening, RawStatementsBindArgumentsAndRefuseSeveralStatements) {
    QTemporaryDir dir;
    ThingsDatabase db(dir.filePath(QStringLiteral("raw.sqlite")));
    const QString hostile = QStringLiteral("x'); DROP TABLE things; --");
    // Bound arguments are plain values, so the quote and the DROP in the id have no effect. The
    // null QString is bound as empty text; as an SQL NULL it would break NOT NULL on thing_name.
    db.execute(QStringLiteral("INSERT INTO things (thing_id, thing_name) VALUES (?, ?)"), {hostile, QString()});
    EXPECT_EQ(db.select<Thing>(db.things).at(0).thingId, hostile);
    EXPECT_EQ(db.select<Thing>(db.things).at(0).thingName, QStringLiteral(""));
    EXPECT_FALSE(db.select<Thing>(db.things).at(0).thingName.isNull());
    // The text is refused before its first statement runs, since the row is still there at the end
    // of the test.
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM things; DROP TABLE things")), SqlError);
    // SQLite treats an unbound '?' as NULL, and the DELETE would then silently match nothing. The
    // argument count is checked to turn that into an error.
    EXPECT_THROW(db.execute(QStringLiteral("DELETE FROM things WHERE thing_id = ?")), SqlError) << "missing argument";
    EXPECT_EQ(db.select<Thing>(db.things).size(), 1u);
}

TEST(SqlOpening, TextIsStoredAsSQLiteConvertsItUnpairedSurrogatesToo) {
    QTemporaryDir dir;
    ThingsDatabase db(dir.filePath(QStringLiteral("text.sqlite")));
    // What SQLite itself makes of each text handed over as UTF-16.
    sqlite3* own = nullptr;
    // A separate connection in memory serves as the reference, so the expected bytes come from
    // SQLite and not from the code under test.
    ASSERT_EQ(sqlite3_open(":memory:", &own), SQLITE_OK);
    sqlite3_stmt* hex = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(own, "SELECT hex(?)", -1, &hex, nullptr), SQLITE_OK);
    const auto sqliteHex = [hex](const QString& text) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // must come before the next text.
        sqlite3_reset(hex);
        // A null pointer would bind SQL NULL, so a null QString is replaced by an empty text. The
        // length is in bytes, two per UTF-16 unit, and giving it explicitly keeps an embedded zero
        // character. SQLITE_TRANSIENT makes SQLite copy the text.
        sqlite3_bind_text16(hex, 1, text.isNull() ? u"" : static_cast<const void*>(text.utf16()),
                            static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(hex), SQLITE_ROW);
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(hex, 0)));
    };
    // The cases are multi-byte text with a surrogate pair, an embedded zero, a null string, a high
    // surrogate without its partner and a low surrogate at the end.
    const std::vector<QString> texts{
        QStringLiteral("Phở bò 🍜"),
        QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"),
        QString(),
        QString(QChar(0xD800)) + QStringLiteral("a"),
        QStringLiteral("z") + QChar(0xDC00),
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const QString id = QString::number(i);
        db.insert(db.things, ThingsCompanion{.thingId = id, .thingName = texts[i]});
        // Reading the hex form compares the stored bytes themselves, without decoding them. "a",
        // zero, "b" is 610062.
        const auto stored = db.rawSelect(QStringLiteral("SELECT hex(thing_name) AS h FROM things WHERE thing_id = ?"), {id});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].text(u"h"), sqliteHex(texts[i])) << i;
        // Only valid UTF-16 has an exact UTF-8 form, so Qt's conversion and the round trip are
        // checked for those texts alone. toUpper is needed because SQLite's hex uses capital
        // letters and Qt's does not.
        if (QStringView(texts[i]).isValidUtf16()) {
            EXPECT_EQ(stored[0].text(u"h"), QString::fromLatin1(texts[i].toUtf8().toHex().toUpper())) << i;
            EXPECT_EQ(db.select<Thing>(db.things, {.where = db.things.column(u"thing_id").equals(id)}).at(0).thingName,
                      texts[i])
                << i;
        }
    }
    // Finalize the statement first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(hex);
    sqlite3_close(own);
}

}  // namespace
}  // namespace vyk::db::test
