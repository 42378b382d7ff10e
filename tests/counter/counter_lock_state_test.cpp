// The lock screen's state on a scripted server and the real offline desk:
// the result and phase tables, the offline fallback, the lockout, the timers,
// the forgot-PIN outcomes, the keys and a screen closed mid-call.
#include <gtest/gtest.h>

#include "application/counter/counter_lock_texts.h"
#include "core/counter/offline_counter_lockout.h"
#include "counter/counter_lock_fixture.h"

namespace vyk {
namespace {

using namespace test;

// One row of the result table: the answer the scripted server gives, and the phase and error text
// the screen must show for it. An empty error means no error, because the test reads errorText()
// with an empty string as its fallback.
struct LockResultCase {
    const char* name;
    CounterUnlockResult result;
    CounterPinPhase phase;
    QString error;
};

// The parameter is an index into lockResultCases(), not the row itself; the test body looks the
// row up and names it in the failure trace.
class CounterLockResultTest : public CounterLockTest, public ::testing::WithParamInterface<int> {};

// The locked row takes its expected text from these two instants. They are five minutes apart,
// inside the six minutes for which pinLocked keeps its fixed wording, so no end time is named
// here; the long-lock test further down covers that.
std::vector<LockResultCase> lockResultCases() {
    const DateTime soon = *DateTime::utc(2030, 1, 2, 2, 5);
    const DateTime now = *DateTime::utc(2030, 1, 2, 2);
    // The first three answers move the screen to the new PIN step, the other four leave it at PIN
    // entry. In the invalid row the second number, 3, is the one the text reports as attempts
    // left.
    return {
        {"tempPin", CounterTempPin{}, CounterPinPhase::newPin, QString()},
        {"unavailable", CounterPinUnavailable{}, CounterPinPhase::newPin, counter_text::pinUnavailable()},
        {"mismatch", CounterPinConfirmMismatch{}, CounterPinPhase::newPin, counter_text::entriesDiffer()},
        {"card", CounterCardUnassigned{}, CounterPinPhase::enter, counter_text::cardUnassigned()},
        {"locked", CounterPinLocked{soon}, CounterPinPhase::enter, counter_text::pinLocked(soon, now)},
        {"invalid", CounterPinInvalid{2, 3}, CounterPinPhase::enter,
         QStringLiteral("Wrong PIN. 3 attempts left before PIN entry is locked for 5 minutes.")},
        {"rejected", CounterRejected{QStringLiteral("error_x")}, CounterPinPhase::enter,
         QStringLiteral("Could not open the counter (error_x). Ask the manager to check the settings.")},
    };
}

// Runs one table row: the answer is queued before the screen opens, four digits trigger the unlock
// call, and the resulting state is compared with the row.
TEST_P(CounterLockResultTest, EachServerAnswerSetsItsPhaseAndText) {
    const LockResultCase c = lockResultCases()[std::size_t(GetParam())];
    SCOPED_TRACE(c.name);
    server->answers.push_back(c.result);
    auto state = openLock();
    typePin(*state, QStringLiteral("1234"));
    EXPECT_EQ(server->unlockCalls, QStringList{QStringLiteral("pin:1234")});
    EXPECT_EQ(state->phase(), c.phase);
    EXPECT_EQ(state->errorText().value_or(QString()), c.error);
    EXPECT_FALSE(state->busy());
    // The typed digits are dropped after an answer, so the next entry starts empty in whichever
    // phase the screen is now in.
    EXPECT_EQ(state->pin(), QString());
    // A refusal is still an answer from the server, so none of these rows may switch the screen to
    // offline. Without an operator the lock also stays open, which the next two checks cover.
    EXPECT_TRUE(state->online());
    EXPECT_FALSE(atCounter());
    EXPECT_TRUE(host.closes.empty());
}

// The range must match the number of rows. A row added without raising 7 is silently not run, and
// a larger range would index past the end of the vector.
INSTANTIATE_TEST_SUITE_P(Table, CounterLockResultTest, ::testing::Range(0, 7));

// The lock opened with default arguments hands the operator over twice: through the operator state
// and as the value it closes with. It shows no greeting itself.
TEST_F(CounterLockTest, AnUnlockSetsTheOperatorAndClosesThePushedLock) {
    server->answers.push_back(CounterUnlocked{person(QStringLiteral("7"), QStringLiteral("Lan"))});
    auto state = openLock();
    typePin(*state, QStringLiteral("2222"));
    ASSERT_TRUE(atCounter());
    EXPECT_EQ(atCounter()->userId, QStringLiteral("7"));
    ASSERT_EQ(host.closes.size(), 1u);
    EXPECT_EQ(host.closes[0]->fullName, QStringLiteral("Lan"));
    EXPECT_TRUE(host.snacks.isEmpty()) << "the caller greets a pushed lock";
}

// The second argument selects the embedded form. There is nothing to close in this form, so the
// lock shows the greeting itself and closes stays empty while the operator is set.
TEST_F(CounterLockTest, TheEmbeddedLockGreetsThenSetsTheOperator) {
    server->answers.push_back(CounterUnlocked{person(QStringLiteral("7"), QStringLiteral("Lan"))});
    auto state = openLock(CounterLockMode::open, true);
    EXPECT_EQ(state->title(), QStringLiteral("Open counter"));
    EXPECT_FALSE(state->showsDraftBlock());
    typePin(*state, QStringLiteral("2222"));
    EXPECT_EQ(host.snacks, QStringList{QStringLiteral("Hello Lan, the counter is open")});
    EXPECT_TRUE(host.closes.empty());
    EXPECT_TRUE(atCounter());
}

// The whole temporary PIN path: the first answer reports the temporary PIN, then the new PIN is
// typed twice. The pair is compared on the screen, so the second queued answer is not used until a
// matching pair is sent.
TEST_F(CounterLockTest, ATemporaryPinLeadsThroughTwoEntriesToOneNewPinCall) {
    server->answers.push_back(CounterTempPin{});
    server->answers.push_back(CounterUnlocked{person(QStringLiteral("3"), QStringLiteral("Thu"))});
    auto state = openLock();
    typePin(*state, QStringLiteral("3333"));
    EXPECT_EQ(state->title(), QStringLiteral("Set a new PIN"));
    EXPECT_EQ(state->prompt(), QStringLiteral("you are using a temporary PIN, set a new 4-digit PIN"));
    typePin(*state, QStringLiteral("4567"));
    EXPECT_EQ(state->phase(), CounterPinPhase::confirmNew);
    EXPECT_EQ(state->prompt(), QStringLiteral("enter the new PIN again to confirm"));
    // The first new PIN is only held on the screen; a call here would send it unconfirmed.
    EXPECT_TRUE(server->newPinCalls.isEmpty());
    // A different second entry starts the new PIN over without a call.
    typePin(*state, QStringLiteral("4568"));
    // After 4567 and 4568 the step returns to newPin, not confirmNew, so both entries have to be
    // typed again below.
    EXPECT_EQ(state->phase(), CounterPinPhase::newPin);
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::entriesDiffer());
    EXPECT_TRUE(server->newPinCalls.isEmpty());
    typePin(*state, QStringLiteral("4567"));
    typePin(*state, QStringLiteral("4567"));
    // The recorded call joins the temporary PIN, the new PIN and its confirmation. The 3333 from
    // the first entry must therefore survive the mismatch in between.
    EXPECT_EQ(server->newPinCalls, QStringList{QStringLiteral("3333>4567>4567")});
    ASSERT_TRUE(atCounter());
    EXPECT_EQ(atCounter()->userId, QStringLiteral("3"));
}

// The temporary PIN was accepted, but the new PIN call finds no server. Nothing can be stored
// offline, so the screen falls back to plain PIN entry with a text saying why, and arms one retry
// timer.
TEST_F(CounterLockTest, ANewPinWithoutTheServerGoesBackToUnlocking) {
    server->answers.push_back(CounterTempPin{});
    auto state = openLock();
    typePin(*state, QStringLiteral("3333"));
    typePin(*state, QStringLiteral("4567"));
    typePin(*state, QStringLiteral("4567"));  // no answer queued: offline
    EXPECT_EQ(state->phase(), CounterPinPhase::enter);
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::newPinNeedsNetwork());
    EXPECT_FALSE(state->online());
    EXPECT_EQ(timers.armed(kRetryDelay), 1);
}

