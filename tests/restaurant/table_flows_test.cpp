/*
 * Runs the restaurant screen's table flows from start to end: sending to the kitchen, paying,
 * cancelling, moving, joining and splitting. Two screen states, state and otherState, act as two
 * terminals on the same tables, and results are read from the host's toasts and counters, from the
 * order on the screen and from the order reread from the store. Capture servers play the printers
 * and count the jobs they receive, while switches on gated make store writes slow, fail or go
 * unanswered. The host's answers (payment, table, passwords) have to be set before the flow that
 * asks for them starts. A task kept in a variable instead of being passed to run() at once is
 * still in flight, which is how the tests slip a change into the middle of a print.
 */
#include <QScopeGuard>

#include "domain/payment/payment_refusal.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "screen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

// Adds printer set-ups to the screen fixture. Routed printers share one fixed port and are told
// apart by loopback address; the terminal's own printers carry host and port in the settings.
class TableFlowsTest : public ScreenFixture {
protected:
    // Gives each printer its own loopback address, so 1 becomes 127.0.31.1. Since the routed port
    // is fixed, two servers can only listen side by side on different addresses; a new test should
    // take a number that is not in use.
    static QString printerAddress(int n) { return QStringLiteral("127.0.31.%1").arg(n); }
    // The server may fail to bind its address, so tests that depend on it assert isListening()
    // before they send anything.
    static std::unique_ptr<TcpCaptureServer> printerAt(int n) {
        return std::make_unique<TcpCaptureServer>(QHostAddress(printerAddress(n)),
                                                  quint16(KitchenPrintService::kRoutedPort));
    }
    // The product id is built from the line id, so line "a" is matched through product "P-a". The
    // printer name is "Bar " plus the id, which is the name the error toasts show.
    static ProductPrinter route(const QString& printer, const QString& lineId, const QString& ip) {
        return ProductPrinter{.printerId = printer,
                              .printerName = QStringLiteral("Bar ") + printer,
                              .ipAddress = ip,
                              .paperSize = QStringLiteral("K80"),
                              .productId = QStringLiteral("P-") + lineId};
    }
    // Sets only the cash part; the bank part and the print choice keep their defaults.
    PaymentOutcome cash(const Decimal& amount) { return PaymentOutcome{.input = {.cash = amount}}; }
    /// This terminal's one kitchen printer is `printer`.
    void useKitchenPrinter(const TcpCaptureServer& printer) {
        KitchenPrinterConfig kitchen;
        kitchen.id = QStringLiteral("k1");
        kitchen.name = QStringLiteral("Hot");
        kitchen.host = QStringLiteral("127.0.0.1");
        // Takes the port from the running server, so the server has to exist before this call and
        // outlive every send made with these settings.
        kitchen.port = printer.port();
        settings = settings->withKitchenPrinters({kitchen});
    }
    /// This terminal's kitchen printers: one that prints, at the routed port
    /// of `printerAddress(n)`, and one that refuses.
    void useGoodAndRefusingPrinters(int n) {
        KitchenPrinterConfig good;
        good.id = QStringLiteral("k1");
        good.name = QStringLiteral("Hot");
        // No port is set here: the config's default has to equal the routed port, or printerAt(n)
        // would never get the job.
        good.host = printerAddress(n);
        // Starts as a copy, so the two printers differ only in identity and destination. Both host
        // and port are replaced below, otherwise the second one would lead to the listening
        // server.
        KitchenPrinterConfig broken = good;
        broken.id = QStringLiteral("k2");
        broken.name = QStringLiteral("Cold");
        broken.host = QStringLiteral("127.0.0.1");
        // Nothing listens on this port, so the connection is refused at once and the test does not
        // wait for a timeout.
        broken.port = TcpCaptureServer::closedPort();
        settings = settings->withKitchenPrinters({good, broken});
    }
};

// Covers the three ways a line can be routed: "a" to a listening printer, "b" to one disabled
// here, "c" to none. The first send has to leave printed quantities of 2, 0 and 1. The second send
// has only "b" left and finds no server at its address.
TEST_F(TableFlowsTest, KitchenByRoutesMarksWhatPrintedAndHoldsDisabledPrinters) {
    auto kitchen = printerAt(1);
    ASSERT_TRUE(kitchen->isListening());
    params->printKitchen = true;
    params->kitchenPrintNumber = 2;
    // Route Z belongs to a product that is not on the order, so its printer must appear neither as
    // a ticket nor as an error.
    routes = {route("K", "a", printerAddress(1)), route("B", "b", printerAddress(2)),
              route("Z", "other", printerAddress(3))};
    // The set holds printer ids, not names or addresses; "B" is the id given to the second route.
    disabled = {"B"};
    openWithDish(*state, "T1", "a", 2);
    state->mutate([&](SaleDocument& order) {
        order.details.push_back(dish("b", 1));
        order.details.push_back(dish("c", 1));  // routed nowhere
    });
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    EXPECT_EQ(host.toasts.value(0),
              QStringLiteral("Sent 1 kitchen tickets; 1 change(s) wait for printers switched off here"));
    // Reads the store rather than the screen, because the marks have to be saved to keep another
    // terminal from sending the dishes again.
    const auto stored = run(store->findOpenByTable("T1"));
    std::map<QString, Decimal> printed;
    // Looking up an absent line in this map also gives a zero quantity. The check for three stored
    // lines at the end is what tells an unsent line from a lost one.
    for (const auto& line : stored->details) printed[line.id] = line.printedQuantity;
    EXPECT_EQ(printed["a"], Decimal(2));
    EXPECT_EQ(printed["b"], Decimal(0)) << "held for the printer switched off here";
    EXPECT_EQ(printed["c"], Decimal(1)) << "unrouted: marked without printing";
    EXPECT_FALSE(state->sending());

    // Failing printer: nothing of it is marked, the message names it.
    disabled.clear();
    // "a" and "c" are already marked, so "b" is all that is left and the ticket count drops to 0.
    run(state->sendToKitchen());
    EXPECT_TRUE(host.toasts.value(1).startsWith(QStringLiteral("Sent 0 tickets, errors: Bar B (127.0.31.2)")))
        << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.size(), 3u);
}

