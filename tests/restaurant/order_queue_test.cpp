// Pay, Cancel and Send pressed while a ticket of the table prints wait for
// it and act on the order as stored with its marks; a cancellation whose
// removal was not stored is told and not printed twice.

#include <QScopeGuard>

#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_texts.h"
#include "screen_fixture.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/widgets/v1_button.h"

namespace vyk::test {
namespace {

class OrderQueueTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        params->printKitchen = true;
        // The held printer keeps the job open until it is released.
        TcpPrintTimeouts patient;
        patient.linger = std::chrono::seconds(30);
        KitchenPrintService::setRoutedTimeouts(patient);
    }
    void TearDown() override {
        KitchenPrintService::setPrintedListener(nullptr);
        KitchenPrintService::setRoutedTimeouts({});
        ScreenFixture::TearDown();
    }

    /// A kitchen printer at 127.0.36.`n` that the dishes of `lineIds` are routed to.
    std::unique_ptr<TcpCaptureServer> printerAt(int n, const QStringList& lineIds) {
        const QString address = QStringLiteral("127.0.36.%1").arg(n);
        routes.clear();
        for (const QString& line : lineIds) {
            routes.push_back(ProductPrinter{.printerId = QStringLiteral("K%1").arg(n),
                                            .printerName = QStringLiteral("Kitchen"),
                                            .ipAddress = address,
                                            .paperSize = QStringLiteral("K80"),
                                            .productId = QStringLiteral("P-") + line});
        }
        return std::make_unique<TcpCaptureServer>(QHostAddress(address), quint16(KitchenPrintService::kRoutedPort));
    }

    /// The screen made again, as the router makes it on a new visit: the
    /// one left goes, whatever it still runs.
    void visitAgain() {
        state.reset();
        state = std::make_unique<RestaurantScreenState>(dependencies(hereController), host);
    }

    std::optional<SaleLine> storedLine(const QString& tableId, const QString& lineId) {
        const auto stored = run(store->findOpenByTable(tableId));
        if (!stored) return std::nullopt;
        for (const SaleLine& line : stored->details)
            if (line.id == lineId) return line;
        return std::nullopt;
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