// The latch keeps the unlock call pending, which makes the busy state observable. Clear on an
// empty PIN is tried first and must do nothing.
TEST_F(CounterLockTest, AFifthDigitIsIgnoredAndClearTakesTheLastOne) {
    server->hold = new Latch;
    auto state = openLock();
    state->onClear();
    EXPECT_EQ(state->pin(), QString());
    state->onDigit(QStringLiteral("1"));
    state->onDigit(QStringLiteral("2"));
    state->onClear();
    EXPECT_EQ(state->pin(), QStringLiteral("1"));
    // After 1, 2 and a clear the PIN is 1, so these three digits make it 1234. The fourth digit
    // starts the call without a separate confirm key.
    for (const char* d : {"2", "3", "4"}) state->onDigit(QString::fromLatin1(d));
    EXPECT_TRUE(state->busy());
    state->onDigit(QStringLiteral("5"));
    state->onClear();
    // While the call runs neither the extra digit nor the clear may touch the PIN, so it still
    // reads 1234.
    EXPECT_EQ(state->pin(), QStringLiteral("1234"));
    EXPECT_FALSE(state->padEnabled());
    server->answers.push_back(CounterPinInvalid{1, 4});
    server->hold->open();
    waitUntil([&] { return !state->busy(); });
    // One call in total shows that the ignored fifth digit did not start a second unlock.
    EXPECT_EQ(server->unlockCalls.size(), 1);
    // The held call uses the latch, so it is freed only after busy has dropped, and the pointer is
    // cleared so the server does not keep a dangling one.
    delete server->hold;
    server->hold = nullptr;
}

