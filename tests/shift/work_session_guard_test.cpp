/*
 * Drives ensureWorkSessionOpen and onFinishSessionPressed against the fixture's container and
 * shifts, with a scripted host in place of real dialogs. Each test sets the host's answers, starts
 * the coroutine, waits for it to finish, then checks the returned value, the host's records and
 * the stored shift. The last test stands apart and checks how typed opening cash is read.
 */
#include "application/shift/work_session_guard.h"

#include "application/shift/shift_texts.h"

#include "shift/shift_fixture.h"

namespace vyk {
namespace {

/// Answers the guard's dialogs from a script and records what it showed.
class ScriptedGuardHost : public WorkSessionGuardHost {
public:
    bool isShown() const override { return shown; }
    void showSnackBar(const QString& text) override { snacks << text; }
    QCoro::Task<bool> askToOpenSession() override {
        ++prompts;
        co_return acceptPrompt;
    }
    QCoro::Task<std::optional<Decimal>> askOpeningCash() override {
        ++openDialogs;
        co_return openingCash;
    }
    QCoro::Task<void> showMessage(QString message, QString title) override {
        messages << title + QStringLiteral(": ") + message;
        co_return;
    }
    QCoro::Task<void> showCloseDialog(WorkSession shift, SessionSummary summary) override {
        // Kept as "id=cash", so one string shows both which shift was being closed and that its
        // summary carried the opening cash.
        closeDialogs << shift.id + QLatin1Char('=') + summary.openingCash.toString();
        co_return;
    }

