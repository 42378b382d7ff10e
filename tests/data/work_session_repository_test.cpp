/*
 * Runs the work session repository against a real SQLite file in a temporary directory. GoogleTest
 * builds a new fixture for each test, so no test sees another's rows. Shifts go in through `open`
 * and `close`, and come back either through `current` and `watchCurrent` or as the raw table row,
 * which shows the stored text and the closing columns. Together the tests fix the main rules: a
 * shift is unique by id, is closed at most once, and belongs to exactly one location.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/pos_session_row.h"
#include "data/repositories/local_work_session_repository.h"

namespace vyk {
namespace {

// One fixed day, so shifts are ordered by their time of day alone and nothing depends on the
// clock. The result is dereferenced unchecked, so pass only times that exist.
DateTime todayAt(int h, int mi, int s, int ms = 0) {
    return *DateTime::local(2024, 3, 5, h, mi, s, ms);
}

WorkSession shift(const QString& id, const QString& location, const DateTime& openedAt, const char* cash = "500000") {
    return WorkSession{.id = id,
                       .locationId = location,
                       .userName = QStringLiteral("lan"),
                       .openedAt = openedAt,
                       .openingCash = Decimal::parse(std::string_view(cash))};
}

class WorkSessions : public ::testing::Test {
protected:
    // The order of these members matters: they are built top to bottom and destroyed in reverse,
    // so the database is gone before its directory is removed.
    QTemporaryDir dir;
    db::PosDatabase db{dir.filePath(QStringLiteral("shifts.sqlite"))};
    LocalWorkSessionRepository repository{db};

    // Reads the table directly, bypassing the repository's own mapping. The result is empty for an
    // unknown id, and callers that use it unchecked must have opened that id first.
    std::optional<db::PosSession> row(const QString& id) {
        const auto& table = db.posSessions();
        return db.selectSingleOrNone<db::PosSession>(table, {.where = table.column(u"session_id").equals(id)});
    }
};

TEST_F(WorkSessions, OpenGivesTheStoredShiftToTheSecond) {
    // 8:00:05.750 goes in and 8:00:05 comes out, so the result reflects what was stored and not
    // the argument.
    const WorkSession opened =
        repository.open(shift(QStringLiteral("S1"), QStringLiteral("L1"), todayAt(8, 0, 5, 750), "500000.5"));
    EXPECT_EQ(opened.id, QStringLiteral("S1"));
    EXPECT_EQ(opened.locationId, QStringLiteral("L1"));
    EXPECT_EQ(opened.userName, QStringLiteral("lan"));
    EXPECT_EQ(opened.openedAt, todayAt(8, 0, 5)) << "no fraction of a second";
    EXPECT_EQ(opened.openingCash, Decimal::parse(std::string_view("500000.5")));
    EXPECT_EQ(row(QStringLiteral("S1"))->openingCash, QStringLiteral("500000.5"));
    EXPECT_FALSE(row(QStringLiteral("S1"))->closedAt.has_value());

    // A second shift with the same id is refused by the database, even with another opening time.
    EXPECT_THROW(repository.open(shift(QStringLiteral("S1"), QStringLiteral("L1"), todayAt(9, 0, 0))), db::SqlError);
}

TEST_F(WorkSessions, OpenGivesBackItsOwnRowEvenWhenANewerShiftIsOpen) {
    repository.open(shift(QStringLiteral("LATER"), QStringLiteral("L1"), todayAt(12, 0, 0)));
    // The newer shift is already in the table. If `open` answered with the location's current
    // shift, it would return LATER here.
    const WorkSession opened = repository.open(shift(QStringLiteral("EARLIER"), QStringLiteral("L1"), todayAt(8, 0, 0)));
    EXPECT_EQ(opened.id, QStringLiteral("EARLIER"));
    EXPECT_EQ(repository.current(QStringLiteral("L1"))->id, QStringLiteral("LATER")) << "current is the newest open";
}

TEST_F(WorkSessions, CurrentIsTheNewestOpenShiftOfItsLocation) {
    EXPECT_FALSE(repository.current(QStringLiteral("L1")).has_value());
    repository.open(shift(QStringLiteral("A"), QStringLiteral("L1"), todayAt(8, 0, 0)));
    repository.open(shift(QStringLiteral("B"), QStringLiteral("L1"), todayAt(9, 0, 0)));
    repository.open(shift(QStringLiteral("C"), QStringLiteral("L2"), todayAt(10, 0, 0)));
    // This is the newest shift of all, yet it must not show up for L1 or L2.
    repository.open(shift(QStringLiteral("E"), QString(), todayAt(11, 0, 0)));
    EXPECT_EQ(repository.current(QStringLiteral("L1"))->id, QStringLiteral("B"));
    EXPECT_EQ(repository.current(QStringLiteral("L2"))->id, QStringLiteral("C"));
    EXPECT_EQ(repository.current(QString())->id, QStringLiteral("E")) << "empty matches only empty";
    EXPECT_FALSE(repository.current(QStringLiteral("L3")).has_value());
}

TEST_F(WorkSessions, CloseOnceKeepsTheFirstCount) {
    repository.open(shift(QStringLiteral("S1"), QStringLiteral("L1"), todayAt(8, 0, 0)));
    // Stored times have whole seconds only: a close at 10:00:00.9 may be kept as 10:00:00, which
    // is less than the exact time taken just before. One second of slack covers that.
    const DateTime before = DateTime::now().addSeconds(-1);
    // The result is the number of shifts closed: 1 here, and 0 below for a repeated or unknown id.
    EXPECT_EQ(
        repository.close(QStringLiteral("S1"), Decimal::parse(std::string_view("670000")), QStringLiteral("short")), 1);
    const auto closed = row(QStringLiteral("S1"));
    ASSERT_TRUE(closed->closedAt.has_value());
    EXPECT_GE(*closed->closedAt, before);
    EXPECT_EQ(closed->countedCash, QStringLiteral("670000"));
    EXPECT_EQ(closed->note, QStringLiteral("short"));
    EXPECT_FALSE(repository.current(QStringLiteral("L1")).has_value());

    // A different count and no note, so that any overwriting would show in the row comparison that
    // follows.
    EXPECT_EQ(repository.close(QStringLiteral("S1"), Decimal(1), std::nullopt), 0) << "already closed";
    EXPECT_EQ(row(QStringLiteral("S1")), closed) << "count, time and note unchanged";
    EXPECT_EQ(repository.close(QStringLiteral("nope"), Decimal(1), std::nullopt), 0);
}

TEST_F(WorkSessions, WatchCurrentFollowsEveryChangeOfTheTable) {
    // Declared before the subscription, and so destroyed after it, because the callback writes to
    // it by reference.
    std::vector<QString> seen;
    auto subscription =
        repository.watchCurrent(QStringLiteral("L1")).subscribe([&](const std::optional<WorkSession>& s) {
            seen.push_back(s ? s->id : QStringLiteral("-"));
        });
    repository.open(shift(QStringLiteral("S1"), QStringLiteral("L1"), todayAt(8, 0, 0)));
    repository.open(shift(QStringLiteral("S2"), QStringLiteral("L2"), todayAt(9, 0, 0)));
    repository.close(QStringLiteral("S1"), Decimal(0), std::nullopt);
    // In order: "-" on subscribing to the empty table, S1 after the first open, S1 again because
    // opening S2 at L2 touches the same table, and "-" after the close. Equal results in a row are
    // not merged, and the test does not wait, so values must have arrived by now.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("-"), QStringLiteral("S1"), QStringLiteral("S1"),
                                          QStringLiteral("-")}));
}

TEST_F(WorkSessions, OpeningCashThatIsNotADecimalReadsAsZero) {
    // These rows are inserted directly, since `open` takes a Decimal and could not write such
    // text. A leading space already makes " 12" unreadable, while the exponent form "1e3" is a
    // valid 1000.
    for (const char* stored : {"abc", "", " 12", "1e3"}) {
        SCOPED_TRACE(stored);
        // The same id is inserted on every round, so the previous row has to go first.
        db.deleteWhere(db.posSessions());
        db.insert(db.posSessions(),
                  db::PosSessionsCompanion::insert(QStringLiteral("S"), QStringLiteral("L"), QStringLiteral("u"),
                                                   todayAt(8, 0, 0), QString::fromUtf8(stored)));
        // Wrapped in a string_view to compare the characters; two plain `const char*` would
        // compare addresses.
        const Decimal expected = std::string_view(stored) == "1e3" ? Decimal(1000) : Decimal(0);
        EXPECT_EQ(repository.current(QStringLiteral("L"))->openingCash, expected);
    }
}

}  // namespace
}  // namespace vyk