// No unlock answer is queued, so the PIN and the card both fall back to the bundle stored
// beforehand at the desk.
TEST_F(CounterLockTest, OfflineAPinOrACardOfTheBundleOpensAndIsRecorded) {
    storeBundle({{QStringLiteral("7"), QStringLiteral("2222"), QStringLiteral("CARD0002")}});
    server->bundleOffline = true;
    auto state = openLock();
    started(state);
    EXPECT_FALSE(state->online());
    EXPECT_TRUE(state->offlineWithData());
    typePin(*state, QStringLiteral("2222"));
    ASSERT_TRUE(atCounter());
    EXPECT_EQ(atCounter()->userId, QStringLiteral("7"));
    // The success is read back from the desk, not from the screen: it has to be waiting there for
    // the next report to the server.
    const auto lockout = container->read(counterOfflineDeskProvider)->loadLockout();
    ASSERT_EQ(lockout.pending.size(), 1);
    EXPECT_EQ(lockout.pending[0].kind, QStringLiteral("success"));

    auto byCard = openLock();
    started(byCard);
    ASSERT_TRUE(awaitDone(byCard->submitCard(QStringLiteral("CARD0002"))));
    // The PIN already set the operator, so a set operator would prove nothing about the card. The
    // second close is the evidence that the card opened the lock too.
    EXPECT_EQ(host.closes.size(), 2u);
}

// Five misses are allowed. The first leaves 5 - 1 = 4 attempts, three more leave 1, and the fifth
// locks the pad. The remaining count comes from the desk, since the server gives no answer here.
TEST_F(CounterLockTest, OfflineMissesCountFromTheDeskAndAFifthLocksThePad) {
    storeBundle({{QStringLiteral("7"), QStringLiteral("2222"), QStringLiteral("CARD0002")}});
    auto state = openLock();
    typePin(*state, QStringLiteral("9999"));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::counterPinWrong(4));
    for (int i = 0; i < 3; ++i) typePin(*state, QStringLiteral("9999"));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::counterPinWrong(1));
    typePin(*state, QStringLiteral("9999"));
    EXPECT_TRUE(state->locked());
    EXPECT_FALSE(state->padEnabled());
    EXPECT_EQ(state->errorText().value_or(QString()),
              QStringLiteral("PIN entry is locked for 5 minutes. The manager has been notified."));
    // The five-minute lock is 300000 ms; the timer runs one millisecond longer, so it fires after
    // the lock has ended and not on its edge.
    EXPECT_EQ(timers.armed(std::chrono::milliseconds(300001)), 1);
    // Digits are ignored while the lock runs.
    state->onDigit(QStringLiteral("2"));
    EXPECT_EQ(state->pin(), QString());
    // Each of the five entries was sent to the server before the desk judged it, and the digit
    // typed during the lock added no sixth call.
    EXPECT_EQ(server->unlockCalls.size(), 5);
}

