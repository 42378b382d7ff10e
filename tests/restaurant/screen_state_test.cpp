/*
 * Checks how a restaurant screen keeps its order in step with a store that another terminal also
 * writes to. An edit goes through mutate, shows at once and queues a save on the version the
 * screen holds; waitForSaves lets that chain end before the store is checked. When otherState has
 * saved in between, the version is stale, and the screen takes over the stored order, with a toast
 * or quietly depending on the path. Delays, the read counter and the down switch of gated place
 * edits at exact points of a running read or save. The picker rule and the item counts are tested
 * without the fixture.
 */
#include "application/restaurant/item_pick_counts.h"
#include "screen_fixture.h"

#include <QEventLoop>
#include <QTimer>

namespace vyk::test {
namespace {

class ScreenStateTest : public ScreenFixture {
protected:
    /// Runs events until the store was asked for one more read than `before`.
    void waitForOneMoreRead(int before) {
        // The read may start only once events run, so they are pumped, for at most 20 rounds.
        for (int i = 0; i < 20 && gated->reads == before; ++i) QCoreApplication::processEvents();
        // Exactly one read is expected, so a second one fails too. The assertion leaves only this
        // helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(gated->reads, before + 1) << "the reload did not start its read";
    }
    /// The note typed while a reload read still shows, nothing was said, and
    /// the next save meets no conflict.
    void expectTheNoteKeptWithoutAConflict() {
        ASSERT_TRUE(state->order());
        EXPECT_EQ(state->order()->invoiceNote, QStringLiteral("no onion"));
        EXPECT_TRUE(host.toasts.isEmpty()) << host.toasts.join(u'|').toStdString();
        // The delay has done its work; the closing save should not wait for it.
        gated->readAnswerDelay = std::chrono::milliseconds(0);
        // One more edit tests the version the screen holds: a stale one would be refused and leave
        // the reload toast.
        state->mutate([](SaleDocument& order) { order.numOfGuest = 4; });
        run(state->waitForSaves());
        EXPECT_TRUE(host.toasts.isEmpty()) << "the next save meets no conflict: "
                                           << host.toasts.join(u'|').toStdString();
    }
};

// Compared word for word, in the English that the fixture's SetUp selects.
const QString kReloaded =
    QStringLiteral("Another terminal just updated this table's order — reloaded the latest version.");
const QString kPaidElsewhere = QStringLiteral("This table has already been paid on another terminal.");

TEST_F(ScreenStateTest, SavesRunOneAfterAnotherAndTheLastHoldsEveryChange) {
    run(state->selectTable(table("T1"), "Hall"));
    ASSERT_TRUE(state->order());
    EXPECT_FALSE(run(store->findOpenByTable("T1"))) << "a new order is stored by its first change";
    // Slow saves keep the first one running while the second is queued; an overlap would then
    // raise mostSavesAtOnce to 2.
    gated->saveDelay = std::chrono::milliseconds(30);
    state->mutate([](SaleDocument& order) { order.details.push_back(dish("a", 1)); });
    state->mutate([](SaleDocument& order) { order.details.push_back(dish("b", 2)); });
    run(state->waitForSaves());
    EXPECT_EQ(gated->saves, 2);
    EXPECT_EQ(gated->mostSavesAtOnce, 1);
    const auto stored = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->details.size(), 2u);
    // The first save stores version 1 and the second version 2, and the screen has followed both.
    EXPECT_EQ(stored->version, 2);
    EXPECT_EQ(state->order()->version, 2);
    EXPECT_TRUE(state->order()->code) << "the code the store drew is kept";

    // A change of an order that is no longer open shows but is not saved.
    state->mutate([](SaleDocument& order) { order.dispStatus = QStringLiteral("1"); });
    run(state->waitForSaves());
    EXPECT_EQ(gated->saves, 2);
}

TEST_F(ScreenStateTest, ASaveThatOnlyMovesTheVersionIsNotAnnouncedAgain) {
    run(state->selectTable(table("T1"), "Hall"));
    int changes = 0;
    QObject watcher;
    // The state lives on until TearDown, but the counter is local. The watcher is destroyed before
    // the counter, which ends the connection in time.
    QObject::connect(state.get(), &RestaurantScreenState::changed, &watcher, [&] { ++changes; });
    // The first save draws the order's code: shown, so announced.
    state->mutate([](SaleDocument& order) { order.details.push_back(dish("a", 1)); });
    run(state->waitForSaves());
    // One signal for the edit itself and one for the code taken over from the store.
    EXPECT_EQ(changes, 2);
    ASSERT_TRUE(state->order()->code);
    // Later saves only move the version, which the state keeps quietly.
    changes = 0;
    state->mutate([](SaleDocument& order) { order.details.push_back(dish("b", 2)); });
    run(state->waitForSaves());
    // Only the edit is announced; the move from version 1 to 2 is not.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(state->order()->version, 2);
    // The next edit saves on that version: no conflict, every line kept.
    state->mutate([](SaleDocument& order) { order.details.push_back(dish("c", 1)); });
    run(state->waitForSaves());
    const auto stored = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->details.size(), 3u);
    EXPECT_EQ(state->order()->version, 3);
}