// With the terminal's own printers, what was sent is remembered per printer. Hot prints the three
// dishes and Cold refuses, so the order stays pending for Cold alone.
TEST_F(TableFlowsTest, KitchenOnTheTerminalsPrinters) {
    auto first = printerAt(4);
    useGoodAndRefusingPrinters(4);
    openWithDish(*state, "T1", "a", 3);
    run(state->sendToKitchen());
    ASSERT_TRUE(first->waitForJobs(1));
    EXPECT_TRUE(host.toasts.value(0).startsWith(QStringLiteral("Sent 1 tickets, errors: Cold")))
        << host.toasts.join(" | ").toStdString();

    // The retry goes only to the printer that lacks the dishes.
    run(state->sendToKitchen());
    // The wording changes from "Sent 1 tickets, errors" to "Could not send" because this round has
    // no ticket that succeeded.
    EXPECT_TRUE(host.toasts.value(1).startsWith(QStringLiteral("Could not send: Cold")))
        << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(first->jobs().size(), 1);

    // The state looks at the fixture's settings on each send, so emptying them takes effect
    // without rebuilding the state. The send must then stop with a message and not guess a
    // printer.
    settings.reset();
    run(state->sendToKitchen());
    EXPECT_EQ(host.toasts.value(2), QStringLiteral("Settings not loaded yet — try again in a few seconds"));
}

// A dish printed directly must be recognised when the same printer is later reached by a route.
// The ids and names differ (k1 "Hot" against K "Bar K"); what the two share is the address
// 127.0.31.5.
TEST_F(TableFlowsTest, RoutingTurnedOnSendsAPrinterNothingItPrintedDirectlyAndStoresTheMarks) {
    // Sent on this terminal's printers: the hot kitchen prints, the cold
    // one refuses.
    auto kitchen = printerAt(5);
    ASSERT_TRUE(kitchen->isListening());
    useGoodAndRefusingPrinters(5);
    openWithDish(*state, "T1", "a", 3);
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    // One refusing printer is enough to keep the order pending, even though the other has printed
    // everything.
    ASSERT_TRUE(state->pendingKitchen()) << "the cold kitchen has none of it";

    // The store turns routing on: the dish goes to that same kitchen printer,
    // which has it already.
    params->printKitchen = true;
    // Only the hot kitchen's address is routed. The cold printer no longer counts, so nothing
    // remains to be sent.
    routes = {route("K", "a", printerAddress(5))};
    run(state->sendToKitchen());
    EXPECT_EQ(host.toasts.value(1).toStdString(), "No new item to send to the kitchen");
    // Gives a wrongly sent second job time to arrive. Counting at once would pass even if one were
    // on its way.
    for (int i = 0; i < 10; ++i) processEventsWaiting(10);
    EXPECT_EQ(kitchen->jobs().size(), 1);
    EXPECT_FALSE(state->pendingKitchen());
    // A send that prints nothing still has work to do: it stores the full quantity of 3, so other
    // terminals see the dish as sent too.
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.at(0).printedQuantity, Decimal(3))
        << "the dish is stored as sent";
}

// Two saves compete for one order: the marks of a ticket already on paper, and a new dish from
// another terminal. The second dish must not cost the first its mark, and the mark must not cost
// the new dish its place.
TEST_F(TableFlowsTest, KitchenMarksSurviveAnotherTerminalsSaveWhilePrinting) {
    TcpCaptureServer printer;
    useKitchenPrinter(printer);
    openWithDish(*state, "T1", "a", 2);
    // Adds a cancelled dish, so that the send has both an addition and a cancellation to settle.
    // Both have to survive the conflict: the mark on "a" and the emptied cancellation list.
    state->mutate([&](SaleDocument& order) { order.kitchenCancelled.push_back(dish("gone", 1, 10000, 1)); });
    // mutate() leaves its save to run by itself. Waiting here makes sure the other terminal later
    // loads the order with the cancellation in it.
    run(state->waitForSaves());

    // The marks' save waits at the store while the other terminal adds a
    // dish to the same table: that save is refused as stale.
    gated->saveDelay = std::chrono::milliseconds(400);
    // Not passed to run(), so the send is still going when the ticket arrives: the 400 ms delay
    // holds back the save of the marks.
    auto sending = state->sendToKitchen();
    ASSERT_TRUE(printer.waitForJobs(1));
    // Loading the table now gives the other terminal a version in which "a" is still unsent. Its
    // save would wipe out the mark if the marks were not applied again on top of it.
    run(otherState->selectTable(table("T1"), QStringLiteral("Hall")));
    otherState->mutate([&](SaleDocument& order) { order.details.push_back(dish("b", 1)); });
    run(otherState->waitForSaves());
    // The send ends only after its refused save has been dealt with; the delay is lifted
    // afterwards so that later saves run at full speed.
    run(std::move(sending));
    gated->saveDelay = std::chrono::milliseconds(0);
    run(state->waitForSaves());

    // The kitchen has the first ticket: its dishes stay sent on the version
    // the other terminal saved, and only the new dish is left to send.
    const auto stored = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(stored);
    std::map<QString, Decimal> printed;
    for (const auto& line : stored->details) printed[line.id] = line.printedQuantity;
    EXPECT_EQ(printed["a"], Decimal(2));
    EXPECT_EQ(printed["b"], Decimal(0));
    EXPECT_TRUE(stored->kitchenCancelled.empty());
    ASSERT_TRUE(state->order());
    // The order holds three dishes, but only the one of "b" is unsent, so the pending quantity is
    // 1.
    EXPECT_EQ(state->pendingKitchen(), std::optional<Decimal>(Decimal(1)));
    run(state->sendToKitchen());
    // The count runs from the start of the test: the first ticket plus one for "b". A third job
    // would mean that "a" was printed again.
    ASSERT_TRUE(printer.waitForJobs(2));
    EXPECT_FALSE(state->pendingKitchen());
    EXPECT_EQ(printer.jobs().size(), 2);
}