// Three offline refusals with different texts. The order matters: the clock jump that expires the
// bundle comes last, because the two checks before it need a valid bundle.
TEST_F(CounterLockTest, OfflineACardOfNobodyOrATemporaryPinOrNoBundleSaySo) {
    storeBundle({{QStringLiteral("7"), QStringLiteral("2222"), QStringLiteral("CARD0002")},
                 {QStringLiteral("3"), QStringLiteral("3333"), QString(), QStringLiteral("temporary")}});
    auto state = openLock();
    ASSERT_TRUE(awaitDone(state->submitCard(QStringLiteral("CARD9999"))));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::cardUnassigned());
    typePin(*state, QStringLiteral("3333"));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::newPinNeedsNetwork());
    // The temporary PIN matches the bundle, but setting a new one needs the server, so the screen
    // must not enter the new PIN step here.
    EXPECT_EQ(state->phase(), CounterPinPhase::enter);
    EXPECT_FALSE(atCounter());

    clock = *DateTime::utc(2031, 1, 1);  // the bundle is long expired
    // This is the right PIN for person 7. It is refused for missing data, not as a wrong PIN,
    // because an expired bundle counts as none.
    typePin(*state, QStringLiteral("2222"));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::offlineNoData());
    EXPECT_FALSE(atCounter());
}

// The five failures go straight to the desk before the screen opens, so the screen finds the lock
// already in place at its start.
TEST_F(CounterLockTest, OfflineDuringAPinLockCardsAreStillTriedAndAWrongOneIsNotCounted) {
    storeBundle({{QStringLiteral("7"), QStringLiteral("2222"), QStringLiteral("CARD0002")}});
    auto desk = container->read(counterOfflineDeskProvider);
    for (int i = 0; i < 5; ++i) desk->recordOffline(QStringLiteral("fail"), clock);
    auto state = openLock();
    started(state);
    ASSERT_TRUE(state->locked());
    // The failures above have already queued events, so the check compares with this size instead
    // of expecting an empty list.
    const auto eventsBefore = desk->loadLockout().pending.size();
    ASSERT_TRUE(awaitDone(state->submitCard(QStringLiteral("CARD9999"))));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::cardUnassigned());
    EXPECT_EQ(desk->loadLockout().failCount, 5);
    EXPECT_EQ(desk->loadLockout().pending.size(), eventsBefore) << "a card of nobody is not recorded";
    EXPECT_TRUE(state->locked()) << "the PIN lock stays";
    // The PIN lock closes the pad only. A card of the bundle still opens the counter while the
    // lock is running.
    ASSERT_TRUE(awaitDone(state->submitCard(QStringLiteral("CARD0002"))));
    ASSERT_TRUE(atCounter());
    EXPECT_EQ(atCounter()->userId, QStringLiteral("7"));
}

// The lock was made before this screen existed, so it has to be read from the desk at start, with
// no entry and no server answer.
TEST_F(CounterLockTest, AnEarlierLockShowsAtOnceAndThePadComesBackAtItsEndWithTheTextKept) {
    auto desk = container->read(counterOfflineDeskProvider);
    for (int i = 0; i < 5; ++i) desk->recordOffline(QStringLiteral("fail"), clock);
    server->bundleOffline = true;
    auto state = openLock();
    started(state);
    EXPECT_TRUE(state->locked());
    EXPECT_FALSE(state->padEnabled());
    const QString lockText = state->errorText().value_or(QString());
    EXPECT_EQ(lockText, counter_text::pinLocked(*state->lockedUntil(), clock));

    // The clock and the timer are moved separately. At 301 seconds the clock is past the
    // 300-second lock, so when the timer fires the pad can open again.
    clock = clock.addSeconds(301);
    const int before = host.changes;
    timers.fire(std::chrono::milliseconds(300001));
    // Nobody touches the screen when a lock ends, so the state itself has to report the change or
    // the pad would go on looking disabled.
    EXPECT_GT(host.changes, before);
    EXPECT_TRUE(state->padEnabled());
    EXPECT_EQ(state->errorText().value_or(QString()), lockText);
    state->onDigit(QStringLiteral("1"));
    // The lock text outlives the lock and goes with the first digit of the next entry, so a person
    // coming back can still read what happened.
    EXPECT_FALSE(state->errorText());
}

