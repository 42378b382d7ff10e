// The pure rules of the offline PIN lockout and its stored form.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/counter/offline_counter_lockout.h"
#include "domain/json.h"

namespace vyk {
namespace {

using Lockout = OfflineCounterLockout;

// 08:00 UTC, which is 15:00 at +07:00; the stored form test below relies on this.
const DateTime kStart = *DateTime::utc(2030, 3, 1, 8);

// Feeds each result into the next call, all at the same instant, so a count of 5 from an empty
// state ends exactly at the lock.
OfflineLockoutState failures(OfflineLockoutState state, int count, const DateTime& at) {
    for (int i = 0; i < count; ++i) state = Lockout::apply(state, QStringLiteral("fail"), at);
    return state;
}

// Drops the times so that a test can compare the order of events alone.
QStringList kinds(const QList<CounterOfflineEvent>& events) {
    QStringList list;
    for (const auto& event : events) list.append(event.kind);
    return list;
}

TEST(OfflineCounterLockout, TheFifthFailureLocksForFiveMinutes) {
    const auto four = failures({}, 4, kStart);
    EXPECT_EQ(four.failCount, 4);
    EXPECT_EQ(Lockout::remaining(four), 1);
    EXPECT_FALSE(Lockout::isLocked(four, kStart));

    const auto five = failures(four, 1, kStart);
    EXPECT_EQ(five.failCount, 5);
    EXPECT_EQ(Lockout::remaining(five), 0);
    EXPECT_EQ(five.lockedUntil, kStart.addSeconds(300));
    // Skipping the first four failures leaves the fifth and the lock it caused. They are separate
    // events, so five failures give six entries, both of the last two with the same time.
    EXPECT_EQ(kinds(five.pending.sliced(4)), (QStringList{"fail", "lock"}));
    EXPECT_EQ(five.pending[4].at, five.pending[5].at);

    // Nothing is recorded while locked; after the lock the count starts again.
    EXPECT_EQ(Lockout::apply(five, QStringLiteral("fail"), kStart.addSeconds(299)), five);
    // The end of the lock is exclusive: at 299 s the state comes back unchanged, while at exactly
    // 300 s a failure counts again, as the first of a new series.
    const auto after = Lockout::apply(five, QStringLiteral("fail"), kStart.addSeconds(300));
    EXPECT_EQ(after.failCount, 1);
    EXPECT_FALSE(after.lockedUntil);
}

TEST(OfflineCounterLockout, RepeatedLockoutsWithinADayDoubleUpToADay) {
    // Lock, wait it out, lock again: 300, 600, 1200 ... never above 24 h.
    OfflineLockoutState state;
    DateTime now = kStart;
    std::vector<std::int64_t> lengths;
    // Eleven rounds reach past the cap: 300 doubled eight times is 76800, and a ninth doubling
    // would give 153600, which is cut to 86400.
    for (int round = 0; round < 11; ++round) {
        state = failures(state, 5, now);
        lengths.push_back((state.lockedUntil->microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / 1000000);
        // The next round starts at the very moment the lock ends, so no quiet time passes and the
        // streak goes on.
        now = *state.lockedUntil;
    }
    EXPECT_EQ(lengths[0], 300);
    EXPECT_EQ(lengths[1], 600);
    EXPECT_EQ(lengths[2], 1200);
    EXPECT_EQ(lengths[8], 76800);
    EXPECT_EQ(lengths[9], 86400);
    EXPECT_EQ(lengths[10], 86400);

    // A lockout more than a day after the last one ended starts again at 300 s.
    const DateTime quiet = state.lastLockEnd->addSeconds(24 * 3600 + 1);
    const auto later = failures(state, 5, quiet);
    EXPECT_EQ(later.lockStreak, 1);
    EXPECT_EQ(later.lockedUntil, quiet.addSeconds(300));
}

TEST(OfflineCounterLockout, SuccessResetsTheCountButKeepsTheEvents) {
    // Four events remain although the count is back at 0, because pending holds what is still to
    // be reported and is independent of the count.
    const auto state = Lockout::apply(failures({}, 3, kStart), QStringLiteral("success"), kStart);
    EXPECT_EQ(state.failCount, 0);
    EXPECT_EQ(kinds(state.pending), (QStringList{"fail", "fail", "fail", "success"}));
}

TEST(OfflineCounterLockout, MirrorTakesTheServersVerdict) {
    const auto locked = failures({}, 5, kStart);
    // The local lock would still run for 300 s, yet a server answer without a lock time ends it at
    // once.
    const auto cleared = Lockout::mirror(locked, 0, std::nullopt);
    EXPECT_FALSE(Lockout::isLocked(cleared, kStart));
    EXPECT_EQ(cleared.failCount, 0);
    const auto serverLock = Lockout::mirror({}, 5, kStart.addSeconds(60));
    EXPECT_TRUE(Lockout::isLocked(serverLock, kStart));
    // The remaining attempts stay within 0 to 5 whatever count arrives: 9 gives 0 rather than -4,
    // and -3 gives 5 rather than 8.
    EXPECT_EQ(Lockout::remaining(Lockout::mirror({}, 9, std::nullopt)), 0);
    EXPECT_EQ(Lockout::remaining(Lockout::mirror({}, -3, std::nullopt)), 5);
}

TEST(OfflineCounterLockout, ReportsTakeFiftyEventsAndAnOutboxGoesAgainUnderItsId) {
    OfflineLockoutState state;
    // Events lie one second apart, so an event's time also reveals its position in the queue.
    for (int i = 0; i < 120; ++i) state.pending.append({QStringLiteral("success"), kStart.addSeconds(i)});
    int ids = 0;
    // Counts its calls, so ids shows whether nextReport drew a fresh id.
    auto newId = [&] { return QStringLiteral("r%1").arg(++ids); };

    // Moves the first 50 of 120 events from pending into a report and leaves 70. The returned
    // state has to be carried on, since it remembers the report until it is acknowledged.
    auto first = Lockout::nextReport(state, newId);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->report.events.size(), 50);
    EXPECT_EQ(first->state.pending.size(), 70);
    // Not acknowledged: the same report, same id, no new id drawn.
    auto again = Lockout::nextReport(first->state, newId);
    EXPECT_EQ(again->report, first->report);
    EXPECT_EQ(ids, 1);
    // Acknowledged under another id: nothing changes.
    EXPECT_EQ(Lockout::acknowledge(first->state, QStringLiteral("other")), first->state);
    // Only the matching id empties the outbox. The next report then starts at event 50, so none is
    // skipped or sent twice, and a state without events yields no report.
    auto rest = Lockout::acknowledge(first->state, first->report.reportId);
    EXPECT_FALSE(rest.outbox);
    EXPECT_EQ(Lockout::nextReport(rest, newId)->report.events.first().at, kStart.addSeconds(50));
    EXPECT_FALSE(Lockout::nextReport({}, newId));
}

TEST(OfflineLockoutState, StoredFormReadsTolerantlyAndRoundTrips) {
    const auto read = OfflineLockoutState::fromJson(Json::parse(R"({
        "fail_count": "3", "locked_until": "2030-03-01T15:05:00+07:00",
        "pending": [{"kind": "fail"}, 7, {"kind": "lock", "at": "2030-03-01T08:00:00Z"}],
        "outbox": {"report_id": "", "events": []}})"));
    // The count is accepted as a string, and the lock time 15:05 at +07:00 is 08:05 UTC, 300 s
    // after kStart. Of the three pending entries the bare 7 is dropped, while the one without a
    // time stays and gets local midnight of 1 January 1970.
    EXPECT_EQ(read.failCount, 3);
    EXPECT_EQ(read.lockedUntil, kStart.addSeconds(300));
    ASSERT_EQ(read.pending.size(), 2);
    EXPECT_EQ(read.pending[0].at, *DateTime::local(1970, 1, 1));
    EXPECT_FALSE(read.outbox);  // an outbox needs its id

    auto state = failures({}, 5, kStart);
    // Set by hand because failures only fills pending; the round trip then covers a lock, pending
    // events and an outbox together.
    state.outbox = OfflineCounterReport{QStringLiteral("SER-1-2"), {{QStringLiteral("fail"), kStart}}};
    const Json written = state.toJson();
    EXPECT_TRUE(written.contains("locked_until"));
    EXPECT_EQ(OfflineLockoutState::fromJson(written), state);
    // The two absent values are written differently: a missing lock as an explicit null, a missing
    // outbox by leaving out its key.
    EXPECT_TRUE(OfflineLockoutState{}.toJson()["locked_until"].is_null());
    EXPECT_FALSE(OfflineLockoutState{}.toJson().contains("outbox"));
}

}  // namespace
}  // namespace vyk