// A printer slow to end the job while the waiter moves on: the marks of
// what printed go on the order printed, and its next Send prints nothing.
TEST_F(TableFlowsTest, KitchenMarksStayWithThePrintedOrderWhenTheScreenMovesOn) {
    enum class MoveOn { anotherTable, screenClosed };
    for (const MoveOn move : {MoveOn::anotherTable, MoveOn::screenClosed}) {
        SCOPED_TRACE(move == MoveOn::anotherTable ? "another table" : "screen closed");
        if (!state) state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
        host.toasts.clear();
        // Each round uses a table of its own, because the order from the round before is still
        // open on its table.
        const QString tableId = move == MoveOn::anotherTable ? QStringLiteral("T1") : QStringLiteral("T3");
        TcpCaptureServer printer;
        useKitchenPrinter(printer);
        openWithDish(*state, tableId, QStringLiteral("dish-") + tableId, 2);

        // Has to come before the send. A held printer accepts the connection but does not let the
        // job end, which leaves room to move the screen on.
        printer.hold();
        auto sending = state->sendToKitchen();
        // An open connection proves the print is under way; moving on earlier would test a send
        // that had not reached the printer.
        ASSERT_TRUE(waitUntilDone([&] { return printer.openConnections() == 1; }));
        if (move == MoveOn::anotherTable) {
            run(state->selectTable(table("T2"), QStringLiteral("Hall")));
            ASSERT_EQ(state->table()->tableId, QStringLiteral("T2"));
        } else {
            // Destroys the screen state while its send is waiting for the printer. The task stays
            // alive in the local variable and has to finish, and store the marks, without that
            // state.
            state.reset();
        }
        printer.release();
        run(std::move(sending));
        ASSERT_TRUE(printer.waitForJobs(1));
        // With the screen closed there is no state to wait on, so the marks must already be stored
        // when the send itself ends.
        if (state) run(state->waitForSaves());
        const auto stored = run(store->findOpenByTable(tableId));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->details.front().printedQuantity, Decimal(2)) << "the stored order keeps the dishes unsent";

        if (!state) state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
        // Selecting the table loads the order from the store again, so the empty pending quantity
        // below comes from the saved marks and not from memory.
        run(state->selectTable(table(tableId), QStringLiteral("Hall")));
        EXPECT_FALSE(state->pendingKitchen());
        run(state->sendToKitchen());
        EXPECT_EQ(host.toasts.back(), QStringLiteral("No new item to send to the kitchen"));
        EXPECT_EQ(printer.jobs().size(), 1) << "no dish goes to the kitchen twice";
    }
}

// The waiter moves on during a print and the printed order then leaves its
// table (moved or joined elsewhere by another terminal), or the marks' save
// fails: the marks reach the order holding the printed dish, and no Send
// prints it twice.
TEST_F(TableFlowsTest, KitchenMarksFollowThePrintedDishesAndSurviveAFailedSave) {
    // Names what happens to the printed order while the printer is held; the switch in the loop
    // carries it out.
    enum class Then { movedElsewhere, joinedElsewhere, saveFails };
    struct Case {
        Then then;
        const char* name;
        // The table the dish was printed for, and below it the table whose order holds the dish at
        // the end. They are the same when only the save fails.
        QString printedOn;
        QString endsOn;
        // When false, the test neither returns to the table nor sends again, so the marks have to
        // reach the store through the retry alone.
        bool sendAgain = true;
    };
    const std::vector<Case> cases = {
        {Then::movedElsewhere, "moved by another terminal", QStringLiteral("T1"), QStringLiteral("T5")},
        {Then::joinedElsewhere, "joined into another table", QStringLiteral("T2"), QStringLiteral("T6")},
        {Then::saveFails, "the serving terminal out of reach", QStringLiteral("T3"), QStringLiteral("T3")},
        {Then::saveFails, "out of reach, then back without a Send", QStringLiteral("T7"), QStringLiteral("T7"), false},
    };
    tables.push_back(table("T5"));
    tables.push_back(table("T6"));
    tables.push_back(table("T7"));
    auto kitchen = printerAt(8);
    ASSERT_TRUE(kitchen->isListening());
    params->printKitchen = true;
    // The held printer keeps the job open until it is released.
    TcpPrintTimeouts patient;
    // Thirty seconds outlast everything done while the printer is held, so the job ends through
    // release() and not through a timeout.
    patient.linger = std::chrono::seconds(30);
    KitchenPrintService::setRoutedTimeouts(patient);
    // The timeouts are static and would carry over into other tests. The guard puts the defaults
    // back even when an ASSERT leaves the test early.
    const auto restoreTimeouts = qScopeGuard([] { KitchenPrintService::setRoutedTimeouts({}); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = QStringLiteral("dish-") + c.printedOn;
        routes = {route("K", line, printerAddress(8))};
        // One server takes the jobs of all cases, so each case counts from the number it found.
        const auto jobs = kitchen->jobs().size();
        openWithDish(*state, c.printedOn, line, 2);
        if (c.then == Then::joinedElsewhere) {
            run(otherState->selectTable(table(c.endsOn), QStringLiteral("Hall")));
            // The receiving table already has an order, and its dish is marked as printed. After
            // the join, a new ticket could therefore only come from the dish under test.
            otherState->mutate([&](SaleDocument& order) { order.details.push_back(dish("sent-before", 1, 10000, 1)); });
            run(otherState->waitForSaves());
        }

        kitchen->hold();
        auto sending = state->sendToKitchen();
        ASSERT_TRUE(waitUntilDone([&] { return kitchen->openConnections() == 1; }));
        // Leaves the printed order before it changes, so the screen no longer holds it when the
        // job ends and the marks have to find it elsewhere.
        run(state->selectTable(table("T4", "A2"), QStringLiteral("Yard")));
        switch (c.then) {
            case Then::movedElsewhere:
                // The terminal that moves an order has that order's table selected, and the picked
                // table is the destination.
                run(otherState->selectTable(table(c.printedOn), QStringLiteral("Hall")));
                otherHost.tableToPick = table(c.endsOn);
                run(otherState->moveTable());
                break;
            case Then::joinedElsewhere:
                // A join runs the other way round: the picked table's order goes into the selected
                // one, so T2 is picked while T6 is selected.
                otherHost.tableToPick = table(c.printedOn);
                run(otherState->mergeTable());
                break;
            case Then::saveFails:
                // The store goes down only after the order is saved and the ticket is on its way,
                // so it is the save of the marks that fails.
                gated->down = true;
                break;
        }
        // The order must really have left its first table; otherwise the marks could simply be
        // written where the dish was printed.
        if (c.printedOn != c.endsOn) {
            ASSERT_FALSE(run(store->findOpenByTable(c.printedOn)));
        }
        // If the send had already ended, the change would have come too late and the case would
        // prove nothing.
        ASSERT_TRUE(state->sending()) << "the table changed while the ticket printed";
        kitchen->release();
        run(std::move(sending));
        ASSERT_EQ(kitchen->jobs().size(), jobs + 1);
        // Brought back only after the send has finished, so the first attempt to store the marks
        // ran against an unreachable store.
        gated->down = false;

        // Back on the order that holds the dish, Send has nothing new; the
        // stored order has the dish sent (a failed save is tried again).
        if (c.sendAgain) {
            host.toasts.clear();
            run(state->selectTable(table(c.endsOn), QStringLiteral("Hall")));
            run(state->sendToKitchen());
            EXPECT_EQ(host.toasts.join(" | "), QStringLiteral("No new item to send to the kitchen"));
            EXPECT_EQ(kitchen->jobs().size(), jobs + 1) << "no dish goes to the kitchen twice";
        }
        // Finds the dish by line id, since the joined order has another line as well. A missing
        // order or line counts as "not yet", which keeps the wait going.
        const auto sentOnStore = [&] {
            const auto stored = run(store->findOpenByTable(c.endsOn));
            if (!stored) return false;
            for (const SaleLine& each : stored->details)
                if (each.id == line) return each.printedQuantity == Decimal(2);
            return false;
        };
        // The retry of a failed save runs in its own time, hence a wait of up to 8000 ms instead
        // of a single read.
        EXPECT_TRUE(waitUntilDone(sentOnStore, 8000)) << "the stored order keeps the dish unsent";
        run(state->waitForSaves());
    }
}

// Walks one order through two refusals and then a payment. A refusal must come before any QR is
// shown, since the customer could otherwise transfer money for an invoice that cannot be made.
// Once the invoice is stored, a later failure may only be reported, not undo the payment.
TEST_F(TableFlowsTest, PayingChecksAssemblyAndDebtBeforeTheQrAndSurvivesAFailedVerdict) {
    openWithDish(*state, "T1", "a", 2);
    state->mutate([](SaleDocument& order) {
        order.customerId = QStringLiteral("C1");
        order.customerName = QStringLiteral("Mai");
    });
    // A bank part with the debt limit refusing the rest: no QR dialog.
    host.payment = PaymentOutcome{.input = {.bank = 5000}};
    // The 5000 by bank leaves part of the bill owing, which is what brings the debt limit into
    // play.
    host.loanError = QStringLiteral("Debt limit reached");
    run(state->pay());
    EXPECT_EQ(host.qrDialogs, 0);
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Debt limit reached"));
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->payAmount, Decimal(0)) << "assembly ran on a copy";

    // A walk-in customer owing the rest: the assembly refuses, no QR either.
    state->mutate([](SaleDocument& order) {
        order.customerId.clear();
        order.customerName.reset();
    });
    // The debt refusal is lifted so that the second refusal can only come from the assembly: part
    // of the bill is owed and there is no customer to owe it.
    host.loanError.reset();
    host.payment = PaymentOutcome{.input = {.bank = 5000}};
    run(state->pay());
    EXPECT_EQ(host.qrDialogs, 0);
    EXPECT_EQ(host.toasts.size(), 2);
    EXPECT_EQ(host.toasts.value(1), paymentRefusalText(PaymentRefusal::underpaidNeedsCustomer, TextLanguage::english))
        << "the refusal in the screen's language";
    EXPECT_TRUE(state->order());

    // Paid in full by transfer; the verdict fails afterwards, the toast says paid.
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::print};
    // The failure strikes after the invoice is stored. The order still leaves the table, the
    // receipt is printed and the error gets a toast of its own before "Paid".
    host.verdictThrows = true;
    run(state->pay());
    EXPECT_EQ(host.qrDialogs, 1);
    EXPECT_FALSE(state->order());
    EXPECT_TRUE(host.toasts.value(2).contains(QStringLiteral("verdict lost"))) << host.toasts.join(" | ").toStdString();
    EXPECT_TRUE(host.toasts.back().startsWith(QStringLiteral("Paid "))) << host.toasts.join(" | ").toStdString();
    EXPECT_EQ(host.receiptsPrinted, 1);
    EXPECT_FALSE(run(store->findOpenByTable("T1")));
    // Just one invoice is queued after three attempts, so the two refused ones left nothing
    // behind.
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
}

