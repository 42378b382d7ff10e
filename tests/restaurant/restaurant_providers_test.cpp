/*
 * Checks how the restaurant providers react to settings and to the session, on real containers
 * built over the fixture's database and sync engine. A typical test makes a container, signs in,
 * runs the settings document to its end and then reads a provider, changing the session or the LAN
 * settings in between to see whether the value is kept, rebuilt or dropped. Changes made by
 * "another terminal" go through a store outside the container, so they can reach it by the shared
 * data alone.
 */
#include "application/providers/restaurant_providers.h"
#include "application/container/provider_container.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/sync_providers.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "core/restaurant/restaurant_controller.h"
#include "domain/repository/settings_repository.h"
#include "lan/lan_table_order_store.h"
#include "restaurant_fixture.h"
#include "scripted_host.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

class RestaurantProvidersTest : public RestaurantFixture {
protected:
    std::unique_ptr<ProviderContainer> makeContainer() {
        LanServer::Options options;
        // Port 0 lets the system pick a free port, so a run does not depend on a fixed one being
        // unused.
        options.port = 0;
        options.bindAddress = QHostAddress::LocalHost;
        options.beaconRoutes = {{QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress::LocalHost}};
        // An hour outlasts a test, so no repeated beacon falls due while it runs.
        options.beaconInterval = std::chrono::hours(1);
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            syncEngineProvider.overrideWithValue(engine),
            posTokenProvider.overrideWithValue(7),
            lanServerOptionsProvider.overrideWithValue(options),
        });
    }
    // Copies the fixture's session and changes the location alone. A second call with another
    // location therefore acts as a move to another store under the same identity.
    void signIn(ProviderContainer& container, const QString& location = QStringLiteral("L")) {
        Session signedIn = *session;
        signedIn.locationId = location;
        container.read(sessionProvider).set(signedIn);
    }
    void setLan(ProviderContainer& container, LanMode mode, const QString& host) {
        auto& settings = container.read(posSettingsProvider);
        // The change works on a copy of the settings and returns it, so fields other than the LAN
        // pair keep their values.
        run(settings.update([mode, host](PosSettings s) {
            s.lanMode = mode;
            s.lanServerHost = host;
            return s;
        }));
    }
};

