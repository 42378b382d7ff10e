// Two provider containers in one process, each with its own database: one
// serves table orders on loopback and beacons to 127.0.0.1, the other finds
// it by "Find server" and reads and writes through it. Real sockets, on
// 127.0.0.1 only, on ports reserved for each test.

#include <QTcpServer>

#include "application/container/provider_container.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/sync_providers.h"
#include "application/restaurant/lan_probe.h"
#include "lan/lan_table_order_store.h"
#include "restaurant_fixture.h"
#include "support/event_waits.h"
#include "support/loopback_ports.h"

namespace vyk::test {
namespace {

// Wires two terminals for each test through provider overrides: they share the fixture's sync
// engine but have separate databases and terminal tokens (7 and 8). Both sides take the same two
// ports, one for orders and one for beacons. A test builds the serving container, waits in
// runningServer() until it listens, then builds the other container and works through its
// providers.
class LanLoopbackPairingTest : public RestaurantFixture {
protected:
    void SetUp() override {
        RestaurantFixture::SetUp();
        ASSERT_TRUE(clientDir.isValid());
        ASSERT_NE(serverPort, 0);
        // Port 0 would let the system pick any free port, which the client could not know, so the
        // test stops here before a socket is opened.
        ASSERT_NE(beaconPort, 0);
    }

    /// The serving terminal: its order server on 127.0.0.1, beaconing there.
    std::unique_ptr<ProviderContainer> servingContainer() {
        LanServer::Options options;
        options.port = serverPort;
        options.bindAddress = QHostAddress::LocalHost;
        options.beaconPort = beaconPort;
        options.beaconRoutes = {{QHostAddress::LocalHost, QHostAddress::LocalHost}};
        // Short enough for several beacons to fit into the shortest listening time used here, 800
        // ms.
        options.beaconInterval = std::chrono::milliseconds(100);
        auto container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            syncEngineProvider.overrideWithValue(engine),
            posTokenProvider.overrideWithValue(7),
            lanServerOptionsProvider.overrideWithValue(options),
        });
        // Account and server mode are both set before the container is handed out, so a test first
        // reads lanServerProvider with them in place.
        signIn(*container);
        setLan(*container, LanMode::server, QString());
        return container;
    }

    /// Another terminal with its own database, reaching servers on this test's
    /// ports and hearing beacons on 127.0.0.1.
    std::unique_ptr<ProviderContainer> otherContainer(std::chrono::milliseconds listen = std::chrono::seconds(3)) {
        // Neither signs in nor sets a LAN mode. The probe is used without either; a test that
        // wants the shared order store calls signIn() and setLan() itself.
        return std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(clientDatabase),
            syncEngineProvider.overrideWithValue(engine),
            posTokenProvider.overrideWithValue(8),
            lanClientOptionsProvider.overrideWithValue(LanClientOptions{.port = serverPort}),
            lanDiscoveryOptionsProvider.overrideWithValue(LanDiscoveryOptions{
                .listenAddress = QHostAddress::LocalHost, .port = beaconPort, .duration = listen}),
        });
    }

    // Works on a copy of the fixture's session and replaces just the account, so the remaining
    // session fields are the same on every terminal that signs in.
    void signIn(ProviderContainer& container, const QString& account = QStringLiteral("X")) {
        Session signedIn = *session;
        signedIn.accountId = account;
        container.read(sessionProvider).set(signedIn);
    }

    void setLan(ProviderContainer& container, LanMode mode, const QString& host) {
        auto& settings = container.read(posSettingsProvider);
        // The document is awaited before the update, and the update changes only the two LAN
        // fields of the settings it is given, so the others pass through as they were.
        run(settings.document());
        run(settings.update([mode, host](PosSettings s) {
            s.lanMode = mode;
            s.lanServerHost = host;
            return s;
        }));
    }

    // Does not call start(); it polls for up to 200 rounds of 10 ms, about two seconds, handling
    // events so that the start can proceed. Null means either that the provider gave no server or
    // that it was not running in time.
    std::shared_ptr<LanServer> runningServer(ProviderContainer& container) {
        auto server = container.read(lanServerProvider);
        if (!server) return nullptr;
        for (int i = 0; i < 200 && !server->isRunning(); ++i)
            vyk::test::processEventsWaiting(10);
        return server->isRunning() ? server : nullptr;
    }

    // Declaration order matters: the directory must exist before the database path is taken from
    // it, and it is removed only after the fixture's database pointer is released.
    QTemporaryDir clientDir;
    std::shared_ptr<db::PosDatabase> clientDatabase =
        std::make_shared<db::PosDatabase>(clientDir.filePath(QStringLiteral("client.sqlite")));
    // Must stay above the two port constants, whose initialisers call it.
    ReservedLoopbackPorts ports;
    const quint16 serverPort = ports.tcp();
    const quint16 beaconPort = ports.udp();
};