// The receipt has to wait for the server's answer, because it carries the code the server gave and
// the accepted flag. Printed any earlier, it would show the local code.
TEST_F(TableFlowsTest, APaidQrIsAutoPrintedWithTheAdoptedCodeAndClaimed) {
    openWithDish(*state, "T1", "a", 2);
    settings->autoPrintOnQrPaid = true;
    // A receipt printer has to be set up, or the automatic print would be skipped on this paper.
    settings->printerHost = QStringLiteral("127.0.0.1");
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
    // A paid intent id is how the host reports that the QR was paid; the same id has to reach the
    // claim at the end.
    host.qrPaidIntentId = QStringLiteral("intent-5");
    host.adoptedCode = QStringLiteral("BL.SERVER.5");
    run(state->pay());
    EXPECT_FALSE(state->order());
    ASSERT_EQ(host.printedReceipts.size(), 1u) << "a paid dynamic QR prints even without the print choice";
    EXPECT_EQ(host.printedReceipts[0].code, QStringLiteral("BL.SERVER.5"));
    EXPECT_TRUE(host.printedReceipts[0].acceptedByServer) << "the debt lines count the invoice once";
    ASSERT_EQ(host.claimed.size(), 1u);
    EXPECT_EQ(host.claimed[0].paidQrIntentId, QStringLiteral("intent-5"));
}

// The paid-QR rule prints on a receipt printer that is set up, or on sheet
// paper; on 58/80 mm paper without a printer it does nothing and says
// nothing. The dialog's "print" always tries.
TEST_F(TableFlowsTest, TheQrAutoPrintSkipsAReceiptPrinterThatIsNotSetUp) {
    struct Case {
        PaperSize paper;
        QString host;
        ReceiptChoice choice;
        int printed;
    };
    // Rows three and two differ only in the printer's host, which turns 0 prints into 1. Row four
    // shows that A4 needs no host, and row five that an explicit "print" goes ahead without one on
    // 80 mm paper.
    const std::vector<Case> cases = {
        {PaperSize::k58, QString(), ReceiptChoice::noPrint, 0},
        {PaperSize::k80, QString(), ReceiptChoice::noPrint, 0},
        {PaperSize::k80, QStringLiteral("127.0.0.1"), ReceiptChoice::noPrint, 1},
        {PaperSize::a4, QString(), ReceiptChoice::noPrint, 1},
        {PaperSize::k80, QString(), ReceiptChoice::print, 1},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Every row pays its order on its own table, T1 to T5, so no row meets an order left by
        // another.
        const QString tableId = QStringLiteral("T%1").arg(++n);
        SCOPED_TRACE(tableId.toStdString());
        tables.push_back(table(tableId));
        openWithDish(*state, tableId, QStringLiteral("dish-") + tableId, 2);
        settings->autoPrintOnQrPaid = true;
        settings->paperSize = c.paper;
        settings->printerHost = c.host;
        // Host and settings are shared by the rows, so the counter and the toasts start afresh and
        // each settings field used by the rule is set again.
        host.receiptsPrinted = 0;
        host.toasts.clear();
        host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = c.choice};
        host.qrPaidIntentId = QStringLiteral("intent-") + tableId;
        run(state->pay());
        EXPECT_FALSE(state->order());
        EXPECT_EQ(host.receiptsPrinted, c.printed);
        // Exactly one toast, the "Paid" one: a skipped print must not be reported as a printer
        // problem.
        EXPECT_EQ(host.toasts.size(), 1) << host.toasts.join(" | ").toStdString();
        EXPECT_TRUE(host.toasts.back().startsWith(QStringLiteral("Paid "))) << host.toasts.join(" | ").toStdString();
    }
}