// Queued saves must not depend on the screen that made them: the writer belongs to the fixture and
// is still there after the reset.
TEST_F(ScreenStateTest, SavesQueuedWhenTheScreenGoesStillRun) {
    openWithDish(*state, "T1", "a");
    gated->saveDelay = std::chrono::milliseconds(30);
    state->mutate([](SaleDocument& order) { order.details.front().quantity = 2; });
    state->mutate([](SaleDocument& order) { order.numOfGuest = 3; });
    // Both edits are still on their way to the store here, the first held up by the 30 ms delay.
    state.reset();
    // With the screen gone there is no waitForSaves to call, so the store is polled, for about 2 s
    // at most. The dish was version 1, so the two edits end at 3.
    for (int i = 0; i < 200 && run(store->findOpenByTable("T1"))->version < 3; ++i) {
        run(QCoro::sleepFor(std::chrono::milliseconds(10)));
    }
    const auto stored = run(store->findOpenByTable("T1"));
    EXPECT_EQ(stored->details.front().quantity, Decimal(2));
    EXPECT_EQ(stored->numOfGuest, 3);
    EXPECT_EQ(stored->version, 3);
}

// Both screens start from version 1. The other one saves version 2, so the save made here on
// version 1 is refused.
TEST_F(ScreenStateTest, StaleSaveAdoptsTheStoredOrder) {
    openWithDish(*state, "T1", "a");
    run(otherState->selectTable(table("T1"), "Hall"));
    otherState->mutate([](SaleDocument& order) { order.numOfGuest = 4; });
    run(otherState->waitForSaves());

    // The serial tells a replaced order from an edited one: it has to differ once the stored order
    // takes over.
    const auto before = state->orderSerial();
    state->mutate([](SaleDocument& order) { order.details.front().quantity = 9; });
    run(state->waitForSaves());
    EXPECT_NE(state->orderSerial(), before);
    EXPECT_EQ(state->order()->numOfGuest, 4) << "the stored order replaces the refused change";
    EXPECT_EQ(state->order()->details.front().quantity, Decimal(1));
    EXPECT_EQ(host.toasts.value(0), kReloaded);
    // The refused quantity of 9 is given up, not kept for another try.
    EXPECT_FALSE(state->unsaved());
}

TEST_F(ScreenStateTest, QuietRefreshAdoptsSilentlyAndDropsAResultWhenASaveWasQueued) {
    openWithDish(*state, "T1", "a");
    run(otherState->selectTable(table("T1"), "Hall"));
    otherState->mutate([](SaleDocument& order) { order.numOfGuest = 3; });
    run(otherState->waitForSaves());

    // A change made while the refresh reads: its result is dropped, the save
    // then meets the newer version and adopts it with a message.
    gated->readDelay = std::chrono::milliseconds(50);
    // The task is kept rather than awaited, so that the edit below falls inside its 50 ms read.
    auto refresh = state->refreshQuietly();
    state->mutate([](SaleDocument& order) { order.invoiceNote = QStringLiteral("no onion"); });
    run(std::move(refresh));
    run(state->waitForSaves());
    // Exactly one toast: it comes from the refused save, as the dropped refresh says nothing.
    EXPECT_EQ(host.toasts, QStringList{kReloaded});
    // The 3 guests come from the other terminal, taken over with the stored order.
    EXPECT_EQ(state->order()->numOfGuest, 3);

    otherState->mutate([](SaleDocument& order) { order.numOfGuest = 5; });
    run(otherState->waitForSaves());
    host.toasts.clear();
    gated->readDelay = std::chrono::milliseconds(0);
    host.topRoute = false;  // a dialog on top suspends it
    run(state->refreshQuietly());
    EXPECT_EQ(state->order()->numOfGuest, 3);
    host.topRoute = true;
    // A press holds back the coming tick only; the refresh after it runs and brings in the 5
    // guests.
    state->pointerDown();
    state->tick();  // skipped, clears the flag
    EXPECT_EQ(state->order()->numOfGuest, 3);
    run(state->refreshQuietly());
    EXPECT_EQ(state->order()->numOfGuest, 5);
    EXPECT_TRUE(host.toasts.isEmpty()) << "the quiet refresh never shows a message";
}

