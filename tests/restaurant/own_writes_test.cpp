/*
 * Drives the restaurant screen through moves, payments, a cancel and splits, and checks that the
 * occupied sets caused by its own writes are not taken for a payment on another terminal. The
 * fixture passes each set heard after subscribing to the screen state, so a write by the screen
 * comes back to it as a notice. Each test acts, drains the event loop, then reads toasts, order
 * and table. The last two tests cover the limits: a real payment elsewhere clears the screen once,
 * and an unsaved table stays open.
 */
#include "screen_fixture.h"

namespace vyk::test {
namespace {

const QString kPaidOnAnotherTerminal = QStringLiteral("This table has already been paid on another terminal.");

/// The screen hears the occupied set as the app wires it: every change of
/// the orders table, told while the write is still on its way.
class OwnWritesTest : public ScreenFixture {
protected:
    void SetUp() override {
        // Runs first, since the subscription below needs the store that the base fixture provides.
        ScreenFixture::SetUp();
        occupiedWatch = store->occupiedTables().subscribe([this](const std::set<QString>& occupied) {
            if (hearing && state) state->occupiedTablesChanged(occupied);
        });
        hearing = true;  // the value at subscription time is not delivered
    }
    void TearDown() override {
        // Cancelled before the base teardown, as the callback holds this and reads state.
        occupiedWatch.cancel();
        ScreenFixture::TearDown();
    }
    // One handled event may queue another, so several passes are made; none of them waits for time
    // to pass, which is why a delayed save needs waitForSaves first.
    void settle() {
        for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    }

    Subscription occupiedWatch;
    bool hearing = false;
};

TEST_F(OwnWritesTest, TheScreensOwnWritesAreNeverReadAsAnotherTerminals) {
    struct Case {
        const char* name;
        std::function<void()> act;
        QString lastToast;
        std::optional<QString> selectedTable;  ///< none: the selection is cleared
    };
    const auto cash = [](int amount) { return PaymentOutcome{.input = {.cash = Decimal(amount)}}; };
    const std::vector<Case> cases = {
        {"move to a free table",
         [&] {
             host.tableToPick = table("M2");
             run(state->moveTable());
         },
         QStringLiteral("Moved to table Table M2"), QStringLiteral("M2")},
        {"pay the whole table",
         [&] {
             host.payment = cash(20000);
             run(state->pay());
         },
         QStringLiteral("Paid ") + fmtMoney(Decimal(20000)), std::nullopt},
        {"cancel the order",
         [&] { run(state->cancelOrder()); },
         QString(), std::nullopt},
        {"pay every line as a split bill",
         [&] {
             host.splitMethod = SplitMethod::byItem;
             host.splitPicks = std::vector<LinePick>{{"a", 2}};
             host.payment = cash(20000);
             run(state->splitBill());
         },
         QStringLiteral("Paid the share ") + fmtMoney(Decimal(20000)), std::nullopt},
        {"split every line to another table",
         [&] {
             host.splitPicks = std::vector<LinePick>{{"a", 2}};
             host.tableToPick = table("S2");
             run(state->splitTable());
         },
         QStringLiteral("Split to table Table S2"), std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new table for each case, W1 to W5, so an order left open by one case cannot meet the
        // next.
        const QString tableId = QStringLiteral("W%1").arg(++n);
        openWithDish(*state, tableId, "a", 2);
        host.toasts.clear();
        c.act();
        settle();
        EXPECT_FALSE(host.toasts.contains(kPaidOnAnotherTerminal)) << host.toasts.join(" | ").toStdString();
        if (!c.lastToast.isEmpty()) {
            // On an empty list value(-1) gives an empty string, so a missing toast fails the check
            // instead of reading out of range.
            EXPECT_EQ(host.toasts.value(host.toasts.size() - 1), c.lastToast) << host.toasts.join(" | ").toStdString();
        }
        if (c.selectedTable) {
            EXPECT_EQ(state->table() ? state->table()->tableId : QString(), *c.selectedTable);
            EXPECT_EQ(state->order() ? state->order()->tableId : QString(), *c.selectedTable);
        } else {
            EXPECT_FALSE(state->order());
        }
        state->clearSelection();
    }
}

TEST_F(OwnWritesTest, PaidElsewhereWhileAnOwnSaveRunsClearsOnceWithItsMessage) {
    openWithDish(*state, "T1", "a");
    // This screen's save of T1 is on its way when another terminal pays T1.
    gated->saveDelay = std::chrono::milliseconds(100);
    state->mutate([](SaleDocument& order) { order.numOfGuest = 3; });
    // The other terminal pays from the order as the store holds it, not from the screen's copy
    // with 3 guests.
    SaleDocument paying = *store->findOpenByTableNow("T1");
    paying.payAmount = paying.amount;
    store->finalizePaidWith(paying, 7);
    EXPECT_TRUE(state->order()) << "the set heard during the save waits for it";
    run(state->waitForSaves());
    settle();
    EXPECT_FALSE(state->order());
    // Comparing the whole list also fails on a second copy of the message.
    EXPECT_EQ(host.toasts, QStringList{kPaidOnAnotherTerminal});
}

TEST_F(OwnWritesTest, ATableOpenedButNeverSavedIsNotPaidElsewhere) {
    run(state->selectTable(table("T1"), "Hall"));
    ASSERT_TRUE(state->order());
    // Version 0 is the precondition here: the order exists on the screen but has not been saved.
    ASSERT_EQ(state->order()->version, 0);

    // Another terminal's change tells the screen a set without its table.
    openWithDish(*otherState, "T2", "b");
    settle();
    ASSERT_TRUE(state->order());

    host.payment = PaymentOutcome{.input = {.cash = Decimal(10000)}};
    run(state->pay());
    settle();
    EXPECT_TRUE(host.toasts.isEmpty()) << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(host.paymentDialogs, 0);
    ASSERT_TRUE(state->table());
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T1"));
}

}  // namespace
}  // namespace vyk::test
