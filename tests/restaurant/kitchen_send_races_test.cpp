// Where the screen's copy of a table order meets a kitchen print or a
// provisional bill still running: no dish sent twice or left uncancelled,
// no marks written behind the screen, no printed bill left unmarked.

#include <QScopeGuard>
#include <QTimer>

#include "application/restaurant/kitchen_marks_saver.h"
#include "held_kitchen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

class KitchenSendRacesTest : public HeldKitchenFixture {
protected:
    void SetUp() override {
        HeldKitchenFixture::SetUp();
        tables.push_back(table("T5"));
        tables.push_back(table("T6"));
    }

    /// A kitchen printer at 127.0.31.`n`, and every dish of `lineIds` routed to it.
    std::unique_ptr<TcpCaptureServer> kitchenAt(int n, const QStringList& lineIds) {
        const QString address = QStringLiteral("127.0.31.%1").arg(n);
        auto printer =
            std::make_unique<TcpCaptureServer>(QHostAddress(address), quint16(KitchenPrintService::kRoutedPort));
        routes.clear();
        routeDishesTo(address, lineIds);
        return printer;
    }

    /// Starts a Send on `state` and holds its ticket at the printer.
    QCoro::Task<void> sendHeld(TcpCaptureServer& printer) {
        printer.hold();
        auto sending = state->sendToKitchen();
        EXPECT_TRUE(waitUntilDone([&] { return printer.openConnections() == 1; }));
        return sending;
    }

    std::optional<Decimal> storedPrinted(const QString& tableId, const QString& lineId) {
        const auto stored = run(store->findOpenByTable(tableId));
        if (!stored) return std::nullopt;
        for (const SaleLine& line : stored->details)
            if (line.id == lineId) return line.printedQuantity;
        return std::nullopt;
    }
};

// The marks' save fails while the waiter stays on the table (the serving
// terminal out of reach for a moment); then another terminal's edit is
// adopted, or the screen is left. The dish stays sent either way.
TEST_F(KitchenSendRacesTest, AFailedMarksSaveIsKeptWhicheverCopyHoldsTheDish) {
    enum class Then { anotherTerminalEdits, screenLeft };
    for (const Then then : {Then::anotherTerminalEdits, Then::screenLeft}) {
        SCOPED_TRACE(then == Then::anotherTerminalEdits ? "another terminal edits" : "screen left");
        if (!state) state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
        const QString tableId = then == Then::anotherTerminalEdits ? QStringLiteral("T1") : QStringLiteral("T2");
        const QString dishId = QStringLiteral("dish-") + tableId;
        auto printer = kitchenAt(21, {dishId, "b", "c"});
        ASSERT_TRUE(printer->isListening());
        openWithDish(*state, tableId, dishId, 2);

        auto sending = sendHeld(*printer);
        gated->down = true;
        printer->release();
        run(std::move(sending));
        ASSERT_TRUE(printer->waitForJobs(1));
        gated->down = false;
        EXPECT_EQ(storedPrinted(tableId, dishId), Decimal(0)) << "the marks' save failed";

        if (then == Then::anotherTerminalEdits) {
            run(otherState->selectTable(table(tableId), QStringLiteral("Hall")));
            otherState->mutate([&](SaleDocument& order) { order.details.push_back(dish("b", 1)); });
            run(otherState->waitForSaves());
            // The waiter's next change meets the other terminal's version.
            state->mutate([&](SaleDocument& order) { order.details.push_back(dish("c", 1)); });
            run(state->waitForSaves());
            ASSERT_TRUE(state->order());
            EXPECT_EQ(state->pendingKitchen(), std::optional<Decimal>(Decimal(1))) << "only the other terminal's dish";
        } else {
            state.reset();
        }
        EXPECT_TRUE(waitUntilDone([&] { return storedPrinted(tableId, dishId) == Decimal(2); }, 8000))
            << "the stored order keeps the dish unsent";

        if (!state) state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
        run(state->selectTable(table(tableId), QStringLiteral("Hall")));
        const bool othersDish = then == Then::anotherTerminalEdits;
        EXPECT_EQ(state->pendingKitchen(), othersDish ? std::optional(Decimal(1)) : std::nullopt);
        run(state->sendToKitchen());
        if (othersDish) {
            ASSERT_TRUE(printer->waitForJobs(2));
        }
        EXPECT_EQ(printer->jobs().size(), othersDish ? 2 : 1) << "no dish goes to the kitchen twice";
        EXPECT_FALSE(state->pendingKitchen());
        run(state->waitForSaves());
    }
}