TEST_F(ScreenStateTest, ActionsReloadAndAFreedTableClearsTheSelection) {
    openWithDish(*state, "T1", "a");
    run(otherState->selectTable(table("T1"), "Hall"));
    otherState->mutate([](SaleDocument& order) { order.numOfGuest = 2; });
    run(otherState->waitForSaves());
    // A reload made for an action does announce the newer order, unlike the quiet refresh.
    EXPECT_TRUE(run(state->refreshOrderFromStore()));
    EXPECT_EQ(state->order()->numOfGuest, 2);
    EXPECT_EQ(host.toasts, QStringList{kReloaded});

    // Paid on the other terminal: the occupied set drops the table.
    SaleDocument paying = *otherState->order();
    paying.payAmount = paying.amount;
    run(controller->finalizePaid(paying));
    state->occupiedTablesChanged(occupiedNow());
    // occupiedTablesChanged gives back nothing to wait for, so events run until the order is gone,
    // for at most 20 rounds.
    for (int i = 0; i < 20 && state->order(); ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(state->order());
    EXPECT_FALSE(state->table());
    // Index 1, because the reload above left its toast at index 0.
    EXPECT_EQ(host.toasts.value(1), kPaidElsewhere);
}

TEST_F(ScreenStateTest, AFreedTableHeardLateKeepsAnEditSavedWhileItsReloadRead) {
    openWithDish(*state, "T1", "a");
    // An occupied set without the table arrives late, and its reload reads
    // the order just before an edit of this screen is saved: the older copy
    // it read must not replace the edited order.
    gated->readAnswerDelay = std::chrono::milliseconds(80);
    const int readsBefore = gated->reads;
    // The empty set claims that T1 is free although its order is still open in the store.
    state->occupiedTablesChanged({});
    ASSERT_NO_FATAL_FAILURE(waitForOneMoreRead(readsBefore));
    state->mutate([](SaleDocument& order) { order.invoiceNote = QStringLiteral("no onion"); });
    run(state->waitForSaves());
    QEventLoop wait;  // past the late answer
    // 200 ms is well past the 80 ms delay, so the old copy has arrived and had its chance to do
    // harm.
    QTimer::singleShot(200, &wait, &QEventLoop::quit);
    wait.exec();
    expectTheNoteKeptWithoutAConflict();
}

TEST_F(ScreenStateTest, AnActionsReloadReadsAgainAfterAnEditQueuedWhileItRead) {
    openWithDish(*state, "T1", "a");
    // Pay pressed, then a dish tapped while the reload before the payment
    // reads: the reload waits for that edit and shows it, with no message.
    gated->readAnswerDelay = std::chrono::milliseconds(80);
    const int readsBefore = gated->reads;
    // Kept as a task so that the edit can be made while the reload is still waiting for its
    // answer.
    auto reload = state->refreshOrderFromStore();
    ASSERT_NO_FATAL_FAILURE(waitForOneMoreRead(readsBefore));
    state->mutate([](SaleDocument& order) { order.invoiceNote = QStringLiteral("no onion"); });
    // True means that the action may go on, now with an order that includes the edit.
    EXPECT_TRUE(run(std::move(reload)));
    expectTheNoteKeptWithoutAConflict();
}

TEST_F(ScreenStateTest, AnUnreachableServerKeepsTheSelection) {
    openWithDish(*state, "T1", "a");
    gated->down = true;
    // Opening T2 needs a read, which fails, so T1 stays selected instead of leaving the screen
    // without a table.
    run(state->selectTable(table("T2"), "Hall"));
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T1"));
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Cannot reach LAN server 10.0.0.9. Make sure it is on and on the "
                                                   "same network, or check the sync configuration."));

    // A save while it is down: no message, the order stays unsaved and the
    // refresh is suspended.
    host.toasts.clear();
    state->mutate([](SaleDocument& order) { order.details.front().quantity = 2; });
    run(state->waitForSaves());
    // The edit stays on the screen and is marked unsaved; this mark is what the later attempt to
    // leave acts on.
    EXPECT_TRUE(state->unsaved());
    EXPECT_TRUE(host.toasts.isEmpty());

    // Leaving the table retries the save; failing again, the selection stays.
    run(state->selectTable(table("T2"), "Hall"));
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T1"));
    EXPECT_EQ(state->order()->details.front().quantity, Decimal(2));
    // The toasts were cleared before the edit, so the first one comes from the attempt to leave.
    EXPECT_EQ(host.toasts.value(0),
              QStringLiteral("This table's order is not saved yet — check the connection and try again."));

    gated->down = false;
    // With the server back, the pending quantity of 2 is saved first and only then does the
    // selection move to T2.
    run(state->selectTable(table("T2"), "Hall"));
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T2"));
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.front().quantity, Decimal(2));
}

