// The offline desk on a real temporary database and a memory secure storage:
// the lockout kept across a reopened database, no match while locked, the
// reports with their ids, and the operator refresh from a fresh bundle.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/counter/counter_bundle_store.h"
#include "core/counter/counter_offline_desk.h"
#include "core/counter/counter_secure_store.h"
#include "core/counter/offline_counter_lockout.h"
#include "core/counter/offline_counter_verifier.h"
#include "counter/counter_test_support.h"
#include "data/local/pos_database.h"
#include "domain/counter/counter_gateway.h"
#include "domain/secure/memory_secure_storage.h"

namespace vyk {
namespace {

using test::awaitDone;
using test::awaitTask;

// The desk reaches its surroundings through callbacks that read these members at call time. A test
// can therefore change the session, the gateway or the operator after the desk was built, and can
// replace the desk while the storage lives on.
class CounterOfflineDeskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        session.accountId = QStringLiteral("ACC");
        session.userId = QStringLiteral("manager");
        session.locationId = QStringLiteral("LOC");
        // The desk sees currentSession, while session keeps the ids. A test can sign out by
        // resetting the first and still build storage keys from the second.
        currentSession = session;
        openDesk();
    }

    // Also serves as a restart. The file in dir and the secure storage stay, while the database
    // object and the desk are new. The tests drop the old desk and then the old database before
    // calling it again.
    void openDesk() {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        CounterOfflineDesk::Surroundings s;
        s.session = [this] { return currentSession; };
        s.gateway = [this] { return std::static_pointer_cast<CounterGateway>(gateway); };
        // The serial is 39 characters long, over the 32 that a report id keeps, so the id test can
        // see the cut.
        s.posSerial = [] { return QStringLiteral("SERIAL-0123456789-0123456789-0123456789"); };
        s.currentOperator = [this] { return counterOperator; };
        s.setOperator = [this](std::optional<CounterOperator> next) { counterOperator = next; };
        s.database = [this] { return database; };
        s.secureStore = secure;
        // Wraps the real verifier to count its calls, which lets a test prove that no match was
        // tried. The parameters are taken by value so the coroutine owns them. Their order differs
        // from the verifier's, which takes the card before the time and the PIN last.
        s.matcher = [this](std::optional<CounterStaffBundle> bundle, std::optional<QString> pin,
                           std::optional<QString> card, DateTime now) -> QCoro::Task<OfflineCounterMatch> {
            ++matches;
            co_return OfflineCounterVerifier::match(bundle, card, now, pin);
        };
        desk = std::make_shared<CounterOfflineDesk>(std::move(s));
    }

    // Saves through a second bundle store over the same secure storage, under the account and
    // location of the session, which is where the desk looks.
    void storeBundle(const QList<test::BundlePerson>& people) {
        CounterBundleStore bundles(secure);
        ASSERT_TRUE(
            awaitDone(bundles.save(session.accountId, session.locationId, json::dump(test::bundleJson(people)))));
    }

    OfflineAttempt attempt(const QString& pin, const DateTime& now) {
        return attemptWith(pin, std::nullopt, now);
    }
    // Takes either a PIN or a card. A failed call is reported with EXPECT, because ASSERT cannot
    // be used in a function that returns a value; the caller then gets an empty attempt and can go
    // on.
    OfflineAttempt attemptWith(std::optional<QString> pin, std::optional<QString> card, const DateTime& now) {
        auto result = awaitTask(desk->attemptOffline(std::move(pin), std::move(card), now));
        EXPECT_TRUE(result.value);
        return result.value.value_or(OfflineAttempt{});
    }

    QTemporaryDir dir;
    Session session;
    std::optional<Session> currentSession;
    // Has to be declared before the secure store below, whose initializer uses it.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<CounterSecureStore> secure = std::make_shared<CounterSecureStore>(storage);
    std::shared_ptr<test::MemoryCounterGateway> gateway = std::make_shared<test::MemoryCounterGateway>();
    std::optional<CounterOperator> counterOperator;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<CounterOfflineDesk> desk;
    int matches = 0;
    const DateTime now = *DateTime::utc(2030, 1, 2, 9);
};

