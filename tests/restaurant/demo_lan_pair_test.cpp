// Two terminals of Quán Phở Sài Gòn on the demo store, each with its own
// database, sharing table orders over loopback: A serves, B is its client
// found by "Find server". The screen states run on their containers without
// widgets.
#include "application/restaurant/lan_probe.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "data/repositories/local_product_repository.h"
#include "demo_lan_terminal.h"
#include "lan/lan_table_order_store.h"
#include "lan/local_table_order_store.h"
#include "scripted_host.h"
#include "domain/json.h"
#include "support/fake_web_service.h"

namespace vyk::test {
namespace {

class DemoLanPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ports.server, 0);
        ASSERT_NE(ports.beacon, 0);
        ASSERT_TRUE(serving.openTheRestaurantAs(QStringLiteral("owner")));
        ASSERT_TRUE(client.openTheRestaurantAs(QStringLiteral("quanly")));
        serving.setLan(LanMode::server);
        auto server = serving.container->read(lanServerProvider);
        ASSERT_TRUE(server);
        ASSERT_TRUE(waitUntil([&] { return server->isRunning(); }));
        // B finds A as "Find server" does, for its signed-in account and store.
        const auto& session = *client.session();
        const auto found = awaitTask(
            client.container->read(lanProbeProvider)->findServer(session.accountId, session.locationId));
        ASSERT_TRUE(found.finished && found.value && *found.value);
        client.setLan(LanMode::client, **found.value);
    }

    std::vector<QString> dishNames(const std::optional<SaleDocument>& order) {
        std::vector<QString> names;
        if (order)
            for (const SaleLine& line : order->details) names.push_back(line.productName);
        return names;
    }

    FakeWebService service;
    DemoStore store{service, DemoStore::builtInSeed()};
    DemoLanPorts ports = DemoLanPorts::free();
    DemoLanTerminal serving{store, ports};
    DemoLanTerminal client{store, ports};
    ScriptedHost servingHost;
    ScriptedHost clientHost;
};

TEST_F(DemoLanPairTest, AnOrderSavedOnTheServerShowsOnTheClientAndTheClientsAdditionReachesTheServer) {
    ASSERT_TRUE(std::dynamic_pointer_cast<LocalTableOrderStore>(serving.container->read(tableOrderStoreProvider)));
    ASSERT_TRUE(std::dynamic_pointer_cast<LanTableOrderStore>(client.container->read(tableOrderStoreProvider)));
    const auto table3 = serving.table(QStringLiteral("Bàn 3"));
    ASSERT_TRUE(table3);
    const auto pho = serving.dishLine(QStringLiteral("Phở bò tái"), 2);
    const auto coffee = serving.dishLine(QStringLiteral("Cà phê sữa đá"), 1);
    const auto tea = client.dishLine(QStringLiteral("Trà đá"), 1);
    ASSERT_TRUE(pho && coffee && tea);

    // The pulled phở carries the store's note tags.
    LocalProductRepository products(*serving.database);
    EXPECT_TRUE(products.noteTags(pho->productId).contains(QStringLiteral("Không hành")));

    // On A: Bàn 3 for four, two Phở bò tái and a Cà phê sữa đá.
    auto onA = RestaurantScreenState::fromContainer(*serving.container, servingHost);
    awaitTask(onA->selectTable(table3->first, table3->second, NewTicketResult{.numOfGuest = 4}));
    onA->mutate([&](SaleDocument& order) { order.details = {*pho, *coffee}; });
    ASSERT_TRUE(awaitTask(onA->waitForSaves()).finished);
    ASSERT_TRUE(onA->order());
    const std::int64_t savedOnA = onA->order()->version;
    EXPECT_GE(savedOnA, 1) << servingHost.toasts.join(" | ").toStdString();

    // B sees Bàn 3 busy by its polls, opens it and finds A's order.
    const QString table3Id = table3->first.tableId;
    ASSERT_TRUE(waitUntil([&] {
        const auto& occupied = client.container->read(occupiedTablesProvider);
        return occupied.value && occupied.value->contains(table3Id);
    }));
    auto onB = RestaurantScreenState::fromContainer(*client.container, clientHost);
    awaitTask(onB->selectTable(table3->first, table3->second));
    ASSERT_TRUE(onB->order());
    EXPECT_EQ(onB->order()->id, onA->order()->id);
    EXPECT_EQ(dishNames(onB->order()), (std::vector<QString>{QStringLiteral("Phở bò tái"), QStringLiteral("Cà phê sữa đá")}));
    EXPECT_EQ(onB->order()->numOfGuest, 4);
    EXPECT_EQ(onB->order()->version, savedOnA);

    // B adds a Trà đá; A's store holds it and A's screen adopts it.
    onB->mutate([&](SaleDocument& order) { order.details.push_back(*tea); });
    ASSERT_TRUE(awaitTask(onB->waitForSaves()).finished);
    EXPECT_EQ(onB->order()->version, savedOnA + 1) << clientHost.toasts.join(" | ").toStdString();
    const auto onServer = awaitTask(serving.container->read(tableOrderStoreProvider)->findOpenByTable(table3Id));
    ASSERT_TRUE(onServer.value && *onServer.value);
    EXPECT_EQ(dishNames(*onServer.value).size(), 3u);
    awaitTask(onA->refreshOrderFromStore());
    EXPECT_EQ(dishNames(onA->order()).back(), QStringLiteral("Trà đá"));
    EXPECT_EQ(onA->order()->version, savedOnA + 1);

    // Both wrote to A's database only: B keeps no open order of its own.
    EXPECT_TRUE(client.database->rawSelect(QStringLiteral("SELECT order_id FROM orders WHERE disp_status = 'OPEN'"))
                    .empty());
}

}  // namespace
}  // namespace vyk::test