// The lock ends 2400 seconds from the clock, far over the 360-second bound, so the text names the
// end time in hours and minutes. The time comes from the server's answer, not from the desk's own
// count.
TEST_F(CounterLockTest, ALongLockNamesItsEndInsteadOfFiveMinutes) {
    // A server lock (or a grown one) far beyond five minutes.
    const DateTime until = clock.addSeconds(40 * 60);
    server->answers.push_back(CounterPinLocked{until});
    auto state = openLock();
    typePin(*state, QStringLiteral("1111"));
    EXPECT_EQ(state->errorText().value_or(QString()),
              QStringLiteral("PIN entry is locked until 09:40. The manager has been notified."));
    {
        // Each language is set for its own block. The scopes have to end before the last check,
        // which expects the English text again.
        LanguageScope vi(QStringLiteral("vi"));
        EXPECT_EQ(counter_text::pinLocked(until, clock), QStringLiteral("Máy đã khoá nhập PIN đến 09:40. Quản lý đã được báo."));
    }
    {
        LanguageScope fr(QStringLiteral("fr"));
        EXPECT_EQ(counter_text::pinLocked(until, clock),
                  QStringLiteral("La saisie du PIN est bloquée jusqu'à 09:40. Le responsable a été prévenu."));
    }
    // Up to six minutes the five-minute text stays.
    EXPECT_EQ(counter_text::pinLocked(clock.addSeconds(360), clock),
              QStringLiteral("PIN entry is locked for 5 minutes. The manager has been notified."));
}

// The first lock is made at the desk and left to run out by moving the clock 301 seconds. Five
// more misses then lock again, for 600 seconds instead of 300, which is over the six-minute bound
// of the fixed text.
TEST_F(CounterLockTest, TheSecondLockOfADayIsLongerAndItsTextSaysUntilWhen) {
    storeBundle({{QStringLiteral("7"), QStringLiteral("2222"), QStringLiteral("CARD0002")}});
    auto desk = container->read(counterOfflineDeskProvider);
    for (int i = 0; i < 5; ++i) desk->recordOffline(QStringLiteral("fail"), clock);
    clock = clock.addSeconds(301);
    auto state = openLock();
    for (int i = 0; i < 5; ++i) typePin(*state, QStringLiteral("9999"));
    ASSERT_TRUE(state->locked());
    // The doubled lock ends ten minutes on: its end is named.
    EXPECT_EQ(state->errorText().value_or(QString()),
              QStringLiteral("PIN entry is locked until ") +
                  state->lockedUntil()->toQDateTime().toLocalTime().toString(QStringLiteral("HH:mm")) +
                  QStringLiteral(". The manager has been notified."));
}

// Follows the retry timer through one failed and one successful retry. A failed bundle call arms
// the next timer, a successful one arms none.
TEST_F(CounterLockTest, WhileTheServerIsDownTheBundleIsRetriedEveryThirtySeconds) {
    server->bundleOffline = true;
    auto state = openLock();
    started(state);
    EXPECT_EQ(server->bundleCalls, 1);
    EXPECT_EQ(timers.armed(kRetryDelay), 1);
    timers.fire(kRetryDelay);
    waitUntil([&] { return server->bundleCalls == 2; });
    // One timer, not two: firing used up the old one and the failed retry armed its successor. A
    // growing count here would mean that retries pile up.
    EXPECT_EQ(timers.armed(kRetryDelay), 1);
    server->bundleOffline = false;
    server->bundle = bundleOf({{QStringLiteral("7"), QStringLiteral("2222"), QString()}});
    timers.fire(kRetryDelay);
    waitUntil([&] { return state->online(); });
    EXPECT_TRUE(state->online());
    EXPECT_TRUE(state->bundle());
    // With the server back and the bundle loaded, the retry loop has to stop.
    EXPECT_EQ(timers.armed(kRetryDelay), 0);
}

// One row for the forgot-PIN sheet. At most one of error and info is filled, and online also gives
// the expected state of the forgot-PIN button.
struct ForgotOutcomeCase {
    ForgotPinOutcome outcome;
    bool online;
    QString error;
    QString info;
};