// Five wrong PINs at the same instant lock for 300 seconds. The lock is then read by a new desk
// from the same file, so it cannot depend on memory.
TEST_F(CounterOfflineDeskTest, FiveWrongPinsLockAcrossAReopenedDatabaseAndNothingIsMatchedWhileLocked) {
    storeBundle({{"cashier", "2468", "", "active"}});
    for (int i = 1; i <= 5; ++i) {
        const auto outcome = attempt(QStringLiteral("0000"), now);
        ASSERT_TRUE(outcome.match);
        EXPECT_TRUE(std::holds_alternative<OfflineNoMatch>(*outcome.match));
        EXPECT_EQ(outcome.lockout.failCount, i);
    }

    // A restart: a new database object over the same file, a new desk.
    desk.reset();
    database.reset();
    openDesk();
    const auto state = desk->loadLockout();
    // Still locked at second 299 and open at second 300, where the right PIN is accepted below:
    // the end itself no longer belongs to the lock.
    EXPECT_TRUE(OfflineCounterLockout::isLocked(state, now.addSeconds(299)));
    EXPECT_EQ(state.lockedUntil, now.addSeconds(300));

    // Even the right PIN is not tried while locked.
    const int before = matches;
    const auto locked = attempt(QStringLiteral("2468"), now.addSeconds(10));
    // A refused attempt has no match result at all, unlike a wrong PIN, which holds
    // OfflineNoMatch. The unchanged counter then shows that the verifier was not called.
    EXPECT_FALSE(locked.match);
    EXPECT_EQ(matches, before);
    // After the lock the right PIN opens and is recorded.
    const auto open = attempt(QStringLiteral("2468"), now.addSeconds(300));
    ASSERT_TRUE(open.match);
    EXPECT_TRUE(std::holds_alternative<OfflineMatched>(*open.match));
    // A successful PIN sets the count back to 0, so the next wrong PIN starts again at 1.
    EXPECT_EQ(open.lockout.failCount, 0);
    EXPECT_EQ(open.lockout.pending.last().kind, QStringLiteral("success"));
}