// The customer's money has arrived even though the server refuses the invoice, so the intent is
// claimed all the same. The receipt is held back despite the "print" choice.
TEST_F(TableFlowsTest, ARejectedInvoiceAfterAPaidQrStillClaimsTheIntent) {
    openWithDish(*state, "T1", "a", 2);
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::print};
    host.qrPaidIntentId = QStringLiteral("intent-6");
    host.rejection = QStringLiteral("Refused");
    run(state->pay());
    EXPECT_EQ(host.receiptsPrinted, 0);
    ASSERT_EQ(host.claimed.size(), 1u);
    EXPECT_EQ(host.claimed[0].paidQrIntentId, QStringLiteral("intent-6"));
    EXPECT_EQ(host.rejectedShown, QStringList{QStringLiteral("Refused")});
}

// The transfer has arrived but the invoice could not be written. The paid intent has to stay on
// the open order, so that the next attempt uses that money instead of asking for it again.
TEST_F(TableFlowsTest, ASaveFailingAfterAPaidQrKeepsTheIntentAndPayAgainAsksForNoSecondTransfer) {
    openWithDish(*state, "T1", "a", 2);
    host.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
    host.qrPaidIntentId = QStringLiteral("intent-7");
    // Makes the final write fail, which comes after the QR dialog; that is why one dialog is
    // counted although nothing was stored.
    gated->finalizeFails = true;
    run(state->pay());
    EXPECT_EQ(host.qrDialogs, 1);
    ASSERT_TRUE(state->order()) << "nothing was stored: the table keeps its order";
    EXPECT_EQ(state->order()->paidQrIntentId, QStringLiteral("intent-7"));
    ASSERT_EQ(host.toasts.size(), 1);
    EXPECT_TRUE(host.toasts[0].startsWith(
        QStringLiteral("The invoice was not saved — the cart is unchanged, please try again: ")));
    EXPECT_TRUE(host.toasts[0].contains(QStringLiteral("disk I/O error"))) << host.toasts[0].toStdString();
    // A claim belongs to a stored invoice. With nothing stored there is neither a claim nor a
    // queued invoice.
    EXPECT_TRUE(host.claimed.empty());
    EXPECT_EQ(queued(SyncType::kInvoice), 0);

    // Pay again, after the order was reread from the store: the paid intent
    // goes with it, no second one is made, and it is claimed once.
    gated->finalizeFails = false;
    // A different id for any new QR: if the second attempt asked for another transfer, the claim
    // below would show intent-8 instead of intent-7.
    host.qrPaidIntentId = QStringLiteral("intent-8");
    run(state->pay());
    EXPECT_FALSE(state->order());
    ASSERT_EQ(host.claimed.size(), 1u);
    EXPECT_EQ(host.claimed[0].paidQrIntentId, QStringLiteral("intent-7"));
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
    EXPECT_TRUE(host.toasts.back().startsWith(QStringLiteral("Paid "))) << host.toasts.join(" | ").toStdString();
}

// The serving terminal stored the payment, but no answer came back even after
// sending it again: the payment is not said to be unsaved.
TEST_F(TableFlowsTest, APaymentLeftUnansweredIsNotSaidToBeUnsaved) {
    openWithDish(*state, "T1", "a", 2);
    host.payment = cash(20000);
    // The write goes through and only its answer is lost, as the one queued invoice shows. The
    // screen cannot know this, so it must claim neither success nor failure and has to send the
    // cashier to check the table.
    gated->finalizeUnanswered = true;
    run(state->pay());
    ASSERT_EQ(host.toasts.size(), 1);
    EXPECT_EQ(host.toasts[0], QStringLiteral("The serving terminal did not answer — the payment may have been saved. "
                                             "Check this table before taking the payment again."));
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
}

// The first screen still shows an order that was paid elsewhere. Paying has to look at the stored
// order before it opens the payment dialog, so the cashier never takes money for it; the stale
// order is then cleared from the screen.
TEST_F(TableFlowsTest, PayingAfterAnotherTerminalPaidStopsWithItsMessage) {
    openWithDish(*state, "T1", "a");
    run(otherState->selectTable(table("T1"), "Hall"));
    otherHost.payment = cash(10000);
    run(otherState->pay());
    EXPECT_FALSE(otherState->order());
    host.payment = cash(10000);
    run(state->pay());
    EXPECT_EQ(host.paymentDialogs, 0);
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("This table has already been paid on another terminal."));
    EXPECT_FALSE(state->order());
}

TEST_F(TableFlowsTest, ACustomerPickedAtTheGateIsPricedAsInTheCart) {
    openWithDish(*state, "T1", "a");
    host.gatePicksCustomer = true;
    host.customerToPick = PickedCustomer{.customerId = "WALKIN", .customerName = QStringLiteral("Guest")};
    host.payment = cash(10000);
    // Kept before paying, because the screen has no order left to take the id from afterwards.
    const QString orderId = state->order()->id;
    run(state->pay());
    // Picking the customer at the gate has to reprice the order once, just as picking one in the
    // cart does.
    EXPECT_EQ(reprices, 1);
    EXPECT_FALSE(state->order());
    const auto paid = stored(orderId);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->customerId, QStringLiteral("WALKIN"));
    EXPECT_TRUE(paid->isDefaultCustomer) << "the store's walk-in id marks the default customer";
}

// The gate reports the same customer twice, the second time after the order was saved with it. The
// repeat must not look like another terminal's change, which would reload the order and stop the
// payment.
TEST_F(TableFlowsTest, AGateThatTellsThePickAgainAfterItsSaveStillPays) {
    openWithDish(*state, "T1", "a");
    host.gatePicksCustomer = true;
    host.gateTellsThePickAgainLater = true;
    host.customerToPick = PickedCustomer{.customerId = "C7", .customerName = QStringLiteral("Chị Bảy")};
    host.payment = cash(10000);
    const QString orderId = state->order()->id;
    run(state->pay());
    EXPECT_TRUE(host.toasts.filter(QStringLiteral("Another terminal")).isEmpty()) << host.toasts.join(u'|').toStdString();
    EXPECT_EQ(host.paymentDialogs, 1) << "the payment goes on after the gate";
    EXPECT_FALSE(state->order());
    const auto paid = stored(orderId);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->customerId, QStringLiteral("C7"));
}

