// Pay, Cancel and Send pressed while a ticket of the table prints wait for
// it and act on the order as stored with its marks; a cancellation whose
// removal was not stored is told and not printed twice.

#include <QScopeGuard>

#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_texts.h"
#include "held_kitchen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/widgets/v1_button.h"

namespace vyk::test {
namespace {

class OrderQueueTest : public HeldKitchenFixture {
protected:
    /// A kitchen printer at 127.0.36.`n` that the dishes of `lineIds` are routed to.
    std::unique_ptr<TcpCaptureServer> printerAt(int n, const QStringList& lineIds) {
        const QString address = QStringLiteral("127.0.36.%1").arg(n);
        routes.clear();
        routeDishesTo(address, lineIds, QStringLiteral("K%1").arg(n));
        return std::make_unique<TcpCaptureServer>(QHostAddress(address), quint16(KitchenPrintService::kRoutedPort));
    }

    /// The screen made again, as the router makes it on a new visit: the
    /// one left goes, whatever it still runs.
    void visitAgain() {
        state.reset();
        state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
    }

    /// What the kitchen printers were sent of each dish, cancellations negative.
    void listenToTickets() {
        KitchenPrintService::setPrintedListener([this](const KitchenTicketPrinted& ticket) {
            for (const KitchenChange& change : ticket.changes)
                printed[change.line.id] = printed[change.line.id] + change.delta;
            if (afterTicket) afterTicket();
        });
    }