// Walks one desk through a sequence in which each step builds on the state the steps before it
// left. Wrong PINs count to five across a restart, while cards leave the count and the lock alone.
TEST_F(CounterOfflineDeskTest, OnlyWrongPinsCountAndACardStillOpensDuringThePinLockAcrossRestarts) {
    storeBundle({{"cashier", "2468", "CARD-77", "active"}});
    enum class Try { pin, card, restart };
    enum class Outcome { noMatch, matched, refused };
    // One step and the state expected after it. In restart steps the remaining fields are
    // placeholders and are not read.
    struct Step {
        Try how;
        const char* credential;
        int atSecond;
        Outcome outcome;
        int failCount;
        int lockedUntilSecond;  // -1: no lock
        int newEvents;          // events the attempt adds for the next report
    };
    // The fifth wrong PIN comes at second 7, so the lock ends at 7 + 300 = 307. The right PIN is
    // refused at second 20 and accepted at 307. The card matches although it is written in lower
    // case, and it adds no event during the lock.
    const std::vector<Step> steps{
        {Try::pin, "0000", 0, Outcome::noMatch, 1, -1, 1},
        {Try::card, "BAD-1", 1, Outcome::noMatch, 1, -1, 0},  // a card that matches nobody is not counted
        {Try::card, "BAD-2", 2, Outcome::noMatch, 1, -1, 0},
        {Try::restart, "", 0, Outcome::noMatch, 0, 0, 0},
        {Try::pin, "1111", 3, Outcome::noMatch, 2, -1, 1},
        {Try::pin, "2222", 4, Outcome::noMatch, 3, -1, 1},
        {Try::card, "BAD-3", 5, Outcome::noMatch, 3, -1, 0},
        {Try::pin, "3333", 6, Outcome::noMatch, 4, -1, 1},
        {Try::pin, "4444", 7, Outcome::noMatch, 5, 307, 2},    // the fifth wrong PIN: "fail" and "lock"
        {Try::card, "BAD-4", 8, Outcome::noMatch, 5, 307, 0},  // cards are still tried during the PIN lock
        {Try::restart, "", 0, Outcome::noMatch, 0, 0, 0},
        {Try::pin, "2468", 20, Outcome::refused, 5, 307, 0},    // the lock outlives the restart
        {Try::card, "card-77", 30, Outcome::matched, 5, 307, 0},  // the right card opens; the PIN lock stays
        {Try::pin, "2468", 307, Outcome::matched, 0, -1, 1},     // the lock has passed
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(::testing::Message() << "step " << i + 1);
        if (step.how == Try::restart) {
            desk.reset();
            database.reset();
            openDesk();
            continue;
        }
        const QString credential = QString::fromUtf8(step.credential);
        const DateTime at = now.addSeconds(step.atSecond);
        const int matchesBefore = matches;
        // Read from the desk before the attempt, because events pile up over the steps and
        // newEvents counts just what this one adds.
        const auto eventsBefore = desk->loadLockout().pending.size();
        const auto outcome = step.how == Try::pin ? attemptWith(credential, std::nullopt, at)
                                                  : attemptWith(std::nullopt, credential, at);
        switch (step.outcome) {
            case Outcome::refused:
                EXPECT_FALSE(outcome.match);
                EXPECT_EQ(matches, matchesBefore);
                break;
            case Outcome::matched:
                ASSERT_TRUE(outcome.match);
                EXPECT_TRUE(std::holds_alternative<OfflineMatched>(*outcome.match));
                break;
            case Outcome::noMatch:
                ASSERT_TRUE(outcome.match);
                EXPECT_TRUE(std::holds_alternative<OfflineNoMatch>(*outcome.match));
                break;
        }
        EXPECT_EQ(outcome.lockout.failCount, step.failCount);
        // Turns the table's seconds into an instant, with -1 as no lock. 307 becomes now plus 307
        // seconds.
        const std::optional<DateTime> lockedUntil =
            step.lockedUntilSecond < 0 ? std::nullopt : std::optional(now.addSeconds(step.lockedUntilSecond));
        EXPECT_EQ(outcome.lockout.lockedUntil, lockedUntil);
        EXPECT_EQ(outcome.lockout.pending.size() - eventsBefore, step.newEvents);
        EXPECT_EQ(desk->loadLockout(), outcome.lockout);  // on disk before the answer
    }
}

// Reports hold up to 50 events and one flush sends up to 20 of them. 120 events go as 50, 50 and
// 20 with none left; of 1100, 20 x 50 = 1000 are sent and 100 wait for the next flush.
TEST_F(CounterOfflineDeskTest, OneFlushSendsUpToTwentyReportsOfFifty) {
    for (const auto& [events, reports, left] : std::vector<std::tuple<int, int, int>>{{120, 3, 0}, {1100, 20, 100}}) {
        // Both rounds use the same gateway, so its records are cleared or the second count would
        // include the first round.
        gateway->reportIds.clear();
        gateway->reportSizes.clear();
        OfflineLockoutState stored;
        for (int i = 0; i < events; ++i) stored.pending.append({QStringLiteral("success"), now.addSeconds(i)});
        // The state is written straight to the setting the desk reads, which avoids making 1100
        // attempts.
        database->setSetting(counterLockoutKey(session.locationId), json::dumpString(stored.toJson()));
        ASSERT_TRUE(awaitDone(desk->flushReports()));
        EXPECT_EQ(gateway->reportIds.size(), reports) << events;
        EXPECT_EQ(gateway->reportSizes.first(), 50);
        EXPECT_EQ(gateway->reportSizes.last(), events == 120 ? 20 : 50);
        EXPECT_EQ(desk->loadLockout().pending.size(), left);
        EXPECT_FALSE(desk->loadLockout().outbox);
    }
    // Ids: serial cut to 32 characters, microseconds, 8 hex digits.
    const QStringList parts = gateway->reportIds.first().split(u'-');
    EXPECT_TRUE(gateway->reportIds.first().startsWith(QStringLiteral("SERIAL-0123456789-0123456789-012-")));
    EXPECT_EQ(parts.last().size(), 8);
}