TEST_F(RestaurantProvidersTest, TheStoreFollowsTheLanPairOnly) {
    auto container = makeContainer();
    signIn(*container);
    run(container->read(posSettingsProvider).document());
    auto first = container->read(tableOrderStoreProvider);
    EXPECT_TRUE(std::dynamic_pointer_cast<LocalTableOrderStore>(first));

    setLan(*container, LanMode::client, QString());
    EXPECT_TRUE(std::dynamic_pointer_cast<LocalTableOrderStore>(container->read(tableOrderStoreProvider)))
        << "a client without a host keeps the local store";
    auto local = container->read(tableOrderStoreProvider);
    run(container->read(posSettingsProvider).update([](PosSettings s) {
        // Negating the flag makes this a real change whatever its default is.
        s.autoPrintOnQrPaid = !s.autoPrintOnQrPaid;
        return s;
    }));
    // Compares shared pointers, so a rebuilt store of the same kind would fail here.
    EXPECT_EQ(container->read(tableOrderStoreProvider), local) << "other settings do not rebuild it";

    setLan(*container, LanMode::client, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(std::dynamic_pointer_cast<LanTableOrderStore>(container->read(tableOrderStoreProvider)));
}

TEST_F(RestaurantProvidersTest, LiveSetsHoldOnlyTheSessionsStore) {
    auto container = makeContainer();
    signIn(*container);
    run(container->read(posSettingsProvider).document());
    openOrder("O1", "T1", {dish("a", 1)});
    auto elsewhere = makeStore("X", "L2");
    // The foreign order sits on T9 at L2, while the session is at L: T9 must be missing from the
    // sets below.
    SaleDocument foreign = tableOrder("O2", "T9");
    foreign.locationId = "L2";
    run(elsewhere->saveOpen(foreign));

    const auto& occupied = container->read(occupiedTablesProvider);
    ASSERT_TRUE(occupied.value);
    EXPECT_EQ(*occupied.value, (std::set<QString>{"T1"}));
    const auto& summaries = container->read(openTableSummariesProvider);
    ASSERT_TRUE(summaries.value);
    EXPECT_EQ(summaries.value->size(), 1u);

    // The controller of the container reads the same store.
    auto restaurant = container->read(restaurantControllerProvider);
    // The probe's id "x" belongs to no stored order, so the hit for T1 comes from the table and
    // not from the id.
    EXPECT_TRUE(run(restaurant->current(tableOrder("x", "T1"))));
    EXPECT_FALSE(run(restaurant->current(tableOrder("x", "T9"))));
}

TEST_F(RestaurantProvidersTest, TheScreenStateRunsOnTheContainer) {
    auto container = makeContainer();
    signIn(*container);
    run(container->read(posSettingsProvider).document());
    // Declared before the screen, so it is destroyed after the screen that uses it.
    ScriptedHost host;
    auto screen = RestaurantScreenState::fromContainer(*container, host);
    run(screen->selectTable(table("T1"), "Hall"));
    screen->mutate([](SaleDocument& order) { order.details.push_back(dish("a", 1)); });
    run(screen->waitForSaves());
    const auto stored = run(store->findOpenByTable("T1"));
    ASSERT_TRUE(stored);

    // Paid on another terminal: the occupied set tells the screen.
    SaleDocument paying = *stored;
    // Paid through the fixture's store and not through the screen, which has to learn of it from
    // the container.
    run(store->finalizePaid(paying));
    // Ends as soon as the order is gone; after 50 rounds the expectation below reports the
    // failure.
    for (int i = 0; i < 50 && screen->order(); ++i) vyk::test::processEventsWaiting(10);
    EXPECT_FALSE(screen->order());
    EXPECT_EQ(host.toasts.value(0), QStringLiteral("Bàn này đã được thanh toán ở máy khác."));
}

TEST_F(RestaurantProvidersTest, TheOrderServerRunsWhileServingAndSignedIn) {
    auto container = makeContainer();
    run(container->read(posSettingsProvider).document());
    setLan(*container, LanMode::server, QString());
    EXPECT_FALSE(container->read(lanServerProvider)) << "nobody signed in";
    signIn(*container);
    // Held in a local across the sign-out, so the same server can still be asked whether it
    // stopped once the provider gives null.
    auto server = container->read(lanServerProvider);
    ASSERT_TRUE(server);
    for (int i = 0; i < 100 && !server->isRunning(); ++i) vyk::test::processEventsWaiting(20);
    EXPECT_TRUE(server->isRunning());
    container->read(sessionProvider).set(std::nullopt);
    EXPECT_FALSE(container->read(lanServerProvider));
    EXPECT_FALSE(server->isRunning()) << "stopped when signed out";
}

TEST_F(RestaurantProvidersTest, KitchenPrintersGroupActiveRoutesByName) {
    const std::vector<ProductPrinter> routes = {
        {"K", "Kitchen", QStringLiteral("10.0.0.2"), {}, "P1", "1"},
        {"K", "Kitchen 2", QStringLiteral("10.0.0.9"), {}, "P2", "1"},
        {"B", "Bar", QStringLiteral("10.0.0.3"), {}, "P3", "1"},
        {"Z", "Gone", {}, {}, "P4", "0"},
    };
    // The two K routes merge into one printer with the first route's name and address and a count
    // of 2. Z drops out because its last field is "0", and Bar comes first although it is listed
    // third.
    const auto printers = kitchenPrintersOf(routes);
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0], (KitchenPrinterInfo{"B", "Bar", QStringLiteral("10.0.0.3"), 1}));
    EXPECT_EQ(printers[1], (KitchenPrinterInfo{"K", "Kitchen", QStringLiteral("10.0.0.2"), 2}));
}

TEST_F(RestaurantProvidersTest, DisabledPrintersLiveAsAJsonArray) {
    auto container = makeContainer();
    auto settings = container->read(settingsRepositoryProvider);
    auto& disabled = container->read(disabledKitchenPrintersProvider);
    EXPECT_TRUE(disabled.state().empty());
    run(disabled.setEnabled("K1", false));
    EXPECT_EQ(settings->get(DisabledKitchenPrintersNotifier::kSettingKey), QStringLiteral("[\"K1\"]"));
    run(disabled.setEnabled("K1", true));
    EXPECT_EQ(settings->get(DisabledKitchenPrintersNotifier::kSettingKey), QStringLiteral("[]"));

    struct Case {
        QString stored;
        std::set<QString> expected;
        bool error;
    };
    // Numbers in the array are read as text, an empty value means nothing is disabled, and a JSON
    // object is an error that leaves the set empty.
    const std::vector<Case> cases = {{"[1,2]", {"1", "2"}, false}, {"", {}, false}, {"{\"a\":1}", {}, true}};
    for (const auto& c : cases) {
        settings->set(DisabledKitchenPrintersNotifier::kSettingKey, c.stored);
        // A new notifier for each case keeps an earlier error or set out of the result.
        DisabledKitchenPrintersNotifier notifier;
        notifier.load(settings);
        EXPECT_EQ(notifier.state(), c.expected) << c.stored.toStdString();
        EXPECT_EQ(notifier.hasError(), c.error) << c.stored.toStdString();
    }
}

TEST_F(RestaurantProvidersTest, SellerPicksAreForgottenWithTheSession) {
    auto container = makeContainer();
    signIn(*container);
    container->read(tableSellerPickedProvider).add("O1");
    EXPECT_TRUE(container->read(tableSellerPickedProvider).state().contains("O1"));
    // The user is the same and the location differs, which is enough to drop the picks.
    signIn(*container, "L9");
    EXPECT_TRUE(container->read(tableSellerPickedProvider).state().empty());
}

}  // namespace
}  // namespace vyk::test