// The marks' save failed while the waiter was on another table; the waiter
// comes back before it is tried again. The marks are stored with the
// screen's copy, and the waiter's next dish is not refused as stale.
TEST_F(KitchenSendRacesTest, MarksTriedAgainWhileTheWaiterIsBackGoThroughTheScreen) {
    auto printer = kitchenAt(22, {"a", "d"});
    ASSERT_TRUE(printer->isListening());
    openWithDish(*state, "T1", "a", 2);
    auto sending = sendHeld(*printer);
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    gated->down = true;
    printer->release();
    run(std::move(sending));
    ASSERT_TRUE(printer->waitForJobs(1));
    gated->down = false;

    host.toasts.clear();
    run(state->selectTable(table("T1"), QStringLiteral("Hall")));
    EXPECT_FALSE(state->pendingKitchen()) << "the screen's copy has the dish sent";
    // Past the first retry of the marks.
    EXPECT_TRUE(waitUntilDone([&] { return storedPrinted("T1", "a") == Decimal(2); }, 8000));
    const int savesBefore = gated->saves;
    const int pastRetry = int(KitchenMarksSaver::retryWaits().front().count()) + 500;
    EXPECT_FALSE(waitUntilDone([&] { return gated->saves != savesBefore; }, pastRetry))
        << "nothing is written behind the screen";
    state->mutate([&](SaleDocument& order) { order.details.push_back(dish("d", 1)); });
    run(state->waitForSaves());
    EXPECT_TRUE(host.toasts.isEmpty()) << host.toasts.join(" | ").toStdString();
    const auto stored = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->details.size(), 2u) << "the waiter's dish is stored";
    EXPECT_EQ(stored->version, state->order()->version);
}

// A dish taken off while its ticket prints: the kitchen gets its
// cancellation at the next Send.
TEST_F(KitchenSendRacesTest, ADishRemovedOrReducedWhileItsTicketPrintsIsCancelledAtTheNextSend) {
    struct Case {
        const char* name;
        QString tableId;
        int ordered;
        int left;  ///< 0: the line is removed
    };
    const std::vector<Case> cases = {
        {"removed", QStringLiteral("T1"), 2, 0},
        {"reduced", QStringLiteral("T2"), 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dishId = QStringLiteral("dish-") + c.tableId;
        auto printer = kitchenAt(23, {dishId});
        ASSERT_TRUE(printer->isListening());
        openWithDish(*state, c.tableId, dishId, c.ordered);
        auto sending = sendHeld(*printer);
        state->mutate([&](SaleDocument& order) {
            if (c.left == 0) {
                order.removeLineById(dishId);
            } else {
                for (SaleLine& line : order.details)
                    if (line.id == dishId) line.quantity = c.left;
            }
        });
        printer->release();
        run(std::move(sending));
        ASSERT_TRUE(printer->waitForJobs(1));
        run(state->waitForSaves());
        EXPECT_EQ(state->pendingKitchen(), std::optional<Decimal>(Decimal(c.left - c.ordered)));

        run(state->sendToKitchen());
        ASSERT_TRUE(printer->waitForJobs(2)) << "the cancellation is printed";
        EXPECT_FALSE(state->pendingKitchen());
        run(state->waitForSaves());
        const auto stored = run(store->findOpenByTable(c.tableId));
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->kitchenCancelled.empty());
        EXPECT_EQ(storedPrinted(c.tableId, dishId), c.left == 0 ? std::nullopt : std::optional(Decimal(c.left)));
    }
}

