/*
 * Runs the closing of a shift against a real container and database, with a scripted host in place
 * of the dialog's widgets. A test opens a shift, builds the state from its summary, sets the
 * counted cash and finishes, with or without printing. What the host recorded, the sync queue, the
 * current shift and the signed-in user then show how far the close went. A refused close must
 * leave the shift, the user and the dialog as they were, while an accepted one ends in a single
 * sign-out to the login route.
 */
#include "application/shift/close_session_state.h"

#include "application/providers/sale_providers.h"
#include "domain/repository/order_repository.h"
#include "domain/sale/sale_document.h"
#include "shift/shift_fixture.h"
#include "ui/shell_test_support.h"

namespace vyk {
namespace {

/// Records what the close asks of its widgets; the print can be held open.
class ScriptedCloseHost : public CloseSessionHost {
public:
    bool isShown() const override { return screenShown; }
    void showSnackBar(const QString& text) override { snacks << text; }
    // Turns false once closeDialog has run, as a real dialog would, while closes counts the calls
    // so that a second one is noticed.
    bool dialogShown() const override { return shown; }
    void closeDialog() override {
        shown = false;
        ++closes;
    }
    QCoro::Task<void> printReport(const WorkSession& shift, const SessionSummary&, const Decimal& counted) override {
        // Recorded before the wait, so a print held at the gate already counts as asked for. The
        // amount is plain digits without grouping, as in "<id>=1500000".
        printed << shift.id + QLatin1Char('=') + counted.toString();
        co_await printGate.wait();
    }
    void navigate(const QString& route) override { routes << route; }

    bool screenShown = true;
    bool shown = true;
    int closes = 0;
    QStringList snacks, printed, routes;
    test::Latch printGate;
};

class CloseSessionStateTest : public test::ShiftFixture {
protected:
    void SetUp() override {
        test::ShiftFixture::SetUp();
        // An ASSERT in the base SetUp returns only from that function, so without this check the
        // code would go on with a half-built container.
        if (HasFatalFailure()) return;
        printGateOpen();
    }
    // Open from the start, so that a close with printing runs through; a test that wants the print
    // to hang puts in a new latch.
    void printGateOpen() { host->printGate.open(); }
    WorkSession openShift(const Decimal& cash) { return shifts().open(cash); }
    // The summary is taken here, so sales must be saved before this call to appear in the dialog's
    // figures.
    std::unique_ptr<CloseSessionState> dialogFor(const WorkSession& shift) {
        return std::make_unique<CloseSessionState>(*container, host, shift, shifts().summary(shift),
                                                   DateTime::now());
    }
    // Waits for the whole close, print and sign-out included, so the checks after it see the final
    // state.
    void finish(CloseSessionState& state, bool print) {
        auto pending = test::start(test::asDone(state.finish(print)));
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
    }
    // Shared with the state, so the test can read the records whatever the state does with its own
    // pointer.
    std::shared_ptr<ScriptedCloseHost> host = std::make_shared<ScriptedCloseHost>();
};

TEST_F(CloseSessionStateTest, FiguresOfTheDialogFollowTheCountedCash) {
    const WorkSession shift = openShift(Decimal(500000));
    SaleDocument sale;
    sale.id = QStringLiteral("D1");
    sale.code = QStringLiteral("BL.1");
    sale.accountId = QStringLiteral("A1");
    sale.locationId = QStringLiteral("L1");
    // Ties the sale to the shift; the summary is asked for by shift.
    sale.sessionId = shift.id;
    sale.dispStatus = QStringLiteral("1");
    sale.amount = Decimal(900000);
    sale.cashAmount = Decimal(900000);
    sale.updDttm = DateTime::now();
    container->read(orderRepositoryProvider)->save(sale);

    auto state = dialogFor(shift);
    // In the store's format the points group digits, so this is 1500000. The drawer should hold
    // 500000 + 900000 = 1400000, which leaves a difference of 100000.
    state->setCountedText(QStringLiteral("1.500.000"));
    const QStringList rows = [&] {
        QStringList texts;
        for (const auto& row : state->rows()) texts << row.label + QLatin1Char('=') + row.value;
        return texts;
    }();
    EXPECT_TRUE(rows.contains(QStringLiteral("Employee=Trần Thị Quản Lý")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Initial takeover=500.000")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Sale amount=900.000")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Pos balance=1.400.000")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Handover amount=1.500.000")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Difference=100.000")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Get Back From Customer=0")));
    EXPECT_TRUE(rows.contains(QStringLiteral("Orders=1")));
}