    bool shown = true;
    bool acceptPrompt = true;
    // An empty value plays a cashier who cancels the cash dialog.
    std::optional<Decimal> openingCash = Decimal(300000);
    int prompts = 0;
    int openDialogs = 0;
    QStringList snacks, messages, closeDialogs;
};

// GoogleTest builds a new fixture for each test, so the host's counters and lists start empty but
// add up over the calls within one test.
class WorkSessionGuardTest : public test::ShiftFixture {
protected:
    bool ensure() {
        auto pending = test::start(ensureWorkSessionOpen(host, *container));
        EXPECT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        // A run that ended without a value reads as false, the same as a refusal.
        return pending.value().value_or(false);
    }
    void pressFinish() {
        auto pending = test::start(test::asDone(onFinishSessionPressed(host, *container)));
        // ASSERT_TRUE needs a function returning void, which is why ensure() uses EXPECT_TRUE. A
        // failure here leaves this helper, not the test that called it.
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    }
    void setShiftMode(bool on) {
        // The new parameters must be in place before the invalidate, which makes the provider load
        // again. The wait checks the flag itself as well as isLoading, so that a value from before
        // the change does not end it.
        params = test::shiftParams(on);
        container->invalidate(systemParamsProvider);
        ASSERT_TRUE(test::waitUntil([&] {
            const auto& state = container->read(systemParamsProvider);
            return !state.isLoading && state.value && state.value->params.startSession == on;
        }));
    }
    ScriptedGuardHost host;
};

TEST_F(WorkSessionGuardTest, ShiftModeOffLetsThePayRoadGoOnAtOnce) {
    setShiftMode(false);
    EXPECT_TRUE(ensure());
    EXPECT_EQ(host.prompts, 0);
    // The end-of-shift button shows only while a shift happens to be open.
    EXPECT_FALSE(showFinishSessionButton(*container));
    shifts().open(Decimal(1));
    EXPECT_TRUE(showFinishSessionButton(*container));
}

TEST_F(WorkSessionGuardTest, AnOpenShiftPasses) {
    shifts().open(Decimal(1));
    EXPECT_TRUE(ensure());
    EXPECT_EQ(host.prompts, 0);
    EXPECT_TRUE(showFinishSessionButton(*container));
}

TEST_F(WorkSessionGuardTest, DeclinedCancelledAndOpened) {
    host.acceptPrompt = false;
    EXPECT_FALSE(ensure());
    EXPECT_EQ(host.openDialogs, 0);

    // Second answer: the prompt is accepted but the cash dialog is cancelled, so that dialog is
    // counted once and no shift may be stored.
    host.acceptPrompt = true;
    host.openingCash.reset();
    EXPECT_FALSE(ensure());
    EXPECT_EQ(host.openDialogs, 1);
    EXPECT_FALSE(shifts().current());

    host.openingCash = Decimal(300000);
    EXPECT_TRUE(ensure());
    // Stops the test here if no shift was stored, since the next line dereferences it.
    ASSERT_TRUE(shifts().current());
    EXPECT_EQ(shifts().current()->openingCash, Decimal(300000));
    // Comparing the whole list also proves that the declined and the cancelled attempts showed no
    // snack bar.
    EXPECT_EQ(host.snacks, QStringList{QStringLiteral("Session opened — opening cash 300.000 đ")});
}

TEST_F(WorkSessionGuardTest, AFailedOpenIsSaidAndStopsThePayRoad) {
    // Makes the opening itself fail: the default script accepts the prompt and gives 300000, so
    // the guard gets past both dialogs first.
    database->execute(QStringLiteral("DROP TABLE sync_queue"));
    EXPECT_FALSE(ensure());
    ASSERT_EQ(host.snacks.size(), 1);
    EXPECT_TRUE(host.snacks[0].startsWith(QStringLiteral("Could not open the session: "))) << host.snacks[0].toStdString();
    // A plain sentence for the cashier: the database's words stay in the log.
    EXPECT_EQ(host.snacks[0], ShiftTexts::openFailedPlain());
    EXPECT_FALSE(host.snacks[0].contains(QStringLiteral("sync_queue"))) << host.snacks[0].toStdString();
}

/// The demo store's thungan: a counter set without "counter.close_session".
class CashierGuardTest : public WorkSessionGuardTest {
protected:
    void SetUp() override {
        CounterPermissionSet sellOnly;
        sellOnly.keys = {QStringLiteral("counter.sell")};
        // Has to be queued before the base SetUp runs, so that the fixture finds it in the list
        // when it sets itself up.
        extraOverrides.push_back(counterPermissionsProvider.overrideWithValue(sellOnly));
        WorkSessionGuardTest::SetUp();
    }
};

TEST_F(CashierGuardTest, TheEndOfShiftAndTheOpeningAreRefused) {
    EXPECT_FALSE(ensure());
    EXPECT_EQ(host.prompts, 1);
    EXPECT_EQ(host.openDialogs, 0);
    pressFinish();
    // Opened directly, as the guard refuses this cashier. The second press then shows that the
    // refusal holds with a shift open too.
    shifts().open(Decimal(1));
    pressFinish();
    EXPECT_TRUE(host.closeDialogs.isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
    // Three refused calls, three snack bars: one ensure() and two presses.
    EXPECT_EQ(host.snacks.size(), 3);
}

TEST_F(WorkSessionGuardTest, TheEndOfShiftButton) {
    pressFinish();
    EXPECT_EQ(host.messages, QStringList{QStringLiteral("Information: Session not started")});
    const WorkSession shift = shifts().open(Decimal(500000));
    pressFinish();
    EXPECT_EQ(host.closeDialogs, QStringList{shift.id + QStringLiteral("=500000")});
}

TEST(OpeningCashInput, OpenDialogReadings) {
    test::LanguageScope english{QStringLiteral("en")};
    // Number format and language are set apart: errors are in English while dots group thousands,
    // so "1.500.000" reads as 1500000.
    applyNumberFormat(QStringLiteral("vi"));
    EXPECT_FALSE(readOpeningCash(QStringLiteral("  ")).amount);
    // Blank input is neither an amount nor an error, unlike "-5", which is refused with a text,
    // and "0", which is a valid amount.
    EXPECT_TRUE(readOpeningCash(QStringLiteral("  ")).error.isEmpty());
    EXPECT_EQ(readOpeningCash(QStringLiteral("-5")).error, QStringLiteral("Invalid Number"));
    EXPECT_EQ(readOpeningCash(QStringLiteral("0")).amount, Decimal(0));
    EXPECT_EQ(readOpeningCash(QStringLiteral("1.500.000")).amount, Decimal(1500000));
}

}  // namespace
}  // namespace vyk
