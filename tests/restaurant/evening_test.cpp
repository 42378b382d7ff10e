// A whole evening on two terminals sharing one database, without widgets.

#include "screen_fixture.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

class EveningTest : public ScreenFixture {};

TEST_F(EveningTest, TablesOpenedPrintedAdoptedSplitAndPaid) {
    TcpCaptureServer kitchen(QHostAddress(QStringLiteral("127.0.31.20")), quint16(KitchenPrintService::kRoutedPort));
    ASSERT_TRUE(kitchen.isListening());
    params->printKitchen = true;
    routes = {ProductPrinter{.printerId = "K",
                             .printerName = "Kitchen",
                             .ipAddress = QStringLiteral("127.0.31.20"),
                             .productId = "P-pho"},
              ProductPrinter{.printerId = "K",
                             .printerName = "Kitchen",
                             .ipAddress = QStringLiteral("127.0.31.20"),
                             .productId = "P-rice"}};

    // 19:00 two parties sit down at T1 and T2.
    run(state->selectTable(table("T1"), "Hall", NewTicketResult{.numOfGuest = 4}));
    state->mutate([&](SaleDocument& order) {
        order.details = {dish("pho", 4, 50000), dish("rice", 2, 30000)};
        calculator->calculateAmounts(order);
    });
    openWithDish(*otherState, "T2", "pho", 2, 50000);

    // The dishes go to the kitchen.
    run(state->sendToKitchen());
    ASSERT_TRUE(kitchen.waitForJobs(1));
    EXPECT_FALSE(state->pendingKitchen());
    run(otherState->sendToKitchen());
    ASSERT_TRUE(kitchen.waitForJobs(2)) << otherHost.toasts.join(" | ").toStdString();

    // The second terminal adds a dish to T1; this one adopts it quietly.
    run(otherState->selectTable(table("T1"), "Hall"));
    otherState->mutate([&](SaleDocument& order) {
        order.details.insert(order.details.begin(), dish("tea", 4, 5000));
        calculator->calculateAmounts(order);
    });
    run(otherState->waitForSaves());
    run(state->refreshQuietly());
    ASSERT_EQ(state->order()->details.size(), 3u);
    EXPECT_TRUE(host.toasts.filter("Another terminal").isEmpty());

    // Two guests pay their pho separately.
    host.splitMethod = SplitMethod::byItem;
    host.splitPicks = std::vector<LinePick>{{"pho", 2}};
    host.payment = PaymentOutcome{.input = {.cash = 100000}};
    run(state->splitBill());
    EXPECT_TRUE(host.toasts.back().startsWith("Paid the share ")) << host.toasts.back().toStdString();
    EXPECT_EQ(state->order()->amount, Decimal(180000));

    // The rest of T1 and all of T2 are paid.
    host.payment = PaymentOutcome{.input = {.cash = 180000}};
    run(state->pay());
    EXPECT_FALSE(state->order());
    run(state->selectTable(table("T2"), "Hall"));
    host.payment = PaymentOutcome{.input = {.cash = 100000}};
    run(state->pay());
    EXPECT_FALSE(state->order());

    EXPECT_TRUE(occupiedNow().empty());
    EXPECT_EQ(queued(SyncType::kInvoice), 3);
    Decimal takings;
    for (const auto& row : rows()) {
        if (row.syncType != SyncType::kInvoice) continue;
        takings = takings + stored(row.entityId)->amount;
    }
    EXPECT_EQ(takings, Decimal(380000));
}

}  // namespace
}  // namespace vyk::test