TEST_F(ScreenStateTest, EditsThatFailedToSaveGoWithTheOrderTheOtherTerminalReplaced) {
    // The server is down while a dish is changed, then back while the other
    // terminal changes or pays the table; this screen then shows the stored
    // order, or none, and holds nothing unsaved.
    struct Case {
        const char* name;
        bool paid;
    };
    // Both cases run on one fixture, so each has its own table and line id, and the toasts are
    // cleared between them.
    for (const Case& c : {Case{"changed", false}, Case{"paid", true}}) {
        SCOPED_TRACE(c.name);
        const QString tableId = c.paid ? QStringLiteral("T2") : QStringLiteral("T1");
        host.toasts.clear();
        openWithDish(*state, tableId, c.paid ? "b" : "a");
        gated->down = true;
        state->mutate([](SaleDocument& order) { order.details.front().quantity = 2; });
        run(state->waitForSaves());
        // Without an unsaved edit at this point, the last check of the loop would prove nothing.
        ASSERT_TRUE(state->unsaved());

        gated->down = false;
        // The other terminal reads quantity 1, because the edit to 2 did not reach the store.
        run(otherState->selectTable(table(tableId), "Hall"));
        if (c.paid) {
            SaleDocument paying = *otherState->order();
            paying.payAmount = paying.amount;
            run(controller->finalizePaid(paying));
            state->occupiedTablesChanged(occupiedNow());
            for (int i = 0; i < 20 && state->order(); ++i) QCoreApplication::processEvents();
            ASSERT_FALSE(state->order());
            EXPECT_EQ(host.toasts.value(0), kPaidElsewhere);
        } else {
            otherState->mutate([](SaleDocument& order) { order.numOfGuest = 4; });
            run(otherState->waitForSaves());
            EXPECT_TRUE(run(state->refreshOrderFromStore()));
            EXPECT_EQ(state->order()->numOfGuest, 4);
            // The quantity falls back from 2 to the stored 1: the failed edit is not merged into
            // the newer order.
            EXPECT_EQ(state->order()->details.front().quantity, Decimal(1));
            // The screen follows the other terminal again.
            otherState->mutate([](SaleDocument& order) { order.numOfGuest = 6; });
            run(otherState->waitForSaves());
            // Unsaved edits suspend the quiet refresh, so seeing 6 guests also shows that the mark
            // is gone.
            run(state->refreshQuietly());
            EXPECT_EQ(state->order()->numOfGuest, 6);
        }
        EXPECT_FALSE(state->unsaved()) << "the failed edits went with the order";
    }
}

TEST_F(ScreenStateTest, ATicketOpensOnlyANewOrder) {
    NewTicketResult ticket{.customer = {.customerId = "C1", .customerName = QStringLiteral("Mai")}, .numOfGuest = 4};
    run(state->selectTable(table("T1"), "Hall", ticket));
    ASSERT_TRUE(state->order());
    // No edit was made: selecting the table with a ticket was enough to store version 1.
    EXPECT_EQ(state->order()->version, 1) << "a ticket is stored at once";
    EXPECT_EQ(state->order()->numOfGuest, 4);

    NewTicketResult late{.customer = {.customerId = "C2"}, .numOfGuest = 9};
    // T1 already has an order, so this ticket's customer C2 and 9 guests are ignored.
    run(otherState->selectTable(table("T1"), "Hall", late));
    EXPECT_EQ(otherState->order()->customerId, QStringLiteral("C1")) << "the stored order is shown as stored";
    EXPECT_EQ(otherState->order()->numOfGuest, 4);
}

TEST_F(ScreenStateTest, EditingTheTicketOfAServingOrderKeepsItsCheckIn) {
    const DateTime later = localAt(2026, 12, 14, 21, 0);
    run(state->selectTable(table("T1"), "Hall", NewTicketResult{.numOfGuest = 2}));
    const auto checkin = state->order()->checkinDate;
    // The clock moves on after the table was opened, so a check-in stamped again by the edit would
    // read 19:30.
    clock = localAt(2026, 12, 14, 19, 30);
    // The ticket carries a booking time of 21:00, but guests already being served keep the
    // check-in they have.
    state->editTicket(NewTicketResult{.customer = {.customerId = "C7"}, .numOfGuest = 5, .bookedAt = later});
    run(state->waitForSaves());
    EXPECT_EQ(state->order()->checkinDate, checkin);
    EXPECT_EQ(run(store->findOpenByTable("T1"))->numOfGuest, 5);

    // Here the time is given on opening, so the order starts as a booking for 21:00.
    run(state->selectTable(table("T2"), "Hall", NewTicketResult{.numOfGuest = 2, .bookedAt = later}));
    ASSERT_TRUE(state->bookedAtOf(*state->order()));
    state->editTicket(NewTicketResult{.numOfGuest = 3});
    // The check-in turns from the booked 21:00 into the clock's 19:30, in the order on screen and
    // without waiting for a save.
    EXPECT_EQ(state->order()->checkinDate, clock) << "a booking without a time is served now";
}