// The printed mark is saved like any other change to the order, whether or not the print worked.
TEST_F(TableFlowsTest, ProvisionalBillStampGoesThroughTheChain) {
    openWithDish(*state, "T1", "a");
    host.provisionalPrints = false;
    run(state->printProvisional(*state->order()));
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Printer offline"));
    EXPECT_TRUE(state->order()->provisionalPrintedAt) << "a failed print still marks the order";
    const auto stored = run(store->findOpenByTable("T1"));
    EXPECT_TRUE(stored->provisionalPrintedAt);
    // Screen and store must agree on the version. If the mark were written past the screen's own
    // saves, its next save would be refused as stale.
    EXPECT_EQ(stored->version, state->order()->version);
}

// Closing the print dialog differs from a printer failure only in what the cashier sees: no toast
// at all, but the same mark on the order.
TEST_F(TableFlowsTest, AProvisionalBillWhosePrintDialogIsClosedStillMarksTheOrderAndSaysNothing) {
    openWithDish(*state, "T1", "a");
    host.provisionalCancelled = true;
    run(state->printProvisional(*state->order()));
    EXPECT_EQ(host.provisionalPrinted, 1);
    EXPECT_TRUE(host.toasts.isEmpty()) << host.toasts.join(u'|').toStdString();
    EXPECT_TRUE(state->order()->provisionalPrintedAt) << "marked whatever came of the print";
    const auto stored = run(store->findOpenByTable("T1"));
    EXPECT_TRUE(stored->provisionalPrintedAt);
    EXPECT_EQ(stored->version, state->order()->version);
}

// Takes one order through every stage of cancelling: refused without rules, wrong password, right
// password but not confirmed, failed removal, and finally removed. The kitchen may hear of the
// cancellation only once, at the successful end.
TEST_F(TableFlowsTest, CancellingPassesTheGateAndPrintsFromACopy) {
    auto kitchen = printerAt(6);
    params->printKitchen = true;
    routes = {route("K", "a", printerAddress(6))};
    viewer.userType = QStringLiteral("3");  // staff
    rules = StoreDeleteRules::unknown();
    openWithDish(*state, "T1", "a", 2);
    run(state->cancelOrder());
    EXPECT_TRUE(state->order()) << "no rules kept: staff are refused";
    EXPECT_EQ(host.counterKeys.value(0), QStringLiteral("counter.void_draft"));

    rules = StoreDeleteRules{};
    rules.sellDeletePayingInvoiceRequirePassword = true;
    rules.payingInvoicePassword = PasswordDigest::of(QStringLiteral("1234"));
    // The dish has to reach the kitchen first, as there would otherwise be nothing to cancel
    // there. This is the first of the two jobs counted at the end.
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen->waitForJobs(1));
    viewer.userType.clear();  // a manager prints the bill
    run(state->printProvisional(*state->order()));
    viewer.userType = QStringLiteral("3");
    host.toasts.clear();

    // Wrong password, then the right one; the unlock holds for the visit.
    host.typedPasswords = {"0000"};
    run(state->cancelOrder());
    EXPECT_TRUE(state->order());
    host.typedPasswords = {"1234"};
    // The password is accepted but the cashier declines the confirmation, so the order stays while
    // its unlock is remembered.
    host.confirmAnswer = false;
    run(state->cancelOrder());
    EXPECT_EQ(host.unlockDialogs, 2);
    EXPECT_EQ(state->unlockedOrderId(), state->order()->id);

    // The removal fails: the cashier is told, and the order on the screen
    // keeps its lines.
    host.confirmAnswer = true;
    gated->down = true;
    host.toasts.clear();
    // Collects the task's outcome instead of letting an exception through, to show that the
    // failure ends as a toast and does not escape cancelOrder().
    auto failed = awaitTask(finished(state->cancelOrder()));
    EXPECT_FALSE(failed.error);
    EXPECT_EQ(host.toasts.value(1).toStdString(),
              "The order was not cancelled — please try again: Cannot reach LAN server 10.0.0.9. Make sure it is on "
              "and on the same network, or check the sync configuration.");
    // Still the two dialogs from before: the remembered unlock spares the cashier the password on
    // this attempt and the next.
    EXPECT_EQ(host.unlockDialogs, 2);
    ASSERT_TRUE(state->order());
    EXPECT_EQ(state->order()->details.size(), 1u);
    // The lines and the cancellation list are untouched because the cancellation was prepared on a
    // copy. Had it changed the shown order, the retry would start from an order already emptied.
    EXPECT_TRUE(state->order()->kitchenCancelled.empty());

    gated->down = false;
    run(state->cancelOrder());
    EXPECT_FALSE(state->order());
    EXPECT_FALSE(run(store->findOpenByTable("T1")));
    EXPECT_TRUE(kitchen->waitForJobs(2)) << "the cancellation reached the kitchen";
    // Leaves time for a late duplicate, for instance one from the failed attempt, before the jobs
    // are counted for good.
    processEventsWaiting(300);
    EXPECT_EQ(kitchen->jobs().size(), 2) << "the cancellation was printed again";
}

