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
