/*
 * Lets a test script the server's replies, fire timers by hand and read back what the lock state
 * asked of its screen. SetUp puts the gateway, clock and offline matcher into the container as
 * overrides, while openLock hands the timers and the host straight to the state. A test queues
 * answers or stores a bundle, opens and starts a lock, types a PIN, and then checks the recorded
 * calls, the host and the operator at the counter. The state works on the fixture's own host and
 * timers, so it must not outlive the fixture.
 */
#pragma once

// The lock screen's state on a real container: a temporary database, a
// memory keyring, a scripted counter gateway, a clock and timers the test
// moves by hand.
#include <QCoro/QCoroTask>
#include <deque>
#include <variant>

#include "application/counter/counter_lock_state.h"
#include "application/providers/session_providers.h"
#include "core/counter/counter_bundle_store.h"
#include "core/counter/offline_counter_verifier.h"
#include "counter/counter_container_fixture.h"
#include "support/fake_event_loop.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// The server's answers in the order the test queued them; an empty queue
/// answers as if the server were down.
class ScriptedCounterGateway : public CounterGateway {
public:
    // A queued outage, so that a test can place a lost connection between two real replies.
    struct Offline {};
    using Answer = std::variant<CounterUnlockResult, Offline>;

    std::deque<Answer> answers;
    QStringList unlockCalls;  ///< "pin:1234" or "card:CARD0001"
    QStringList newPinCalls;  ///< "temp>first>confirm"
    bool bundleOffline = false;
    std::optional<CounterStaffBundle> bundle;
    int bundleCalls = 0;
    QList<CounterStaff> staffList;
    bool staffOffline = false;
    bool staffFails = false;
    int forgotCalls = 0;
    bool forgotOffline = false;
    /// While closed, unlock waits here.
    Latch* hold = nullptr;
    /// While closed, the staff list waits here.
    Latch* staffHold = nullptr;

    // The call is recorded before the wait, so a test can see it arrive while the latch holds it.
    // The answer is taken after the wait, so one queued in the meantime still counts.
    QCoro::Task<CounterUnlockResult> unlock(QString, QString, std::optional<QString> pin,
                                            std::optional<QString> card) override {
        unlockCalls.append(pin ? QStringLiteral("pin:") + *pin : QStringLiteral("card:") + card.value_or(QString()));
        if (hold) co_await hold->wait();
        co_return take();
    }
    // Draws on the same queue as unlock: a PIN entry followed by a new PIN needs two answers, in
    // that order. The record puts temp first although it is the last parameter.
    QCoro::Task<CounterUnlockResult> setNewPin(QString, QString newPin, QString confirm, QString,
                                               QString temp) override {
        newPinCalls.append(temp + u'>' + newPin + u'>' + confirm);
        co_return take();
    }
    QCoro::Task<QStringList> forgotPin(QString, QString, QString) override {
        ++forgotCalls;
        if (forgotOffline) throw CounterOffline();
        co_return QStringList{QStringLiteral("Boss")};
    }
    QCoro::Task<QList<CounterStaff>> staff(QString, QString) override {
        if (staffHold) co_await staffHold->wait();
        // Offline is tested first, so with both flags set the caller sees an outage and not a
        // refused request.
        if (staffOffline) throw CounterOffline();
        if (staffFails) throw CounterRequestFailed(QStringLiteral("error_server"));
        // Copied after the wait, so a list the test changes while the latch is closed is the one
        // returned.
        auto copy = staffList;
        co_return copy;
    }
    QCoro::Task<CounterStaffBundle> staffBundle(QString, QString) override {
        ++bundleCalls;
        if (bundleOffline) throw CounterOffline();
        if (!bundle) throw CounterRequestFailed(QStringLiteral("invalid_response"));
        auto copy = *bundle;
        co_return copy;
    }
    // Shares bundleOffline with staffBundle, so one flag takes both down. Otherwise it reports all
    // the events as accepted.
    QCoro::Task<int> offlineReport(QList<CounterOfflineEvent> events, QString, QString, QString) override {
        if (bundleOffline) throw CounterOffline();
        co_return int(events.size());
    }
    QCoro::Task<CounterPermissionSet> myPermissions(QString) override { co_return CounterPermissionSet{}; }

private:
    // The entry is removed before it is examined, so a queued outage is used up by one call. With
    // Offline and then a result in the queue, the first call throws and the second returns the
    // result. A throw here reaches the caller when it awaits the coroutine.
    CounterUnlockResult take() {
        if (answers.empty()) throw CounterOffline();
        Answer answer = answers.front();
        answers.pop_front();
        if (std::holds_alternative<Offline>(answer)) throw CounterOffline();
        return std::get<CounterUnlockResult>(answer);
    }
};

/// Timers that fire only when the test says so.
class ManualLockTimers {
public:
    // The handle is weak because the owner of the timer holds the strong one: letting go of that
    // cancels the timer. The entry stays in the list but no longer counts as armed.
    struct Entry {
        std::chrono::milliseconds delay;
        std::function<void()> fire;
        std::weak_ptr<int> handle;
    };
    CounterLockScheduler scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> fire) -> std::shared_ptr<void> {
            // The number means nothing; the lifetime of this object is what stands for the timer.
            // Keeping a strong pointer in the entry would make cancelling impossible.
            auto handle = std::make_shared<int>(0);
            entries.push_back(Entry{delay, std::move(fire), handle});
            return handle;
        };
    }
    /// Timers still armed with this delay.
    int armed(std::chrono::milliseconds delay) const {
        // A timer that has fired still counts for as long as its handle is held, and firing the
        // same delay again would run it again.
        int n = 0;
        for (const Entry& e : entries)
            if (e.delay == delay && !e.handle.expired()) ++n;
        return n;
    }
    int armedAny() const {
        int n = 0;
        for (const Entry& e : entries)
            if (!e.handle.expired()) ++n;
        return n;
    }
    /// Fires every armed timer of this delay once.
    void fire(std::chrono::milliseconds delay) {
        // Callbacks are copied out first because one of them may arm a new timer, and growing
        // entries during the loop would invalidate it. Timers armed that way wait for the next
        // call.
        std::vector<std::function<void()>> due;
        for (Entry& e : entries)
            if (e.delay == delay && !e.handle.expired()) due.push_back(e.fire);
        for (auto& f : due) f();
    }
    /// Fires every armed timer.
    void fireAll() {
        std::vector<std::function<void()>> due;
        for (Entry& e : entries)
            if (!e.handle.expired()) due.push_back(e.fire);
        for (auto& f : due) f();
    }
    std::vector<Entry> entries;
};

