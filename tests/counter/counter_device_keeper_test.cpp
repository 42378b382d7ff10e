// The counter device keeper with recording surroundings: its pull timer,
// token saves, sign-out, rejection, and which store parameters it acts on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "core/counter/counter_device_keeper.h"
#include "counter/counter_test_support.h"
#include "domain/counter/counter_unlock_result.h"
#include "support/event_waits.h"

namespace vyk {
namespace {

// The lambdas read and change the fixture's own flags, session and call list, so a test acts by
// calling the keeper and then looks at what changed. They capture this; the keeper is declared
// last and so is destroyed first, while what its lambdas point to still exists.
class KeeperTest : public ::testing::Test {
protected:
    void SetUp() override {
        session.accountId = QStringLiteral("ACC");
        session.userId = QStringLiteral("7");
        session.locationId = QStringLiteral("L1");
        current = session;
        CounterDeviceKeeper::Surroundings s;
        s.deviceSessionActive = [this] { return active; };
        s.deviceSessionRestored = [this] { return restored; };
        s.dropFlags = [this] { active = restored = false; };
        s.rolePermFeature = [this] { return rolePerm; };
        s.session = [this] { return current; };
        s.signOut = [this] { current.reset(); };
        s.clearOperator = [this] { calls.append(QStringLiteral("clearOperator")); };
        s.navigate = [this](QString route) { calls.append(route); };
        s.clearDeviceSession = [this](QString accountId, QString locationId) -> QCoro::Task<void> {
            calls.append(QStringLiteral("clear ") + accountId + u'.' + locationId);
            co_return;
        };
        s.saveDeviceSession = [this](Session saved) { calls.append(QStringLiteral("save ") + saved.locationId); };
        // The count goes up before the throw, so a pull that fails offline is still counted.
        s.pull = [this]() -> QCoro::Task<void> {
            ++pulls;
            if (pullsOffline) throw CounterOffline();
            co_return;
        };
        // A 20 ms interval lets a test see several pulls within a tenth of a second.
        keeper = std::make_unique<CounterDeviceKeeper>(std::move(s), std::chrono::milliseconds(20));
    }
    // Runs the event loop for at least this long; a plain sleep would keep the pull timer from
    // firing.
    void pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) vyk::test::processEventsWaiting(5);
    }

    Session session;
    // A copy of session that signOut empties, while session keeps the values the tests compare
    // with.
    std::optional<Session> current;
    bool active = true;
    bool restored = false;
    bool rolePerm = true;
    bool pullsOffline = false;
    int pulls = 0;
    QStringList calls;
    std::unique_ptr<CounterDeviceKeeper> keeper;
};

TEST_F(KeeperTest, OneTimerWhileCounterModeIsOn) {
    keeper->onCounterMode(true);
    keeper->onCounterMode(true);
    EXPECT_TRUE(keeper->pullScheduled());
    EXPECT_EQ(pulls, 0);  // the first pull waits one interval
    keeper->onCounterMode(false);
    EXPECT_FALSE(keeper->pullScheduled());
    // 60 ms is three intervals, so a timer that outlived the switch-off would have pulled by now.
    pump(60);
    EXPECT_EQ(pulls, 0);
    keeper->onCounterMode(true);
    pullsOffline = true;  // logged and swallowed
    // 110 ms holds about five intervals of 20 ms. Two timers would give about ten pulls and break
    // the upper bound, and a timer stopped by the first exception would give one and break the
    // lower.
    pump(110);
    EXPECT_GE(pulls, 2);
    EXPECT_LE(pulls, 6);  // one timer, not two
}

TEST_F(KeeperTest, ANewTokenIsSavedOnlyWhileADeviceSessionIsActive) {
    // Of the four changes just a to b is saved: b to b is no new token, b to none leaves nothing
    // to save, and the last comes with no active device session.
    keeper->onToken(QStringLiteral("a"), QStringLiteral("b"));
    keeper->onToken(QStringLiteral("b"), QStringLiteral("b"));
    keeper->onToken(QStringLiteral("b"), std::nullopt);
    active = false;
    keeper->onToken(QStringLiteral("b"), QStringLiteral("c"));
    EXPECT_EQ(calls, QStringList{QStringLiteral("save L1")});
}

TEST_F(KeeperTest, SigningOutOrChangingStoreClearsThePreviousStore) {
    // Same account and location with another name: this is not a change of store, so nothing is
    // cleared.
    Session sameAgain = session;
    sameAgain.fullName = QStringLiteral("renamed");
    keeper->onSession(session, sameAgain);
    EXPECT_TRUE(calls.isEmpty());
    keeper->onSession(session, std::nullopt);
    EXPECT_EQ(calls, QStringList{QStringLiteral("clear ACC.L1")});
    EXPECT_FALSE(active);
}

TEST_F(KeeperTest, OnlyTheServersParametersEndADeviceSession) {
    // Defaults (not loaded) and a cached copy say nothing.
    keeper->onParams(CounterParamsView{false, false, false});
    // The switch reads off here too, but the second flag is false, which marks a cached copy and
    // not the server's answer.
    keeper->onParams(CounterParamsView{true, false, false});
    EXPECT_TRUE(active);
    EXPECT_TRUE(calls.isEmpty());
    // The server says on: nothing either.
    keeper->onParams(CounterParamsView{true, true, true});
    EXPECT_TRUE(active);

    // After a password sign-in the user stays; only the stored session goes.
    keeper->onParams(CounterParamsView{true, true, false});
    EXPECT_FALSE(active);
    // The restored flag is false in this test, which is what keeps the user signed in.
    EXPECT_TRUE(current);
    EXPECT_EQ(calls, QStringList{QStringLiteral("clear ACC.L1")});
}

TEST_F(KeeperTest, ARestoredSessionGoesBackToSignInWhenTheServerSaysOffOrRejects) {
    // Both triggers, parameters that say off and a rejection, must lead to the same result, so the
    // rounds share their checks.
    for (int round = 0; round < 2; ++round) {
        active = restored = true;
        current = session;
        calls.clear();
        if (round == 0)
            keeper->onParams(CounterParamsView{true, true, false});
        else
            keeper->onRejected(true);
        pump(20);
        EXPECT_FALSE(active);
        EXPECT_FALSE(current);
        // The list also fixes the order: the stored session goes first and the move to sign-in
        // comes last.
        EXPECT_EQ(calls, (QStringList{"clear ACC.L1", "clearOperator", "/login"})) << round;
    }
    // A rejection without a device session changes nothing.
    calls.clear();
    // The last round left both flags false, so this rejection finds no device session to end.
    keeper->onRejected(true);
    EXPECT_TRUE(calls.isEmpty());
}

}  // namespace
}  // namespace vyk