TEST_F(CounterLockTest, ForgotPinOutcomesSetTheTextsAndTheOnlineFlag) {
    const std::vector<ForgotOutcomeCase> cases{
        {ForgotPinOutcome::sent, true, QString(), counter_text::managerNotified()},
        {ForgotPinOutcome::offline, false, counter_text::offlineNoData(), QString()},
        {ForgotPinOutcome::failed, true, counter_text::notifyFailed(), QString()},
        {ForgotPinOutcome::cancelled, true, QString(), QString()},
    };
    for (const ForgotOutcomeCase& c : cases) {
        // Each row gets a new screen. The offline outcome disables the button, so on a shared
        // screen the rows after it would be refused before their sheet opened.
        auto state = openLock();
        host.sheetOutcome = c.outcome;
        ASSERT_TRUE(awaitDone(state->forgotPin()));
        EXPECT_EQ(state->online(), c.online);
        EXPECT_EQ(state->errorText().value_or(QString()), c.error);
        EXPECT_EQ(state->infoText().value_or(QString()), c.info);
        EXPECT_EQ(state->forgotPinEnabled(), c.online);
    }
    // Offline, the button is refused until a call reaches the server.
    auto state = openLock();
    host.sheetOutcome = ForgotPinOutcome::offline;
    ASSERT_TRUE(awaitDone(state->forgotPin()));
    // The sheet count is taken after the first, offline request. If it stays the same, the second
    // request ended without showing the sheet.
    const int sheets = host.sheets;
    ASSERT_TRUE(awaitDone(state->forgotPin()));
    EXPECT_EQ(host.sheets, sheets);
    // A wrong PIN is enough to enable the button again: the server answered, and that is what the
    // online flag records.
    server->answers.push_back(CounterPinInvalid{1, 4});
    typePin(*state, QStringLiteral("1234"));
    EXPECT_TRUE(state->forgotPinEnabled());
}

// The unlock is accepted by the server, but the screen closes while the call is held. The late
// answer must not set an operator, close again or report a change.
TEST_F(CounterLockTest, AScreenClosedMidCallChangesNothing) {
    Latch latch;
    server->hold = &latch;
    server->answers.push_back(CounterUnlocked{person(QStringLiteral("7"), QStringLiteral("Lan"))});
    auto state = openLock();
    for (const char* d : {"2", "2", "2", "2"}) state->onDigit(QString::fromLatin1(d));
    ASSERT_TRUE(state->busy());
    state->close();
    // Counted after close(), so a change reported by closing itself does not disturb the
    // comparison below.
    const int changes = host.changes;
    latch.open();
    pump();
    EXPECT_FALSE(atCounter());
    EXPECT_TRUE(host.closes.empty());
    EXPECT_EQ(host.changes, changes);
    // The latch lives on this test's stack, so the server must let go of its address before the
    // test returns.
    server->hold = nullptr;
}

// A copy of the session without its location is put back before the screen opens. The unlock is
// then refused on the device, and the server sees no call.
TEST_F(CounterLockTest, WithoutAStoreTheCallIsRefusedAsNoGateway) {
    Session session = *container->read(sessionProvider).state();
    session.locationId.clear();
    container->read(sessionProvider).set(session);
    auto state = openLock();
    typePin(*state, QStringLiteral("1234"));
    EXPECT_EQ(state->errorText().value_or(QString()), counter_text::counterRejected(QStringLiteral("no_gateway")));
    EXPECT_TRUE(server->unlockCalls.isEmpty());
}

// An operator is set before the lock opens, so its name can appear in the draft block. The kept
// order is empty here, hence 0 items and a total of 0.
TEST_F(CounterLockTest, TheSwitchLockShowsTheKeptOrderAndWhoStandsAtTheCounter) {
    container->read(counterOperatorNotifierProvider).set(person(QStringLiteral("7"), QStringLiteral("Lan")));
    auto state = openLock();
    EXPECT_EQ(state->title(), QStringLiteral("Switch person at counter"));
    EXPECT_TRUE(state->showsDraftBlock());
    EXPECT_EQ(state->draftSummary(), QStringLiteral("0 items · 0"));
    EXPECT_EQ(state->draftAtCounter().value_or(QString()), QStringLiteral("At the counter: Lan"));
}