// Dishes split off to another table while their ticket prints: the split
// waits for the ticket, and the moved dishes are not printed again.
TEST_F(KitchenSendRacesTest, DishesSplitOffWhileTheirTicketPrintsAreNotPrintedAgain) {
    auto printer = kitchenAt(24, {"a"});
    ASSERT_TRUE(printer->isListening());
    openWithDish(*state, "T1", "a", 3);
    auto sending = sendHeld(*printer);
    host.splitPicks = std::vector<LinePick>{{"a", 1}};
    host.tableToPick = table("T5");
    auto splitting = state->splitTable();
    processEventsWaiting(50);
    printer->release();
    run(std::move(sending));
    run(std::move(splitting));
    ASSERT_TRUE(printer->waitForJobs(1));
    run(state->waitForSaves());
    EXPECT_EQ(host.toasts.back(), QStringLiteral("Split to table Table T5"));

    const auto moved = run(store->findOpenByTable("T5"));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->details.size(), 1u);
    EXPECT_EQ(moved->details.front().printedQuantity, Decimal(1)) << "the moved dish is sent";
    EXPECT_EQ(state->order()->details.front().quantity, Decimal(2));
    EXPECT_FALSE(state->pendingKitchen());

    run(state->selectTable(table("T5"), QStringLiteral("Hall")));
    run(state->sendToKitchen());
    EXPECT_EQ(host.toasts.back(), QStringLiteral("No new item to send to the kitchen"));
    EXPECT_EQ(printer->jobs().size(), 1);
}

// Print pressed, then the waiter moves on (or another terminal's edit is
// adopted, or the screen is left) while the bill prints: the order printed
// is marked all the same.
TEST_F(KitchenSendRacesTest, AProvisionalBillPrintedWhileTheWaiterMovesOnMarksItsTable) {
    enum class Then { anotherTable, anotherTerminalsEditAdopted, screenLeft, screenLeftServerDown };
    const std::vector<std::pair<Then, QString>> cases = {
        {Then::anotherTable, QStringLiteral("T1")},
        {Then::anotherTerminalsEditAdopted, QStringLiteral("T2")},
        {Then::screenLeft, QStringLiteral("T3")},
        {Then::screenLeftServerDown, QStringLiteral("T5")},
    };
    for (const auto& c : cases) {
        const Then then = c.first;
        const QString& tableId = c.second;
        SCOPED_TRACE(tableId.toStdString());
        if (!state) state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
        openWithDish(*state, tableId, QStringLiteral("dish-") + tableId);
        host.toasts.clear();
        host.provisionalHeld = true;
        auto printing = state->printProvisional(*state->order());
        processEventsWaiting(20);
        switch (then) {
            case Then::anotherTable:
                run(state->selectTable(table("T4", "A2"), QStringLiteral("Yard")));
                break;
            case Then::anotherTerminalsEditAdopted:
                run(otherState->selectTable(table(tableId), QStringLiteral("Hall")));
                otherState->mutate([](SaleDocument& order) { order.numOfGuest = 4; });
                run(otherState->waitForSaves());
                run(state->refreshQuietly());
                ASSERT_EQ(state->order()->numOfGuest, 4);
                break;
            case Then::screenLeft:
                state.reset();
                break;
            case Then::screenLeftServerDown:
                // The serving terminal out of reach as the bill ends: tried again.
                state.reset();
                gated->down = true;
                break;
        }
        host.provisionalHeld = false;
        run(std::move(printing));
        gated->down = false;
        if (state) run(state->waitForSaves());
        const auto marked = [&] {
            const auto stored = run(store->findOpenByTable(tableId));
            return stored && stored->provisionalPrintedAt;
        };
        EXPECT_TRUE(waitUntilDone(marked, 4000)) << "the printed bill's table is marked";
        const auto stored = run(store->findOpenByTable(tableId));
        ASSERT_TRUE(stored);
        if (then == Then::anotherTerminalsEditAdopted) {
            EXPECT_EQ(stored->numOfGuest, 4);
            EXPECT_TRUE(state->order()->provisionalPrintedAt);
            EXPECT_EQ(stored->version, state->order()->version);
        }
    }
}