TEST_F(LanLoopbackPairingTest, AClientFindsTheServerAndSharesItsOrders) {
    auto serving = servingContainer();
    ASSERT_TRUE(runningServer(*serving));

    auto client = otherContainer();
    signIn(*client);
    const auto probe = client->read(lanProbeProvider);
    EXPECT_EQ(probe->serverPort(), serverPort) << "the probe pings on the client's port";
    const auto found = run(probe->findServer(QStringLiteral("X"), QStringLiteral("L")));
    ASSERT_EQ(found, std::optional<QString>(QStringLiteral("127.0.0.1")));
    EXPECT_TRUE(run(probe->ping(*found, QStringLiteral("X"), QStringLiteral("L"))));

    setLan(*client, LanMode::client, *found);
    // Read after client mode is set; the cast then shows that the provider chose the LAN store, so
    // the steps below do go through the server.
    auto clientStore = client->read(tableOrderStoreProvider);
    ASSERT_TRUE(std::dynamic_pointer_cast<LanTableOrderStore>(clientStore));

    // Saved on the client, stored by the server; the server's addition reaches the client.
    SaleDocument order = tableOrder("O1", "T3");
    order.details.push_back(dish("a", 2));
    // The returned order replaces the local one because it carries version 1, which the stale
    // write at the end relies on.
    order = run(clientStore->saveOpen(order));
    EXPECT_EQ(order.version, 1);
    auto onServer = run(store->findOpenByTable("T3"));
    ASSERT_TRUE(onServer);
    EXPECT_EQ(onServer->details.size(), 1u);
    onServer->details.push_back(dish("b", 1));
    // Takes the stored order from version 1 to 2, while the client's own copy stays at 1.
    run(store->saveOpen(*onServer));
    const auto onClient = run(clientStore->findOpenByTable("T3"));
    ASSERT_TRUE(onClient);
    EXPECT_EQ(onClient->details.size(), 2u);
    EXPECT_EQ(onClient->version, 2);

    // A client write carrying the older version is refused, not lost silently.
    order.details.push_back(dish("c", 1));
    // The copy still says version 1 against the stored 2. awaitTask() is used so that the error
    // can be inspected.
    const auto stale = awaitTask(clientStore->saveOpen(order));
    ASSERT_TRUE(stale.finished);
    EXPECT_EQ(conflictKind(stale.error), OrderConflictKind::stale);
}

TEST_F(LanLoopbackPairingTest, ATakenPortFailsTheServersStart) {
    QTcpServer squatter;
    // The port has to be occupied before the serving container exists, or the server could bind it
    // first.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, serverPort));
    auto serving = servingContainer();
    auto server = serving->read(lanServerProvider);
    ASSERT_TRUE(server) << "the provider still gives the server object";
    const auto started = awaitTask(server->start());
    ASSERT_TRUE(started.finished);
    EXPECT_TRUE(started.error) << "the start reports the taken port";
    EXPECT_FALSE(server->isRunning());
}

TEST_F(LanLoopbackPairingTest, FindServerTakesOnlyTheSignedInStoresServerAndGivesUpInTime) {
    auto serving = servingContainer();
    ASSERT_TRUE(runningServer(*serving));
    // A search without a match uses up its listening time, so this is shorter than the default
    // three seconds.
    auto other = otherContainer(std::chrono::milliseconds(1500));
    const auto probe = other->read(lanProbeProvider);

    struct Case {
        const char* account;
        const char* location;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {"Y", "L", std::nullopt},                      // another account's server
        {"X", "L9", std::nullopt},                     // another store of the account
        {"", "", QStringLiteral("127.0.0.1")},         // signed out: any server
    };
    for (const Case& c : cases) {
        // The five-second limit lies well above the 1.5 seconds of listening, so an unfinished
        // task means that the search did not stop by itself.
        const auto found = awaitTask(probe->findServer(QString::fromUtf8(c.account), QString::fromUtf8(c.location)),
                                     std::chrono::seconds(5));
        ASSERT_TRUE(found.finished) << c.account << "/" << c.location << ": bounded by the listening time";
        EXPECT_EQ(*found.value, c.expected) << c.account << "/" << c.location;
    }
}

TEST_F(LanLoopbackPairingTest, TheSearchHearsTheServerOnceAndPingsOnTheClientsPort) {
    auto serving = servingContainer();
    ASSERT_TRUE(runningServer(*serving));
    auto other = otherContainer(std::chrono::milliseconds(800));
    const auto probe = other->read(lanProbeProvider);
    int told = 0;
    // At one beacon every 100 ms, 800 ms leaves room for about eight. Both the returned list and
    // the callback must still report the server once.
    const auto heard = run(probe->discover(QStringLiteral("X"), QStringLiteral("L"),
                                           [&](const LanServerInfo&) { ++told; }));
    ASSERT_EQ(heard.size(), 1u) << "several beacons of one server count once";
    EXPECT_EQ(heard.front().ip, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(told, 1);
    // No location is given, so the account alone decides the refusal.
    EXPECT_FALSE(run(probe->ping(QStringLiteral("127.0.0.1"), QStringLiteral("Y"), std::nullopt)))
        << "another account's server does not count as reachable";
}

}  // namespace
}  // namespace vyk::test