// Tells the two passwords apart: the first, once accepted, unlocks the order until the table is
// left, while the order password is asked on every call.
TEST_F(TableFlowsTest, GateVerdictsAndUnlocksPerVisit) {
    rules.payingInvoicePassword = PasswordDigest::of(QStringLiteral("1234"));
    rules.orderPassword = PasswordDigest::of(QStringLiteral("9999"));
    openWithDish(*state, "T1", "a");
    const QString id = state->order()->id;
    using A = TableOrderEditAccess;

    EXPECT_TRUE(run(state->passTableOrderGate(A::allowed, id, "no")));
    EXPECT_FALSE(run(state->passTableOrderGate(A::denied, id, "no")));
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("no"));
    EXPECT_EQ(host.unlockDialogs, 0);

    // Each dialog takes the next entry. The empty one fails, "1234" passes, and the third call
    // opens no dialog, so the count stops at 2.
    host.typedPasswords = {"", "1234"};
    EXPECT_FALSE(run(state->passTableOrderGate(A::needsPassword, id, "no"))) << "an empty password never passes";
    EXPECT_TRUE(run(state->passTableOrderGate(A::needsPassword, id, "no")));
    EXPECT_TRUE(run(state->passTableOrderGate(A::needsPassword, id, "no"))) << "remembered for the visit";
    EXPECT_EQ(host.unlockDialogs, 2);

    // Two entries for two calls: both are used up, taking the count from 2 to 4.
    host.typedPasswords = {"9999", "9999"};
    EXPECT_TRUE(run(state->passTableOrderGate(A::needsOrderPassword, id, "no")));
    EXPECT_TRUE(run(state->passTableOrderGate(A::needsOrderPassword, id, "no")));
    EXPECT_EQ(host.unlockDialogs, 4) << "the order password is asked every time";

    // Leaving the table and coming back ends the visit, which drops the unlock even though the
    // order is the same.
    run(state->selectTable(table("T2"), "Hall"));
    run(state->selectTable(table("T1"), "Hall"));
    EXPECT_FALSE(state->unlockedOrderId());
    // No typed password is left, so the dialog opens a fifth time and ends without an accepted
    // answer.
    EXPECT_FALSE(run(state->passTableOrderGate(A::needsPassword, id, "no"))) << "a new visit asks again";
    EXPECT_EQ(host.unlockDialogs, 5);
}

TEST_F(TableFlowsTest, MoveMergeAndSplitTables) {
    openWithDish(*otherState, "T2", "b");
    openWithDish(*state, "T1", "a", 3);

    host.tableToPick = table("T2");
    run(state->moveTable());
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Table Table T2 already has another order"));
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T1")) << "the screen keeps its order";
    ASSERT_TRUE(host.lastTableRequest);
    // T2 is not among the tables offered, yet the host picks it. The refusal above therefore shows
    // that the move checks its target and does not rely on the offer.
    for (const auto& offered : host.lastTableRequest->tables) EXPECT_NE(offered.tableId, QStringLiteral("T2"));

    host.tableToPick = table("T4", "A2");
    run(state->moveTable());
    EXPECT_EQ(state->table()->tableId, QStringLiteral("T4"));
    EXPECT_EQ(state->order()->areaName, QStringLiteral("Yard"));

    host.tableToPick = table("T2");
    run(state->mergeTable());
    EXPECT_EQ(host.toasts.back(), QStringLiteral("Table Table T2 joined into this one"));
    ASSERT_EQ(state->order()->details.size(), 2u);
    // The joined table's lines come before the table's own, so "b" from T2 stands ahead of "a".
    EXPECT_EQ(state->order()->details.front().id, QStringLiteral("b"));

    // Picks one of the three "a", so T3 receives a quantity of 1 and the rest stays on T4.
    host.splitPicks = std::vector<LinePick>{{"a", 1}};
    host.tableToPick = table("T3");
    run(state->splitTable());
    EXPECT_EQ(host.toasts.back(), QStringLiteral("Split to table Table T3"));
    EXPECT_EQ(run(store->findOpenByTable("T3"))->details.front().quantity, Decimal(1));
    // The screen has to take over the version the split wrote, or its next save would be refused
    // as stale.
    EXPECT_EQ(state->order()->version, run(store->findOpenByTable("T4"))->version);
}

// A move, join or split that the store could not write says so, and the
// tables stay as they were.
TEST_F(TableFlowsTest, EveryFailedTableWriteIsShownAndChangesNothing) {
    enum class Op { move, join, split };
    enum class Fault { unreachable, earlierServer, localError };
    const QString unreachable = QStringLiteral(
        "Cannot reach LAN server 10.0.0.9. Make sure it is on and on the same network, or check the sync "
        "configuration.");
    const QString earlier = QStringLiteral(
        "The serving terminal runs an older version and cannot do this — update the serving terminal, then try "
        "again. Nothing was changed.");
    const QString local = QStringLiteral("The tables were not changed — please try again: std::runtime_error: disk I/O error");
    struct Case {
        Op op;
        Fault fault;
        QString text;
    };
    const std::vector<Case> cases = {
        {Op::move, Fault::unreachable, unreachable},   {Op::join, Fault::unreachable, unreachable},
        {Op::split, Fault::unreachable, unreachable},  {Op::join, Fault::earlierServer, earlier},
        {Op::split, Fault::earlierServer, earlier},    {Op::join, Fault::localError, local},
        {Op::split, Fault::localError, local},
    };
    openWithDish(*otherState, "T2", "b");
    openWithDish(*state, "T1", "a", 3);
    // The versions before any fault. Comparing against them later catches every write, even one
    // that leaves the lines looking the same.
    const auto storedT1 = run(store->findOpenByTable("T1"));
    const auto storedT2 = run(store->findOpenByTable("T2"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / op " + std::to_string(int(c.op)));
        host.toasts.clear();
        host.splitPicks = std::vector<LinePick>{{"a", 1}};
        // A join needs a table with an order, T2, while a move or a split needs a free one, T3.
        host.tableToPick = table(c.op == Op::join ? "T2" : "T3");
        // Exactly one of the three faults is on in each row, so the toast can be traced to it.
        gated->down = c.fault == Fault::unreachable;
        gated->oneStepWritesUnknown = c.fault == Fault::earlierServer;
        gated->tableWritesFail = c.fault == Fault::localError;
        // The reads of a move go to the store: an unreachable one fails there.
        switch (c.op) {
            case Op::move:
                run(state->moveTable());
                break;
            case Op::join:
                run(state->mergeTable());
                break;
            case Op::split:
                run(state->splitTable());
                break;
        }
        // All faults are lifted before the checks, which read the store, and before the next row,
        // which starts from the same unchanged tables.
        gated->down = false;
        gated->oneStepWritesUnknown = false;
        gated->tableWritesFail = false;
        // Comparing the joined toasts with one text also proves that no second message was shown.
        EXPECT_EQ(host.toasts.join(" | ").toStdString(), c.text.toStdString());
        ASSERT_TRUE(state->order());
        EXPECT_EQ(state->table()->tableId, QStringLiteral("T1"));
        EXPECT_EQ(state->order()->details.size(), 1u);
        EXPECT_EQ(run(store->findOpenByTable("T1"))->version, storedT1->version);
        EXPECT_EQ(run(store->findOpenByTable("T2"))->version, storedT2->version);
        EXPECT_FALSE(run(store->findOpenByTable("T3")));
    }
}

// Paying part of the bill on a serving terminal of an earlier version: it
// says to update it, and nothing is paid.
TEST_F(TableFlowsTest, APartPaymentOnAServingTerminalOfAnEarlierVersionSaysToUpdateIt) {
    openWithDish(*state, "T1", "a", 3);
    gated->oneStepWritesUnknown = true;
    host.splitMethod = SplitMethod::byItem;
    host.splitPicks = std::vector<LinePick>{{"a", 1}};
    // Far more than one dish costs, so the payment cannot be refused as too small before the store
    // is asked to write.
    host.payment = cash(1000000);
    run(state->splitBill());
    EXPECT_EQ(host.toasts.back(),
              QStringLiteral("The serving terminal runs an older version and cannot do this — update the serving "
                             "terminal, then try again. Nothing was changed."))
        << host.toasts.join(" | ").toStdString();
    ASSERT_TRUE(state->order());
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.front().quantity, Decimal(3));
    EXPECT_EQ(queued(SyncType::kInvoice), 0);
}