// The customer transfers while another terminal joins the table into
// another one: the payment is refused (or the table feed frees the table
// first), the transfer is kept with the dishes, and the other table's
// payment takes it without a second transfer. The same for a transfer
// paying part of the table by items.
TEST_F(KitchenSendRacesTest, ATransferPaidForATableJoinedAwayGoesWithItsDishes) {
    enum class First { paymentRefused, tableFeed };
    struct Case {
        First first;
        bool byItems;
        const char* mine;
        const char* theirs;
    };
    const Case cases[] = {{First::paymentRefused, false, "T1", "T2"},
                          {First::tableFeed, false, "T3", "T5"},
                          {First::paymentRefused, true, "T4", "T6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first == First::paymentRefused ? "the payment refused" : "the table feed first") +
                     (c.byItems ? ", paid by items" : ""));
        const QString mine = QString::fromLatin1(c.mine);
        const QString theirs = QString::fromLatin1(c.theirs);
        payByTransferWhileJoinedAway(
            mine, theirs,
            [&] {
                if (c.first == First::tableFeed) state->occupiedTablesChanged(occupiedNow());
            },
            c.byItems);
        const int transfer = c.byItems ? 10000 : 20000;
        const QString amount = c.byItems ? QStringLiteral("10.000") : QStringLiteral("20.000");
        EXPECT_FALSE(state->order());
        ASSERT_EQ(host.toasts.size(), 1) << host.toasts.join(" | ").toStdString();
        EXPECT_EQ(host.toasts[0], QStringLiteral("The transfer of %1 was received, but this table was just joined "
                                                 "into table Table %2: it goes with that table's payment.")
                                      .arg(amount, theirs));
        EXPECT_TRUE(host.claimed.empty());

        // The other table's payment takes the transfer as its bank part;
        // the rest in cash asks for no second transfer.
        run(state->selectTable(table(theirs), QStringLiteral("Hall")));
        ASSERT_EQ(state->order()->details.size(), 2u);
        host.qrPaidIntentId = QStringLiteral("a second transfer");
        const int qrDialogs = host.qrDialogs;
        host.payment = PaymentOutcome{.input = {.cash = 30000 - transfer, .bank = transfer},
                                      .printChoice = ReceiptChoice::noPrint};
        run(state->pay());
        EXPECT_FALSE(state->order());
        EXPECT_EQ(host.qrDialogs, qrDialogs);
        ASSERT_EQ(host.claimed.size(), 1u);
        EXPECT_EQ(host.claimed[0].paidQrIntentId, QStringLiteral("intent-") + mine) << "no second transfer";
        EXPECT_TRUE(host.toasts.back().startsWith(QStringLiteral("Paid "))) << host.toasts.back().toStdString();
    }
}

// A transfer kept for the dishes joined into another table is counted by
// the first part paid by items that it fits in: a smaller part is paid on
// its own and leaves the transfer with the rest, which takes it.
TEST_F(KitchenSendRacesTest, AKeptTransferIsCountedByThePartPaidByItemsItFitsIn) {
    payByTransferWhileJoinedAway(QStringLiteral("T1"), QStringLiteral("T2"));
    run(state->selectTable(table("T2"), QStringLiteral("Hall")));
    ASSERT_TRUE(state->order() && state->order()->keptTransfer);
    host.claimed.clear();
    host.qrPaidIntentId.reset();

    // The other table's own dish (10 000), below the transfer of 20 000.
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("b-T2"), Decimal(1)}};
    host.payment = PaymentOutcome{.input = {.cash = 10000}, .printChoice = ReceiptChoice::noPrint};
    run(state->splitByItem());
    ASSERT_TRUE(state->order());
    ASSERT_EQ(host.claimed.size(), 1u);
    EXPECT_FALSE(host.claimed[0].paidQrIntentId) << "paid in cash";
    const auto rest = run(store->findOpenByTable(QStringLiteral("T2")));
    ASSERT_TRUE(rest && rest->keptTransfer) << "the rest keeps the transfer";

    // The dishes the transfer was made for: it is their bank part.
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("a-T1"), Decimal(2)}};
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
    run(state->splitByItem());
    host.splitPicks.reset();
    EXPECT_FALSE(state->order());
    ASSERT_EQ(host.claimed.size(), 2u) << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(host.claimed[1].paidQrIntentId, QStringLiteral("intent-T1"));
    EXPECT_EQ(host.claimed[1].paymentByBank, Decimal(20000));
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T2"))));
}