/// A host that records what the state asked of the screen.
class RecordingLockHost : public CounterLockHost {
public:
    void changed() override { ++changes; }
    void showSnack(const QString& text) override { snacks.append(text); }
    QCoro::Task<ForgotPinOutcome> showForgotPinSheet() override {
        ++sheets;
        co_return sheetOutcome;
    }
    // An entry without an operator is a close that named nobody, which differs from an empty list,
    // where no close was asked for.
    void closeWith(std::optional<CounterOperator> op) override { closes.push_back(op); }
    void goToSignIn() override { ++signIns; }

    int changes = 0;
    QStringList snacks;
    int sheets = 0;
    ForgotPinOutcome sheetOutcome = ForgotPinOutcome::cancelled;
    std::vector<std::optional<CounterOperator>> closes;
    int signIns = 0;
};

// Timers are matched by their exact delay, so this must equal what the lock state schedules;
// otherwise armed gives 0 and fire does nothing.
inline const std::chrono::milliseconds kRetryDelay{30000};

// The container belongs to the base class and is destroyed after the clock, timers and host
// declared here, so nothing it does on its way out may call back into them.
class CounterLockTest : public CounterContainerTest {
protected:
    void SetUp() override {
        // The gateway is passed as its base type, while the test keeps the concrete pointer to
        // queue answers. The clock override reads the member at each call, so a test can move the
        // time after the container is built.
        openContainer({counterGatewayProvider.overrideWithValue(std::static_pointer_cast<CounterGateway>(server)),
                       counterClockProvider.overrideWithValue(std::function<DateTime()>([this] { return clock; })),
                       offlineCounterMatcherProvider.overrideWithValue(CounterOfflineDesk::Matcher(
                           [](std::optional<CounterStaffBundle> bundle, std::optional<QString> pin,
                              std::optional<QString> card, DateTime now) -> QCoro::Task<OfflineCounterMatch> {
                               // The verifier takes card, now, pin, while the matcher receives
                               // pin, card, now. Pin and card have the same type, so swapping them
                               // would compile without a word.
                               co_return OfflineCounterVerifier::match(bundle, card, now, pin);
                           }))});
        Session session;
        session.accountId = QStringLiteral("ACC");
        session.accountNo = QStringLiteral("A1");
        session.userId = QStringLiteral("U-SIGNED");
        session.username = QStringLiteral("quanly");
        // This location and the account above are the ones storeBundle saves under; change them
        // together, or the lock will not find its bundle.
        session.locationId = QStringLiteral("LOC");
        container->read(sessionProvider).set(session);
    }

    std::shared_ptr<CounterLockState> openLock(CounterLockMode mode = CounterLockMode::switchOperator,
                                               bool embedded = false) {
        auto state = std::make_shared<CounterLockState>(
            *container, host, CounterLockState::Options{mode, embedded, timers.scheduler()});
        return state;
    }
    void started(const std::shared_ptr<CounterLockState>& state) { ASSERT_TRUE(awaitDone(state->start())); }

    void storeBundle(const QList<BundlePerson>& people) {
        CounterBundleStore bundles(container->read(counterSecureStoreProvider));
        // Saving through the container's own secure store puts this write on the same chain as the
        // operations of the code under test.
        ASSERT_TRUE(awaitDone(bundles.save(QStringLiteral("ACC"), QStringLiteral("LOC"), json::dump(bundleJson(people)))));
    }
    /// Types digits on the pad and lets the call finish. An unlock that
    /// succeeds leaves the state busy for good, so the call's end counts too.
    void typePin(CounterLockState& state, const QString& digits) {
        // No submit follows the digits, so the last one has to start the unlock by itself.
        for (QChar d : digits) state.onDigit(QString(d));
        waitUntil([&] { return !state.busy() || !state.hasCall(); }, 5000);
        pump();
    }
    std::optional<CounterOperator> atCounter() { return container->read(counterOperatorNotifierProvider).state(); }

    // The id also gives the user name, so id 5 becomes u5. Role and permission key are the same
    // for everyone made here.
    static CounterOperator person(const QString& id, const QString& name) {
        CounterOperator op;
        op.userId = id;
        op.userName = QStringLiteral("u") + id;
        op.fullName = name;
        op.roleNames = {QStringLiteral("Thu ngân")};
        op.keys = {QStringLiteral("counter.sell")};
        return op;
    }

    // Keeps the language at English during the test, so recorded snack texts can be compared with
    // fixed strings.
    LanguageScope english{QStringLiteral("en")};
    std::shared_ptr<ScriptedCounterGateway> server = std::make_shared<ScriptedCounterGateway>();
    // Stands still until a test assigns a new time, so checks that depend on time do not vary with
    // the day they run.
    DateTime clock = *DateTime::utc(2030, 1, 2, 2);
    ManualLockTimers timers;
    RecordingLockHost host;
};

}  // namespace vyk::test