    std::map<QString, Decimal> printed;
    std::function<void()> afterTicket;
};

// Pay pressed while the table's ticket prints: the payment opens once the
// ticket's marks are stored, and pays the order as stored, with nothing said
// of another terminal.
TEST_F(OrderQueueTest, PayPressedWhileTheTicketPrintsPaysTheStoredOrder) {
    auto kitchen = printerAt(1, {"a"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "a", 2);
    kitchen->hold();
    std::optional<QCoro::Task<void>> sending;
    sending.emplace(state->sendToKitchen());
    ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
    const auto sendEnds = [&] {
        kitchen->release();
        if (sending) run(std::move(*std::exchange(sending, std::nullopt)));
    };
    // The customer pays by transfer; the ticket ends while the QR is shown,
    // which takes a moment.
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
    host.whileQrOpen = [&] {
        sendEnds();
        processEventsWaiting(100);
    };
    host.toasts.clear();
    auto paying = state->pay();
    processEventsWaiting(200);
    const int dialogsWhilePrinting = host.paymentDialogs;
    EXPECT_TRUE(state->sending()) << "the screen says the ticket is being sent";
    // Enter pressed again while it waits: the same payment (the reads of
    // the store take a moment, so both would reach the dialogs).
    auto payingAgain = state->pay();
    gated->readDelay = std::chrono::milliseconds(20);
    sendEnds();
    run(std::move(paying));
    run(std::move(payingAgain));
    gated->readDelay = {};
    host.whileQrOpen = nullptr;
    EXPECT_EQ(dialogsWhilePrinting, 0) << "the payment opened while the ticket printed";
    EXPECT_EQ(host.paymentDialogs, 1);
    EXPECT_FALSE(host.toasts.contains(restaurant_texts::reloadedLatest())) << host.toasts.join(" | ").toStdString();
    EXPECT_FALSE(run(store->findOpenByTable("T1"))) << "the table was not paid";
    EXPECT_FALSE(state->order());
    ASSERT_EQ(host.claimed.size(), 1u);
    ASSERT_EQ(host.claimed[0].details.size(), 1u);
    EXPECT_EQ(host.claimed[0].details[0].printedQuantity, Decimal(2)) << "the invoice lacks the ticket's marks";
    EXPECT_EQ(host.toasts.back().toStdString(), (QStringLiteral("Paid ") + fmtMoney(Decimal(20000))).toStdString());
    EXPECT_EQ(kitchen->jobs().size(), 1);
}

// Cancel pressed while the table's ticket prints: the verdict sees the dish
// sent. Where a sent order may not be cancelled the order stays, with the
// ticket's marks stored; where it may, the kitchen gets its cancellation.
TEST_F(OrderQueueTest, CancelPressedWhileTheTicketPrintsSeesTheDishSent) {
    struct Case {
        const char* name;
        QString tableId;
        bool sentMayBeCancelled;
    };
    const std::vector<Case> cases = {
        {"a sent order may not be cancelled", QStringLiteral("T1"), false},
        {"a sent order may be cancelled", QStringLiteral("T2"), true},
    };
    viewer.userType = QStringLiteral("3");  // staff
    rules.hasSellDeleteOrderAfterOrderKitchen = true;
    listenToTickets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules.sellDeleteOrderAfterOrderKitchen = c.sentMayBeCancelled;
        const QString dishId = QStringLiteral("dish-") + c.tableId;
        printed.clear();
        auto kitchen = printerAt(c.sentMayBeCancelled ? 3 : 2, {dishId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, c.tableId, dishId, 2);
        host.toasts.clear();
        kitchen->hold();
        auto sending = state->sendToKitchen();
        ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
        auto cancelling = state->cancelOrder();
        processEventsWaiting(200);
        kitchen->release();
        run(std::move(sending));
        run(std::move(cancelling));
        run(state->waitForSaves());

        if (c.sentMayBeCancelled) {
            ASSERT_TRUE(kitchen->waitForJobs(2)) << "the kitchen cooks for an order that is gone";
            EXPECT_EQ(printed[dishId], Decimal(0)) << "sent 2, then cancelled 2";
            EXPECT_FALSE(state->order());
            EXPECT_FALSE(run(store->findOpenByTable(c.tableId)));
        } else {
            EXPECT_EQ(host.toasts.back().toStdString(), restaurant_texts::notAuthorized().toStdString())
                << host.toasts.join(" | ").toStdString();
            ASSERT_TRUE(state->order());
            const std::optional<SaleLine> stored = storedLine(c.tableId, dishId);
            ASSERT_TRUE(stored) << "a sent order was cancelled against the store's rule";
            EXPECT_EQ(stored->printedQuantity, Decimal(2)) << "the ticket's marks were dropped";
            processEventsWaiting(300);
            EXPECT_EQ(kitchen->jobs().size(), 1);
        }
        EXPECT_TRUE(hereWriter->unsavedMarks()->empty());
    }
}

// The serving terminal goes out of reach once the cancellation printed: the
// cashier is told the order was not cancelled, and the next press (on the
// same visit, or on the screen made again) removes it without printing the
// cancellation again.
TEST_F(OrderQueueTest, ACancellationWhoseRemovalIsNotStoredIsToldAndNotPrintedAgain) {
    listenToTickets();
    for (const bool newVisit : {false, true}) {
        SCOPED_TRACE(newVisit ? "pressed again on a new visit" : "pressed again");
        const QString tableId = newVisit ? QStringLiteral("T2") : QStringLiteral("T1");
        const QString dishId = QStringLiteral("dish-") + tableId;
        printed.clear();
        auto kitchen = printerAt(newVisit ? 5 : 4, {dishId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, tableId, dishId, 2);
        run(state->sendToKitchen());
        ASSERT_TRUE(kitchen->waitForJobs(1));
        host.toasts.clear();

        afterTicket = [&] { gated->down = true; };
        const auto cancelled = awaitTask(finished(state->cancelOrder()));
        afterTicket = nullptr;
        EXPECT_TRUE(cancelled.finished);
        EXPECT_FALSE(cancelled.error) << "the failure was left to the caller, who only logs it";
        ASSERT_EQ(kitchen->jobs().size(), 2) << "the cancellation did not print";
        EXPECT_EQ(printed[dishId], Decimal(0));
        ASSERT_FALSE(host.toasts.isEmpty());
        EXPECT_TRUE(host.toasts.back().startsWith(QStringLiteral("The order was not cancelled — please try again: ")))
            << host.toasts.join(" | ").toStdString();
        ASSERT_TRUE(state->order()) << "the order is still the table's";
        EXPECT_FALSE(state->pendingKitchen().has_value() && *state->pendingKitchen() < Decimal(0))
            << "the kitchen is still said to hold the dish";

        gated->down = false;
        if (newVisit) {
            visitAgain();
            run(state->selectTable(table(tableId), QStringLiteral("Hall")));
            ASSERT_TRUE(state->order());
        }
        run(state->cancelOrder());
        run(state->waitForSaves());
        EXPECT_FALSE(state->order());
        EXPECT_FALSE(run(store->findOpenByTable(tableId)));
        processEventsWaiting(300);
        EXPECT_EQ(kitchen->jobs().size(), 2) << "the cancellation went to the kitchen again";
        EXPECT_EQ(printed[dishId], Decimal(0));
        EXPECT_TRUE(waitUntilDone([&] { return hereWriter->unsavedMarks()->empty(); }, 8000));
    }
}

// Send pressed on the screen made again while the order's ticket still
// prints: the panel shows the Send in progress, and a drink added meanwhile
// is sent once that ticket ended, by the press made meanwhile or by the
// next one.
TEST_F(OrderQueueTest, SendOnANewVisitWhileTheTicketPrintsSendsWhatIsNewAfterIt) {
    for (const bool pressedWhilePrinting : {true, false}) {
        SCOPED_TRACE(pressedWhilePrinting ? "pressed while it prints" : "pressed once it ended");
        const QString tableId = pressedWhilePrinting ? QStringLiteral("T1") : QStringLiteral("T2");
        const QString dishId = QStringLiteral("dish-") + tableId;
        const QString drinkId = QStringLiteral("drink-") + tableId;
        auto kitchen = printerAt(pressedWhilePrinting ? 6 : 7, {dishId, drinkId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, tableId, dishId, 2);
        kitchen->hold();
        auto first = state->sendToKitchen();
        ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));

        visitAgain();
        run(state->selectTable(table(tableId), QStringLiteral("Hall")));
        ASSERT_TRUE(state->order());
        auto edits = std::make_unique<RestaurantOrderEdits>(*state, RestaurantOrderEdits::Dependencies{});
        auto panel = std::make_unique<RestaurantOrderPanel>(*state, *edits);
        const auto closePanel = qScopeGuard([&] {
            panel.reset();
            edits.reset();
        });
        EXPECT_TRUE(state->sending()) << "this visit does not know the order's ticket prints";
        state->mutate([&](SaleDocument& order) {
            order.details.push_back(dish(drinkId, 1, 15000));
            calculator->calculateAmounts(order);
        });
        run(state->waitForSaves());
        EXPECT_FALSE(panel->kitchenButton()->isEnabled()) << "Kitchen offered while the order's ticket prints";

        host.toasts.clear();
        std::optional<QCoro::Task<void>> second;
        if (pressedWhilePrinting) {
            second.emplace(state->sendToKitchen());
            processEventsWaiting(100);
            EXPECT_EQ(kitchen->openConnections(), 1) << "a second ticket printed beside the first";
        }
        kitchen->release();
        run(std::move(first));
        ASSERT_TRUE(kitchen->waitForJobs(1));
        if (second) {
            run(std::move(*second));
        } else {
            EXPECT_FALSE(state->sending());
            EXPECT_TRUE(panel->kitchenButton()->isEnabled()) << "the panel still shows the ticket printing";
            EXPECT_EQ(state->pendingKitchen(), std::optional<Decimal>(Decimal(1)));
            run(state->sendToKitchen());
        }
        ASSERT_TRUE(kitchen->waitForJobs(2)) << "the drink added meanwhile was not sent";
        run(state->waitForSaves());
        EXPECT_FALSE(state->sending());
        EXPECT_FALSE(state->pendingKitchen());
        const std::optional<SaleLine> drink = storedLine(tableId, drinkId);
        ASSERT_TRUE(drink);
        EXPECT_EQ(drink->printedQuantity, Decimal(1));
        const std::optional<SaleLine> sent = storedLine(tableId, dishId);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->printedQuantity, Decimal(2));
        processEventsWaiting(300);
        EXPECT_EQ(kitchen->jobs().size(), 2) << "a dish went to the kitchen twice";
    }
}

// A save of this terminal stored while the payment dialog is open (the
// customer picked at the invoice rules, a kitchen marks retry) is no other
// terminal's change: the table is paid on the version it stored.
TEST_F(OrderQueueTest, APaymentWhoseDialogWasOpenWhileOurOwnSaveWasStoredIsAccepted) {
    struct Case {
        const char* name;
        QString tableId;
        bool marksRetry;
    };
    const std::vector<Case> cases = {
        {"a kitchen marks retry", QStringLiteral("T2"), true},
        {"the customer picked at the invoice rules", QStringLiteral("T1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dishId = QStringLiteral("dish-") + c.tableId;
        auto kitchen = printerAt(c.marksRetry ? 9 : 8, {dishId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, c.tableId, dishId, 2);
        const QString orderId = state->order()->id;
        if (c.marksRetry) {
            // The ticket's marks are not stored: the store is out of reach
            // once it printed, and back before the payment.
            afterTicket = [&] { gated->down = true; };
            listenToTickets();
            run(state->sendToKitchen());
            afterTicket = nullptr;
            ASSERT_FALSE(hereWriter->unsavedMarks()->empty());
            gated->down = false;
        } else {
            host.gatePicksCustomer = true;
            host.customerToPick = PickedCustomer{.customerId = "C7", .customerName = QStringLiteral("Chị Bảy")};
            gated->saveDelay = std::chrono::milliseconds(50);
        }
        host.toasts.clear();
        host.claimed.clear();
        host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
        host.qrPaidIntentId = QStringLiteral("intent-") + c.tableId;
        // The customer transfers while the save (or the retry) is stored.
        host.whileQrOpen = [&] {
            if (c.marksRetry) {
                EXPECT_TRUE(waitUntilDone([&] { return hereWriter->unsavedMarks()->empty(); }, 8000));
            } else {
                processEventsWaiting(300);
            }
        };
        run(state->pay());
        host.whileQrOpen = nullptr;
        host.gatePicksCustomer = false;
        gated->saveDelay = {};
        EXPECT_TRUE(host.toasts.filter(QStringLiteral("Another terminal")).isEmpty())
            << host.toasts.join(" | ").toStdString();
        EXPECT_FALSE(state->order());
        EXPECT_FALSE(run(store->findOpenByTable(c.tableId))) << "the table was not paid";
        ASSERT_EQ(host.claimed.size(), 1u);
        EXPECT_EQ(host.claimed[0].id, orderId);
        ASSERT_EQ(host.claimed[0].details.size(), 1u);
        if (c.marksRetry) {
            EXPECT_EQ(host.claimed[0].details[0].printedQuantity, Decimal(2)) << "the invoice lacks the ticket's marks";
        } else {
            EXPECT_EQ(host.claimed[0].customerId, QStringLiteral("C7"));
        }
        EXPECT_EQ(kitchen->jobs().size(), c.marksRetry ? 1 : 0);
    }
}

// "Pay by items" pressed while the table's ticket prints, and pressed again
// meanwhile: the dishes are paid once, with the ticket's marks.
TEST_F(OrderQueueTest, PayByItemsPressedWhileTheTicketPrintsPaysTheDishesOnce) {
    auto kitchen = printerAt(10, {"a"});
    ASSERT_TRUE(kitchen->isListening());
    openWithDish(*state, "T1", "a", 2);
    kitchen->hold();
    auto sending = state->sendToKitchen();
    ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
    host.splitPicks = std::vector<LinePick>{{QStringLiteral("a"), Decimal(2)}};
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
    // The customer takes a moment to transfer.
    host.whileQrOpen = [] { processEventsWaiting(100); };
    host.toasts.clear();
    auto paying = state->splitByItem();
    processEventsWaiting(100);
    auto payingAgain = state->splitByItem();
    processEventsWaiting(100);
    EXPECT_EQ(host.paymentDialogs, 0) << "the payment opened while the ticket printed";
    // The reads of the store take a moment, so both presses would reach the dialogs.
    gated->readDelay = std::chrono::milliseconds(20);
    kitchen->release();
    run(std::move(sending));
    run(std::move(paying));
    run(std::move(payingAgain));
    gated->readDelay = {};
    host.whileQrOpen = nullptr;
    EXPECT_EQ(host.paymentDialogs, 1) << "the dishes were offered for payment twice";
    EXPECT_EQ(host.qrDialogs, 1);
    EXPECT_TRUE(host.toasts.filter(QStringLiteral("Another terminal")).isEmpty()) << host.toasts.join(" | ").toStdString();
    EXPECT_FALSE(run(store->findOpenByTable("T1"))) << "the dishes were not paid";
    ASSERT_EQ(host.claimed.size(), 1u);
    ASSERT_EQ(host.claimed[0].details.size(), 1u);
    EXPECT_EQ(host.claimed[0].details[0].printedQuantity, Decimal(2)) << "the invoice lacks the ticket's marks";
    EXPECT_EQ(kitchen->jobs().size(), 1);
}

// The provisional bill, a split to another table and a join asked for while
// a ticket of an order involved prints wait for it, then act on the orders
// as stored: with the ticket's marks and a drink another terminal added
// meanwhile.
TEST_F(OrderQueueTest, BillSplitAndJoinPressedWhileATicketPrintsActOnTheStoredOrder) {
    enum class Action { bill, split, join };
    struct Case {
        const char* name;
        Action action;
        QString tableId;
    };
    const std::vector<Case> cases = {
        {"the provisional bill", Action::bill, QStringLiteral("T1")},
        {"a join of the table whose ticket prints", Action::join, QStringLiteral("T3")},
        {"split to table", Action::split, QStringLiteral("T2")},
    };
    tables.push_back(table("T5"));
    int printer = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dishId = QStringLiteral("dish-") + c.tableId;
        const QString drinkId = QStringLiteral("drink-") + c.tableId;
        auto kitchen = printerAt(printer++, {dishId});
        ASSERT_TRUE(kitchen->isListening());
        openWithDish(*state, c.tableId, dishId, 2);
        kitchen->hold();
        auto sending = state->sendToKitchen();
        ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
        // Another terminal adds a drink while the ticket prints.
        run(otherState->selectTable(table(c.tableId), QStringLiteral("Hall")));
        otherState->mutate([&](SaleDocument& order) {
            order.details.push_back(dish(drinkId, 1, 15000));
            calculator->calculateAmounts(order);
        });
        run(otherState->waitForSaves());
        otherState->clearSelection();
        host.toasts.clear();
        host.provisionalBills.clear();
        std::optional<QCoro::Task<void>> acting;
        switch (c.action) {
        case Action::bill:
            acting.emplace(state->printProvisional(*state->order()));
            break;
        case Action::split:
            host.splitPicks = std::vector<LinePick>{{dishId, Decimal(1)}};
            host.tableToPick = table("T5");
            acting.emplace(state->splitTable());
            break;
        case Action::join:
            run(state->selectTable(table("T4", "A2"), QStringLiteral("Yard")));
            state->mutate([&](SaleDocument& order) {
                order.details.push_back(dish(QStringLiteral("own-") + c.tableId, 1, 10000));
                calculator->calculateAmounts(order);
            });
            run(state->waitForSaves());
            host.tableToPick = table(c.tableId);
            acting.emplace(state->mergeTable());
            break;
        }
        processEventsWaiting(150);
        EXPECT_TRUE(host.provisionalBills.empty()) << "the bill printed while the ticket printed";
        EXPECT_TRUE(run(store->findOpenByTable(c.tableId))) << "joined away while its ticket printed";
        EXPECT_FALSE(run(store->findOpenByTable("T5"))) << "split while the ticket printed";
        kitchen->release();
        run(std::move(sending));
        run(std::move(*acting));
        run(state->waitForSaves());
        processEventsWaiting(200);
        EXPECT_EQ(kitchen->jobs().size(), 1) << "a dish went to the kitchen twice";
        EXPECT_TRUE(hereWriter->unsavedMarks()->empty());
        switch (c.action) {
        case Action::bill: {
            ASSERT_EQ(host.provisionalBills.size(), 1u);
            EXPECT_EQ(host.provisionalBills[0].details.size(), 2u) << "the bill lacks the drink added meanwhile";
            const auto stored = run(store->findOpenByTable(c.tableId));
            ASSERT_TRUE(stored);
            EXPECT_TRUE(stored->provisionalPrintedAt) << "the bill's mark was not stored";
            const std::optional<SaleLine> sent = storedLine(c.tableId, dishId);
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->printedQuantity, Decimal(2));
            break;
        }
        case Action::split: {
            EXPECT_EQ(host.toasts.back().toStdString(), restaurant_texts::splitTo(table("T5").tableName).toStdString())
                << host.toasts.join(" | ").toStdString();
            const auto moved = run(store->findOpenByTable("T5"));
            ASSERT_TRUE(moved) << "nothing was split";
            ASSERT_EQ(moved->details.size(), 1u);
            EXPECT_EQ(moved->details[0].quantity, Decimal(1));
            EXPECT_EQ(moved->details[0].printedQuantity, Decimal(1)) << "the moved dish lost its marks";
            const auto rest = run(store->findOpenByTable(c.tableId));
            ASSERT_TRUE(rest);
            EXPECT_EQ(rest->details.size(), 2u) << "the drink added meanwhile was lost";
            break;
        }
        case Action::join: {
            EXPECT_EQ(host.toasts.back().toStdString(), restaurant_texts::joined(table(c.tableId).tableName).toStdString())
                << host.toasts.join(" | ").toStdString();
            EXPECT_FALSE(run(store->findOpenByTable(c.tableId)));
            const auto joined = run(store->findOpenByTable("T4"));
            ASSERT_TRUE(joined);
            EXPECT_EQ(joined->details.size(), 3u);
            const std::optional<SaleLine> sent = storedLine("T4", dishId);
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->printedQuantity, Decimal(2)) << "the joined dish lost its marks";
            break;
        }
        }
    }
}

// A join waits for the writes of the joined table; the application going
// meanwhile ends it without reaching for the writer.
TEST_F(OrderQueueTest, SettlingATableEndsQuietlyWhenTheWriterGoesMeanwhile) {
    openWithDish(*state, "T1", "first", 1);
    gated->down = true;
    state->mutate([&](SaleDocument& order) { order.details.push_back(dish("late", 1, 10000)); });
    run(state->waitForSaves());
    ASSERT_TRUE(state->unsaved());
    gated->down = false;
    gated->saveDelay = std::chrono::milliseconds(200);
    state.reset();
    otherState.reset();
    auto writer = std::exchange(hereWriter, nullptr);
    auto settling = TableOrderWriter::settleTable(writer.get(), QStringLiteral("T1"), hereController);
    processEventsWaiting(20);
    writer.reset();
    const auto settled = awaitTask(std::move(settling));
    gated->saveDelay = {};
    EXPECT_TRUE(settled.finished);
    EXPECT_FALSE(settled.error);
}

}  // namespace
}  // namespace vyk::test