// An order keeps one transfer: a transfer received for a table joined into
// one that keeps another already is not said to go with it, and the
// waiter is told to settle it by hand.
TEST_F(KitchenSendRacesTest, ASecondTransferForAJoinedTableIsSettledByHand) {
    const SaleDocument::KeptTransfer theirsKept{QStringLiteral("intent-theirs"), Decimal(5000)};
    const auto keepTheirs = [&](const QString& tableId) {
        auto joined = run(store->findOpenByTable(tableId));
        ASSERT_TRUE(joined);
        joined->keptTransfer = theirsKept;
        run(store->saveOpen(*joined));
    };
    // The other transfer kept before this one's table was read, right after,
    // or while the serving terminal is out of reach for this one's first try.
    enum class Kept { before, asItIsRead, whileOutOfReach };
    for (const Kept kept : {Kept::before, Kept::asItIsRead, Kept::whileOutOfReach}) {
        SCOPED_TRACE(kept == Kept::before       ? "kept before"
                     : kept == Kept::asItIsRead ? "kept as the table is read"
                                                : "kept while out of reach");
        const QString mine = kept == Kept::before ? QStringLiteral("T1")
                             : kept == Kept::asItIsRead ? QStringLiteral("T3") : QStringLiteral("T4");
        const QString theirs = kept == Kept::before ? QStringLiteral("T2")
                               : kept == Kept::asItIsRead ? QStringLiteral("T5") : QStringLiteral("T6");
        bool armed = false;
        gated->afterRead = [&](const std::optional<SaleDocument>& found) {
            if (!armed || !found || found->tableId != theirs || found->details.size() != 2) return;
            armed = false;
            keepTheirs(theirs);
            if (kept == Kept::whileOutOfReach) {
                gated->down = true;
                QTimer::singleShot(1500, [&] { gated->down = false; });
            }
        };
        payByTransferWhileJoinedAway(mine, theirs, [&] {
            if (kept == Kept::before) {
                keepTheirs(theirs);
            } else {
                armed = true;
            }
        });
        gated->afterRead = nullptr;
        EXPECT_FALSE(state->order());
        ASSERT_EQ(host.toasts.size(), 1) << host.toasts.join(" | ").toStdString();
        EXPECT_EQ(host.toasts[0], QStringLiteral("The transfer of 20.000 was received, but this table was just joined "
                                                 "into table Table %1, which already keeps another transfer — settle "
                                                 "it by hand.")
                                      .arg(theirs));
        run(hereWriter->idle());
        const auto stored = run(store->findOpenByTable(theirs));
        ASSERT_TRUE(stored && stored->keptTransfer);
        EXPECT_EQ(stored->keptTransfer->intentId, theirsKept.intentId);
    }
}

// The table the dishes were joined into is paid on the other terminal right
// after this one found it, before the transfer is kept with it: the waiter
// is told to settle the transfer by hand, not that it goes with a payment
// already made.
TEST_F(KitchenSendRacesTest, ATransferForATableJoinedAndPaidAtOnceIsSettledByHand) {
    bool armed = false;
    gated->afterRead = [&](const std::optional<SaleDocument>& found) {
        if (!armed || !found || found->tableId != QStringLiteral("T2") || found->details.size() != 2) return;
        armed = false;
        run(store->finalizePaid(*found));
    };
    payByTransferWhileJoinedAway(QStringLiteral("T1"), QStringLiteral("T2"), [&] { armed = true; });
    gated->afterRead = nullptr;
    EXPECT_FALSE(armed) << "the joined table was read";
    EXPECT_FALSE(run(store->findOpenByTable(QStringLiteral("T2"))));
    ASSERT_FALSE(host.toasts.isEmpty());
    EXPECT_EQ(host.toasts.back(), QStringLiteral("The transfer of 20.000 was received, but this table's order is no "
                                                 "longer open at any table — settle it by hand."))
        << host.toasts.join(" | ").toStdString();
}

}  // namespace
}  // namespace vyk::test