TEST_F(CloseSessionStateTest, RefusedTextsKeepTheShiftOpenAndTheUserSignedIn) {
    const WorkSession shift = openShift(Decimal(500000));
    struct Case {
        const char* typed;
        const char* error;
    };
    // Blank text and spaces alone count as no entry, while a negative amount or letters count as a
    // wrong one; the two get different messages.
    const Case cases[] = {
        {"", "Cash is empty"},
        {"   ", "Cash is empty"},
        {"-1", "Invalid number format"},
        // Not money at all: closing it as 0 would lose the drawer's count.
        {"abc", "Invalid number format"},
    };
    for (const auto& c : cases) {
        // A new state for each case over the same open shift, which works only as long as no
        // refusal closes it.
        auto state = dialogFor(shift);
        state->setCountedText(QString::fromUtf8(c.typed));
        finish(*state, false);
        EXPECT_EQ(state->error(), QString::fromUtf8(c.error)) << c.typed;
        // Not busy after a refusal, or the cashier could not press again.
        EXPECT_FALSE(state->busy());
        // The next change of the field clears the error.
        state->setCountedText(QStringLiteral("1"));
        EXPECT_TRUE(state->error().isEmpty());
    }
    EXPECT_TRUE(shifts().current().has_value());
    EXPECT_TRUE(container->read(sessionProvider).state().has_value());
    EXPECT_TRUE(host->routes.isEmpty());
}

TEST_F(CloseSessionStateTest, ADoublePressClosesOncePrintsOnceAndSignsOut) {
    const WorkSession shift = openShift(Decimal(500000));
    // A new, closed latch: the first close stays suspended in its print, which gives the later
    // presses something to collide with.
    host->printGate = {};
    auto state = dialogFor(shift);
    state->setCountedText(QStringLiteral("1.500.000"));
    auto first = test::start(test::asDone(state->finish(true)));
    EXPECT_TRUE(state->busy());
    auto second = test::start(test::asDone(state->finish(true)));
    auto third = test::start(test::asDone(state->finish(false)));
    // Both later calls return at once while the first still waits, and the one without printing is
    // turned away like the other.
    EXPECT_TRUE(second.finished());
    EXPECT_TRUE(third.finished());
    host->printGate.open();
    ASSERT_TRUE(test::waitUntil([&] { return first.finished(); }));

    // Three presses leave a single SessionClose in the queue.
    EXPECT_EQ(queuedTypes(), (QStringList{QStringLiteral("SessionOpen"), QStringLiteral("SessionClose")}));
    EXPECT_EQ(host->printed, QStringList{shift.id + QStringLiteral("=1500000")});
    EXPECT_EQ(host->closes, 1);
    EXPECT_EQ(host->routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(shifts().current().has_value());
    EXPECT_FALSE(container->read(sessionProvider).state().has_value());
}

TEST_F(CloseSessionStateTest, AShiftClosedElsewhereIsNotClosedAgain) {
    const WorkSession shift = openShift(Decimal(500000));
    auto state = dialogFor(shift);
    ASSERT_TRUE(shifts().close(shift, Decimal(1)));
    // Another shift opened meanwhile: the dialog's own one is gone.
    openShift(Decimal(2));
    state->setCountedText(QStringLiteral("1.000"));
    finish(*state, false);
    EXPECT_EQ(state->error(), QStringLiteral("Session not started"));
    EXPECT_TRUE(container->read(sessionProvider).state().has_value());
    EXPECT_TRUE(host->routes.isEmpty());
    // The dialog stays up, so the cashier can read the error.
    EXPECT_EQ(host->closes, 0);
}

// The same refusal when no other shift has taken the place of the closed one.
TEST_F(CloseSessionStateTest, NoOpenShiftAtAll) {
    const WorkSession shift = openShift(Decimal(500000));
    auto state = dialogFor(shift);
    ASSERT_TRUE(shifts().close(shift, Decimal(1)));
    state->setCountedText(QStringLiteral("1.000"));
    finish(*state, false);
    EXPECT_EQ(state->error(), QStringLiteral("Session not started"));
    EXPECT_TRUE(container->read(sessionProvider).state().has_value());
}

TEST_F(CloseSessionStateTest, WithoutPrintingTheDialogClosesAndTheUserLeaves) {
    const WorkSession shift = openShift(Decimal(0));
    auto state = dialogFor(shift);
    // Zero is a valid count, unlike an empty field: a shift opened with no cash and without sales
    // closes at 0.
    state->setCountedText(QStringLiteral("0"));
    finish(*state, false);
    EXPECT_TRUE(host->printed.isEmpty());
    EXPECT_EQ(host->closes, 1);
    EXPECT_EQ(host->routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(logLines().filter(QStringLiteral("session close id=") + shift.id).isEmpty());
}

}  // namespace
}  // namespace vyk