// Password sign-in gives up both the operator and the session. The lock closes with an empty
// value, which lets the caller tell this from an unlock.
TEST_F(CounterLockTest, PasswordSignInClearsOperatorAndSession) {
    container->read(counterOperatorNotifierProvider).set(person(QStringLiteral("7"), QStringLiteral("Lan")));
    auto state = openLock();
    state->passwordLogin();
    EXPECT_FALSE(atCounter());
    EXPECT_FALSE(container->read(sessionProvider).state());
    ASSERT_EQ(host.closes.size(), 1u);
    EXPECT_FALSE(host.closes[0]);
    EXPECT_EQ(host.signIns, 1);
}

// --- keys ---

CounterKeyAction lockKeyPress(CounterLockState& state, int key, const QString& text) {
    return state.onKey(key, text, true);
}

// A swipe arrives as ordinary key presses. The leading % and the trailing ? are consumed like the
// rest but do not belong to the number, so %CARD0001? is sent as CARD0001 when Enter ends it.
TEST_F(CounterLockTest, ASwipeWithItsSentinelsAndEnterIsOneCard) {
    server->answers.push_back(CounterCardUnassigned{});
    auto state = openLock();
    for (QChar c : QStringLiteral("%CARD0001?")) {
        // Qt's key codes for letters are those of the capitals, so the code is upper-cased while
        // the text keeps the character as it is.
        EXPECT_EQ(lockKeyPress(*state, c.toUpper().unicode(), QString(c)), CounterKeyAction::consumed);
    }
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Return, QStringLiteral("\r")), CounterKeyAction::consumed);
    waitUntil([&] { return !state->busy(); });
    EXPECT_EQ(server->unlockCalls, QStringList{QStringLiteral("card:CARD0001")});
}

// Digits from the keyboard go to the card buffer; the PIN is filled through onDigit. Even four
// digits, the length of a PIN, wait for Enter and are then sent as a card.
TEST_F(CounterLockTest, TypedDigitsAndEnterAreACardNeverAPin) {
    server->answers.push_back(CounterCardUnassigned{});
    auto state = openLock();
    for (QChar c : QStringLiteral("2222")) lockKeyPress(*state, c.unicode(), QString(c));
    EXPECT_EQ(state->pin(), QString());
    lockKeyPress(*state, Qt::Key_Enter, QStringLiteral("\r"));
    waitUntil([&] { return !state->busy(); });
    EXPECT_EQ(server->unlockCalls, QStringList{QStringLiteral("card:2222")});
}

// Each of these keys carries a control character as its text, so a handler that buffered whatever
// has text would take them for parts of a card number.
TEST_F(CounterLockTest, TabBackspaceAndEscapeNeverReachTheCardBuffer) {
    auto state = openLock();
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Tab, QStringLiteral("\t")), CounterKeyAction::passOn);
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Backspace, QStringLiteral("\b")), CounterKeyAction::consumed);
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Escape, QStringLiteral("\x1b")), CounterKeyAction::consumed);
    EXPECT_EQ(state->onKey(Qt::Key_Escape, QString(), false), CounterKeyAction::consumed);
    // Nothing was buffered: Enter and Space press the focused key.
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Return, QStringLiteral("\r")), CounterKeyAction::pressFocused);
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Space, QStringLiteral(" ")), CounterKeyAction::pressFocused);
    EXPECT_TRUE(server->unlockCalls.isEmpty());
    // An arrow key has no text and means nothing to the lock, so it is passed on.
    EXPECT_EQ(lockKeyPress(*state, Qt::Key_Left, QString()), CounterKeyAction::passOn);
}

// The two digits typed in the new PIN step are an unfinished entry. The card drops them and the
// temporary PIN, and goes through the normal unlock call.
TEST_F(CounterLockTest, ACardInTheNewPinStepAbandonsItAndUnlocksByCard) {
    server->answers.push_back(CounterTempPin{});
    server->answers.push_back(CounterUnlocked{person(QStringLiteral("1"), QStringLiteral("Chủ"))});
    auto state = openLock();
    typePin(*state, QStringLiteral("3333"));
    typePin(*state, QStringLiteral("45"));
    ASSERT_TRUE(awaitDone(state->submitCard(QStringLiteral("CARD0001"))));
    // The first call was the temporary PIN, so the card has to be the last one recorded.
    EXPECT_EQ(server->unlockCalls.last(), QStringLiteral("card:CARD0001"));
    ASSERT_TRUE(atCounter());
    EXPECT_EQ(atCounter()->userId, QStringLiteral("1"));
}

}  // namespace
}  // namespace vyk