// The outbox holds a report that may have been sent without its answer being noted. It keeps its
// id on the retry, so a repeat can be recognised, and the later event is not mixed into it.
TEST_F(CounterOfflineDeskTest, AnOutboxLeftByACrashGoesFirstUnderItsOldId) {
    OfflineLockoutState stored;
    stored.outbox = OfflineCounterReport{QStringLiteral("old-id"), {{QStringLiteral("fail"), now}}};
    stored.pending.append({QStringLiteral("success"), now.addSeconds(5)});
    database->setSetting(counterLockoutKey(session.locationId), json::dumpString(stored.toJson()));

    gateway->offline = true;
    ASSERT_TRUE(awaitDone(desk->flushReports()));
    EXPECT_EQ(desk->loadLockout(), stored);  // nothing lost while offline

    gateway->offline = false;
    ASSERT_TRUE(awaitDone(desk->flushReports()));
    ASSERT_EQ(gateway->reportIds.size(), 2);
    EXPECT_EQ(gateway->reportIds.first(), QStringLiteral("old-id"));
    // Two reports of one event each: the old one unchanged, then a new one made from the pending
    // event.
    EXPECT_EQ(gateway->reportSizes, (QList<int>{1, 1}));
    EXPECT_EQ(desk->loadLockout(), OfflineLockoutState{});
}

// The operator starts without keys. The sync stores the bundle and gives the operator the keys
// listed there, while the full name stays as it was.
TEST_F(CounterOfflineDeskTest, AFreshBundleRefreshesOrLocksOutTheOperatorButKeepsTheSignedInUser) {
    gateway->bundle = test::bundleOf({{"cashier", "2468", "", "active"}});
    counterOperator = CounterOperator{QStringLiteral("cashier"), QStringLiteral("u"), QStringLiteral("F"), {}, {}};
    auto synced = awaitTask(desk->sync());
    ASSERT_TRUE(synced.value && *synced.value);
    EXPECT_EQ(counterOperator->keys, QSet<QString>{QStringLiteral("counter.sell")});
    EXPECT_EQ(counterOperator->fullName, QStringLiteral("F"));
    // The outer optional is the result of the task, the inner one the bundle; value_or flattens a
    // failed task to no bundle.
    ASSERT_TRUE(awaitTask(desk->loadBundle()).value.value_or(std::nullopt));

    // This person is not in the fresh bundle and so is removed from the counter.
    counterOperator = CounterOperator{QStringLiteral("gone"), {}, {}, {}, {}};
    awaitTask(desk->refreshBundle());
    EXPECT_FALSE(counterOperator);

    // The signed-in user is missing from the bundle as well, yet must stay: the rule for absent
    // people does not apply to the session's own user.
    counterOperator = CounterOperator{session.userId, {}, {}, {}, {}};
    awaitTask(desk->refreshBundle());
    EXPECT_TRUE(counterOperator);

    // Offline passes on; a bundle the server refuses still lets reports go.
    gateway->offline = true;
    EXPECT_TRUE(awaitTask(desk->sync()).errorAs<CounterOffline>());
    // The gateway has to be back online first, or the next sync would end with the offline error
    // and not reach the refusal.
    gateway->offline = false;
    gateway->bundle.reset();
    auto refused = awaitTask(desk->sync());
    EXPECT_FALSE(refused.error);
}

// Without a session there is no location to store under. The call returns an empty state, and the
// setting for the former location must still be absent.
TEST_F(CounterOfflineDeskTest, WithoutAStoreNothingIsStored) {
    currentSession.reset();
    EXPECT_EQ(desk->recordOffline(QStringLiteral("fail"), now), OfflineLockoutState{});
    EXPECT_FALSE(database->getSetting(counterLockoutKey(session.locationId)));
}

}  // namespace
}  // namespace vyk