TEST_F(ScreenStateTest, SyncEventsReachTheSelectedOrderAndTheRejectionDialog) {
    openWithDish(*state, "T1", "a");
    // The event names the order by its id, here that of the selected one, which takes over both
    // the remote id and the code.
    state->orderCodeAdopted({.entityId = state->order()->id, .remoteId = "R9", .code = QStringLiteral("DH-SRV")});
    EXPECT_EQ(state->order()->remoteId, QStringLiteral("R9"));
    EXPECT_EQ(state->order()->code, QStringLiteral("DH-SRV"));
    // A rejected "Order" opens no message here; a rejected "OrderCancel" with the same fields
    // does.
    state->syncRejected({.syncType = "Order", .entityId = "X1", .orderCode = {}, .message = "bad"});
    EXPECT_TRUE(host.messages.isEmpty());
    state->syncRejected({.syncType = "OrderCancel", .entityId = "X1", .orderCode = {}, .message = "bad"});
    ASSERT_EQ(host.messages.size(), 1);
    // With no order code given, the text names the order by its entity id, X1.
    EXPECT_TRUE(host.messages.front().startsWith(QStringLiteral("Order not cancelled on the server: Order X1: ")));
}

// The rule is a static function of its arguments, so no screen or store is needed.
TEST(TablePickerRule, SelectableTables) {
    const std::set<QString> occupied = {"T2", "T3"};
    struct Case {
        const char* id;
        bool allowOccupied, occupiedOnly;
        std::optional<QString> exclude;
        bool expected;
    };
    // T1 is the current table, T4 is free and T2 is occupied. T2 needs allowOccupied, T4 drops out
    // under occupiedOnly, and excluding T2 refuses it even when occupied tables are wanted.
    const std::vector<Case> cases = {
        {"T1", false, false, {}, false},  // the current table
        {"T4", false, false, {}, true},  {"T2", false, false, {}, false}, {"T2", true, false, {}, true},
        {"T4", true, true, {}, false},   {"T2", true, true, {}, true},    {"T2", true, true, "T2", false},
    };
    for (const auto& c : cases) {
        // The excluded table comes before the two flags here, unlike in Case.
        EXPECT_EQ(RestaurantScreenState::selectable(DiningTable{.tableId = c.id}, QStringLiteral("T1"), c.exclude,
                                                    c.allowOccupied, c.occupiedOnly, occupied),
                  c.expected)
            << c.id << c.allowOccupied << c.occupiedOnly;
    }
}

}  // namespace
}  // namespace vyk::test

namespace vyk::test {
namespace {

// Picks are counted in whole portions, so a line of 0.5 needs a limit of its own: one.
TEST(ItemPickCountsTest, WholeCountsUpToEachLine) {
    SaleDocument order;
    order.details = {SaleLine{.id = "a", .quantity = 2},
                     SaleLine{.id = "h", .quantity = Decimal::parse(QStringLiteral("0.5"))}};
    ItemPickCounts counts(order);
    // The counts start at zero, so there is nothing to confirm or to take away yet.
    EXPECT_FALSE(counts.canConfirm());
    EXPECT_FALSE(counts.canMinus(0));
    counts.plus(0);
    counts.plus(0);
    counts.plus(0);
    EXPECT_EQ(counts.count(0), 2) << "plus stops at the line's quantity";
    counts.plus(1);
    EXPECT_EQ(counts.count(1), 1) << "a half portion can be picked whole";
    EXPECT_FALSE(counts.canPlus(1));
    // Line a goes from 2 back to 1, which is the quantity its pick must carry.
    counts.minus(0);
    const auto picks = counts.picks();
    // Both lines have a count above zero, so both are in the result, in the order of the document.
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].lineId, QStringLiteral("a"));
    EXPECT_EQ(picks[0].quantity, Decimal(1));
    EXPECT_TRUE(counts.canConfirm());
}

}  // namespace
}  // namespace vyk::test