// The other table changes between its reading and the join's write: the
// join is refused for that table, and this table keeps its own order.
TEST_F(TableFlowsTest, AJoinRefusedForTheOtherTableKeepsThisTablesOrder) {
    struct Case {
        const char* name;
        std::function<void(SaleDocument)> change;
    };
    const std::vector<Case> cases = {
        {"a dish added there",
         [this](SaleDocument theirs) {
             theirs.details.front().quantity += Decimal(1);
             run(store->saveOpen(theirs));
         }},
        {"paid there",
         [this](SaleDocument theirs) {
             // Pays the order in full, so that the store accepts it as finished.
             theirs.payAmount = theirs.amount;
             run(store->finalizePaid(theirs));
         }},
        {"cancelled there", [this](SaleDocument theirs) { run(store->remove(theirs.id, theirs.version)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round leaves open orders behind, on T1 and in the first case on T2 as well. They
        // are removed so that every round starts with one new order per table.
        for (const char* id : {"T1", "T2"}) {
            if (const auto left = run(store->findOpenByTable(id)); left && left->dispStatus == QStringLiteral("OPEN"))
                run(store->remove(left->id, left->version));
        }
        openWithDish(*otherState, "T2", "b");
        openWithDish(*state, "T1", "a", 3);
        // A copy, since the order on the screen may be replaced while the join is refused.
        const SaleDocument mine = *state->order();
        // Runs after the join has read both orders and before it writes. It refers to this round's
        // case, so it is taken off again right after the join.
        gated->beforeJoin = [&] { c.change(*run(store->findOpenByTable("T2"))); };
        host.toasts.clear();
        host.tableToPick = table("T2");
        run(state->mergeTable());
        gated->beforeJoin = nullptr;

        ASSERT_TRUE(state->order());
        EXPECT_EQ(state->table()->tableId, QStringLiteral("T1"));
        EXPECT_EQ(state->order()->id, mine.id);
        // The same version as before shows that this table's order was neither written nor
        // replaced.
        EXPECT_EQ(state->order()->version, mine.version);
        ASSERT_EQ(state->order()->details.size(), 1u);
        EXPECT_EQ(state->order()->details.front().id, QStringLiteral("a"));
        EXPECT_EQ(host.toasts.value(0),
                  QStringLiteral("Table Table T2 was just changed on another terminal — please try again."));
        const auto stored = run(store->findOpenByTable("T1"));
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->id, mine.id);
        EXPECT_EQ(stored->details.size(), 1u);
    }
}

// The counterpart of the test above: here this table's own order disappears in the middle of the
// join. The screen must drop it, and T2 must keep its dish, which would otherwise be lost with an
// order that no longer exists.
TEST_F(TableFlowsTest, AJoinIntoAnOrderRemovedElsewhereClearsThisTableAndLeavesTheOther) {
    openWithDish(*otherState, "T2", "b");
    openWithDish(*state, "T1", "a", 3);
    const SaleDocument mine = *state->order();
    gated->beforeJoin = [&] { run(store->remove(mine.id, mine.version)); };
    host.tableToPick = table("T2");
    run(state->mergeTable());
    gated->beforeJoin = nullptr;

    EXPECT_FALSE(state->order()) << "this table's order is gone";
    EXPECT_FALSE(run(store->findOpenByTable("T1")));
    const auto theirs = run(store->findOpenByTable("T2"));
    ASSERT_TRUE(theirs);
    EXPECT_EQ(theirs->details.size(), 1u);
}

TEST_F(TableFlowsTest, SplitByItemsRacingAnotherTerminalPaysNothingTwice) {
    openWithDish(*state, "T1", "a", 3);
    host.splitMethod = SplitMethod::byItem;
    host.splitPicks = std::vector<LinePick>{{"a", 1}};
    host.payment = cash(10000);

    // The other terminal changed the table before the split: it reloads first.
    run(otherState->selectTable(table("T1"), "Hall"));
    otherState->mutate([](SaleDocument& order) { order.numOfGuest = 6; });
    run(otherState->waitForSaves());
    // The screen's copy is one change behind. The split reloads it first and then pays one of
    // three dishes, leaving 2 and keeping the other terminal's guest count of 6.
    run(state->splitBill());
    EXPECT_TRUE(host.toasts.contains(
        QStringLiteral("Another terminal just updated this table's order — reloaded the latest version.")));
    EXPECT_TRUE(host.toasts.back().startsWith(QStringLiteral("Paid the share "))) << host.toasts.back().toStdString();
    EXPECT_EQ(state->order()->details.front().quantity, Decimal(2));
    EXPECT_EQ(state->order()->numOfGuest, 6);
    EXPECT_EQ(queued(SyncType::kInvoice), 1);

    // A change lands after the picks were made: the rest is refused first,
    // so nothing is paid and the table keeps its lines.
    const SaleDocument seen = *state->order();
    auto fresh = run(store->findOpenByTable("T1"));
    fresh->numOfGuest = 7;
    run(store->saveOpen(*fresh));
    const std::vector<LinePick> picks = {{"a", 1}};
    SaleDocument child = hereController->extractChild(seen, picks);
    // Marks the share as fully paid, so the only reason left to refuse it is the outdated order.
    child.payAmount = child.amount;
    // Calls the controller directly, because the screen's own split would reload the order first
    // and never reach the conflict.
    auto raced = awaitTask(hereController->commitPartialPaid(seen, picks, child));
    EXPECT_EQ(conflictKind(raced.error), OrderConflictKind::stale);
    // Still the one invoice from the first split: a refused share must not leave a payment behind.
    EXPECT_EQ(queued(SyncType::kInvoice), 1);
    EXPECT_EQ(run(store->findOpenByTable("T1"))->details.front().quantity, Decimal(2));
}

}  // namespace
}  // namespace vyk::test
