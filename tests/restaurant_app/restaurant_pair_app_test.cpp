// The restaurant screen's whole road on two applications sharing Bàn 3 over
// loopback, by keys and mouse: A takes the order and sends it to the kitchen,
// B adopts A's addition, splits the bill by items and pays both parts.
#include "application/providers/sale_providers.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "domain/sale/order_calculator.h"
#include "restaurant/scripted_host.h"
#include "restaurant_pair_fixture.h"

namespace vyk::test {
namespace {

class RestaurantPairAppTest : public RestaurantPairFixture {};

TEST_F(RestaurantPairAppTest, BothTerminalsOpenTheRestaurantAndPairOverLoopback) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
    pairTheTerminals();
    EXPECT_EQ(a.path(), QStringLiteral("/restaurant"));
    EXPECT_EQ(b.path(), QStringLiteral("/restaurant"));
}

/// The same road on the two applications' screen states, their dialogs
/// answered by scripted hosts: kitchen tickets, the shared order, the split
/// and both invoices on the demo store.
TEST_F(RestaurantPairAppTest, TheTableRoadOnTheScreenStatesOfBothApplications) {
    ASSERT_NE(openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0)), nullptr);
    ASSERT_NE(openTheRestaurantAs(b, QStringLiteral("quanly"), QPoint(1280, 0)), nullptr);
    pairTheTerminals();
    const auto table3 = demoTable(*a.database, QStringLiteral("Bàn 3"));
    ASSERT_TRUE(table3);
    const QString table3Id = table3->first.tableId;
    const auto pho = demoDishLine(*a.database, QStringLiteral("Phở bò tái"), 2);
    const auto coffee = demoDishLine(*a.database, QStringLiteral("Cà phê sữa đá"), 1);
    const auto tea = demoDishLine(*a.database, QStringLiteral("Trà đá"), 1);
    ASSERT_TRUE(pho && coffee && tea);
    const auto calculatorA = a.container().read(orderCalculatorProvider);

    ScriptedHost hostA;
    ScriptedHost hostB;
    auto onA = RestaurantScreenState::fromContainer(a.container(), hostA);
    auto onB = RestaurantScreenState::fromContainer(b.container(), hostB);

    // A: Bàn 3 for four, two Phở bò tái and a Cà phê sữa đá, sent to the kitchen.
    ASSERT_TRUE(awaitTask(onA->selectTable(table3->first, table3->second, NewTicketResult{.numOfGuest = 4})).finished);
    onA->mutate([&](SaleDocument& order) {
        order.details = {*pho, *coffee};
        calculatorA->calculateAmounts(order);
    });
    ASSERT_TRUE(awaitTask(onA->waitForSaves()).finished);
    ASSERT_TRUE(onA->order());
    const SaleDocument beforeKitchen = *onA->order();
    const auto tickets = ticketsOf(a, beforeKitchen);
    ASSERT_EQ(tickets.size(), 2u) << "the phở to the hot kitchen, the coffee to the bar";
    const QString minute = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm"));
    ASSERT_TRUE(awaitTask(onA->sendToKitchen(), std::chrono::seconds(20)).finished);
    ASSERT_TRUE(hotKitchen.waitForJobs(1)) << hostA.toasts.join(" | ").toStdString();
    ASSERT_TRUE(bar.waitForJobs(1)) << hostA.toasts.join(" | ").toStdString();
    for (const KitchenTicket& ticket : tickets) {
        const TcpCaptureServer& printer = ticket.ipAddress == QStringLiteral("127.0.0.21") ? hotKitchen : bar;
        const auto same = jobShowsTicket(printer.jobs().first(), beforeKitchen, ticket, minute);
        if (same) EXPECT_TRUE(*same) << ticket.printerName.toStdString();
        saveReceiptPng(decodeEscPos(printer.jobs().first()).raster,
                       QStringLiteral("restaurant/kitchen-") + *ticket.ipAddress);
    }
    EXPECT_EQ(tickets[0].changes.front().line.productName, QStringLiteral("Phở bò tái"));
    EXPECT_EQ(tickets[0].changes.front().delta, Decimal(2));
    EXPECT_EQ(tickets[1].changes.front().line.productName, QStringLiteral("Cà phê sữa đá"));
    EXPECT_FALSE(onA->pendingKitchen()) << "everything sent is marked printed";

    // B sees Bàn 3 busy and opens it; A adds a Trà đá, which B adopts.
    ASSERT_TRUE(waitUntil([&] {
        const auto& occupied = b.container().read(occupiedTablesProvider);
        return occupied.value && occupied.value->contains(table3Id);
    }));
    ASSERT_TRUE(awaitTask(onB->selectTable(table3->first, table3->second)).finished);
    ASSERT_TRUE(onB->order());
    EXPECT_EQ(onB->order()->details.size(), 2u);
    onA->mutate([&](SaleDocument& order) {
        order.details.push_back(*tea);
        calculatorA->calculateAmounts(order);
    });
    ASSERT_TRUE(awaitTask(onA->waitForSaves()).finished);
    ASSERT_TRUE(awaitTask(onB->refreshQuietly()).finished);
    ASSERT_EQ(onB->order()->details.size(), 3u);
    EXPECT_EQ(onB->order()->details.back().productName, QStringLiteral("Trà đá"));

    // B: split by items, one Phở paid in cash; then the rest.
    hostB.splitMethod = SplitMethod::byItem;
    hostB.splitPicks = std::vector<LinePick>{{pho->id, Decimal(1)}};
    hostB.payment = PaymentOutcome{.input = {.cash = Decimal(1000000)}};
    ASSERT_TRUE(awaitTask(onB->splitBill(), std::chrono::seconds(20)).finished);
    ASSERT_TRUE(onB->order()) << hostB.toasts.join(" | ").toStdString();
    EXPECT_EQ(onB->order()->details.front().quantity, Decimal(1)) << "one Phở left on the table";
    hostB.payment = PaymentOutcome{.input = {.cash = Decimal(1000000)}};
    ASSERT_TRUE(awaitTask(onB->pay(), std::chrono::seconds(20)).finished);
    EXPECT_FALSE(onB->order()) << hostB.toasts.join(" | ").toStdString();

    // Bàn 3 is free on both, and the demo store holds both invoices.
    EXPECT_TRUE(waitUntil([&] {
        const auto& onAside = a.container().read(occupiedTablesProvider);
        const auto& onBside = b.container().read(occupiedTablesProvider);
        return onAside.value && !onAside.value->contains(table3Id) && onBside.value &&
               !onBside.value->contains(table3Id);
    }));
    EXPECT_TRUE(waitUntil([&] { return invoicesOnStoreFor(table3Id) == 2; }, 15000))
        << "invoices on the store: " << store.invoices().size();
}

}  // namespace
}  // namespace vyk::test
