// The table layout editor against the demo store's restaurant on 127.0.0.1,
// with a real database file: the server first, then the local layout.
#include <QCoro/QCoroTimer>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/table_layout/table_layout_state.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/local/restaurant_rows.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/maintenance_gateway_v3.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "data/repositories/local_restaurant_repository.h"
#include "domain/repository/restaurant_repository.h"
#include "l10n/app_localizations.h"
#include "remote/v3_gateway_fixture.h"
#include "support/demo/demo_store.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

/// Holds every call until released, so a change can be caught while it runs.
class HeldLayoutGateway : public MaintenanceGatewayV3 {
public:
    using MaintenanceGatewayV3::MaintenanceGatewayV3;
    // Counts the call, waits while `hold` is set, and then makes the real request, so a held save
    // has not reached the server yet. The arguments are taken by value and stay valid while the
    // coroutine sleeps. Areas and deletions are not overridden and go straight through.
    QCoro::Task<QString> saveTable(PosIdentity identity, QString areaId, std::int64_t capacity, QString tableName,
                                   QString userName, TableSaveOptions options) override {
        ++calls;
        while (hold) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return co_await MaintenanceGatewayV3::saveTable(identity, areaId, capacity, tableName, userName, options);
    }
    // Starts out holding; `SetUp` clears it, and a test that wants to catch a save sets it again
    // before starting the change.
    bool hold = true;
    int calls = 0;
};

class TableLayoutStateTest : public V3GatewayTest {
protected:
    // Ids the demo store knows as well: the tests send them to the server, while `SetUp` puts the
    // same area and table into the editor's state.
    static inline const QString kGroundFloor = QStringLiteral("2024120500100000001");
    static inline const QString kTable1 = QStringLiteral("2024120500110000001");

    // Signs in against the demo store first, because the gateway's requests need the access token
    // and `identity` is made from the login result. A failed assertion leaves `SetUp` at once, so
    // the lines below can rely on `result.value`.
    void SetUp() override {
        V3GatewayTest::SetUp();
        applyAppLocale(QLocale(QStringLiteral("en")));
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        repository = std::make_shared<LocalRestaurantRepository>(*database, DemoStore::kRestaurantId);
        AuthGatewayV3 auth(client);
        const auto sign = store.signIn();
        auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        ASSERT_TRUE(result.value);
        token.set(result.value->accessToken);
        identity = PosIdentity{.accountId = result.value->accountId,
                               .accountNo = result.value->accountNo,
                               .locationId = DemoStore::kRestaurantId,
                               .deviceName = QStringLiteral("Quầy 1")};
        gateway = std::make_shared<HeldLayoutGateway>(client, std::make_shared<UtilGatewayV3>(client), nullptr, en);
        gateway->hold = false;
        state = std::make_unique<TableLayoutState>(services(gateway));
        // The area and the table are given to the state in memory and not written to the database.
        // The local tables therefore start empty, and any row a test finds there was written by
        // the change it made.
        state->setAreas({Area{kGroundFloor, QStringLiteral("Tầng trệt")}});
        state->setTables({DiningTable{kTable1, kGroundFloor, QStringLiteral("Bàn 1"), 6}});
    }
    // The state goes first, as its services reach back into the fixture; then the server's
    // connections are closed before the base is torn down.
    void TearDown() override {
        state.reset();
        service.closeConnections();
        applyAppLocale(QLocale(QStringLiteral("vi")));
        V3GatewayTest::TearDown();
    }

    // The lambdas look at the fixture when they are called, so flipping `signedIn` works on a
    // state that already exists, and the fixture must outlive it. The gateway is captured by
    // value: a test can pass another one, which stays alive with the state, and still share the
    // repository.
    TableLayoutServices services(std::shared_ptr<MaintenanceGateway> maintenance) {
        return {.identity = [this] { return signedIn ? std::optional(identity) : std::nullopt; },
                .userName = [] { return QStringLiteral("owner"); },
                .gateway = [maintenance] { return maintenance; },
                .repository = [this] { return std::static_pointer_cast<RestaurantRepository>(repository); }};
    }

    // Reads with no condition, so rows whose `dispStatus` is "0" come back too; the deletion test
    // needs to see them.
    std::vector<db::DiningTable> localTables() {
        const auto& tables = database->diningTables();
        return database->select<db::DiningTable>(tables, {});
    }
    std::vector<db::Area> localAreas() {
        const auto& areas = database->areas();
        return database->select<db::Area>(areas, {});
    }
    // Counts posts to both paths since the service started, so zero means that no area or table
    // was sent during the whole test.
    int layoutWrites() const {
        return service.count("POST", QStringLiteral("/api/area")) + service.count("POST", QStringLiteral("/api/table"));
    }

    const AppLocalizationsEn en;
    DemoStore store{service, DemoStore::builtInSeed()};
    // Declared before the database, so it is destroyed after it and the folder is not removed
    // under an open file.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<LocalRestaurantRepository> repository;
    std::shared_ptr<HeldLayoutGateway> gateway;
    PosIdentity identity;
    bool signedIn = true;
    std::unique_ptr<TableLayoutState> state;
};

// The area's name goes in with spaces and is stored trimmed. The table is then added under the id
// the local row carries, which shows that this id is one the server accepts.
TEST_F(TableLayoutStateTest, AnAreaAndATableGoToTheServerThenLocallyAndTheNewAreaIsSelected) {
    ASSERT_TRUE(awaitTask(state->addArea(QStringLiteral("  Tầng 2 "))).value);
    const auto areas = localAreas();
    // One row and not two: the ground floor from `SetUp` exists in the state alone.
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].areaName, QStringLiteral("Tầng 2"));
    EXPECT_EQ(areas[0].locationId, DemoStore::kRestaurantId);
    EXPECT_EQ(state->selectedAreaId(), areas[0].areaId);

    ASSERT_TRUE(awaitTask(state->addTable(areas[0].areaId, QStringLiteral("Bàn 17"), 4)).value);
    const auto tables = localTables();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].tableLabel, QStringLiteral("Bàn 17"));
    EXPECT_EQ(tables[0].areaId, areas[0].areaId);
    EXPECT_EQ(tables[0].capacity, 4);
    EXPECT_FALSE(state->busy());
    EXPECT_TRUE(state->lastMessage().isEmpty());
}

TEST_F(TableLayoutStateTest, ATakenNameIsTheServersWordAndNothingIsWrittenLocally) {
    // The demo store already has a "Bàn 1" in this area. The task still completes normally when
    // the server refuses, so its value says nothing about success; the outcome is in
    // `lastMessage()`.
    ASSERT_TRUE(awaitTask(state->addTable(kGroundFloor, QStringLiteral("Bàn 1"), 2)).value);
    EXPECT_EQ(state->lastMessage(), QStringLiteral("The name 'Bàn 1' already exists. Please choose another name."));
    // The server is asked first and the local write follows its answer, so a refusal leaves the
    // database as it was.
    EXPECT_TRUE(localTables().empty());
    EXPECT_FALSE(state->busy());
    EXPECT_EQ(log.count(QStringLiteral("ui"), QStringLiteral("table layout change blocked (maintenance)")), 1);
}

// Builds a second client on the unreachable address, with the same token, and a state of its own.
// That state writes through the shared repository, so an empty `localAreas()` proves that the
// failed change left no row behind.
TEST_F(TableLayoutStateTest, TheStoreDownWritesNothingAndSaysSo) {
    // Nobody listens on port 1 of this computer.
    ApiConfig down;
    down.v3BaseUrl = QStringLiteral("http://127.0.0.1:1/api/");
    auto auth = std::make_shared<AuthInterceptor>(std::make_shared<TokenAuthStrategy>([this] { return token.state(); }));
    auto offline = makeV3HttpClient(down, auth, token, rejected, tick);
    auto unreachable = std::make_shared<MaintenanceGatewayV3>(offline, std::make_shared<UtilGatewayV3>(offline),
                                                              nullptr, en);
    TableLayoutState downState(services(unreachable));
    ASSERT_TRUE(awaitTask(downState.addArea(QStringLiteral("Tầng 2"))).value);
    EXPECT_EQ(downState.lastMessage(),
              QStringLiteral("This device is offline — a network connection is required to save changes."));
    EXPECT_TRUE(localAreas().empty());
    EXPECT_FALSE(downState.busy());
}

// The first change is caught in the gateway, and a chip and a second change are tried meanwhile.
// Neither may have an effect, and once released the first change must finish as usual.
TEST_F(TableLayoutStateTest, WhileAChangeRunsTheEditorTakesNoOtherAndChipsStayPut) {
    gateway->hold = true;
    auto first = state->addTable(kGroundFloor, QStringLiteral("Bàn 18"), 2);
    // The task starts running when it is created, but may need the event loop to get as far as the
    // gateway. The loop gives it up to 200 rounds of 5 ms, about one second.
    for (int i = 0; i < 200 && gateway->calls == 0; ++i) vyk::test::processEventsWaiting(5);
    ASSERT_TRUE(state->busy());
    EXPECT_FALSE(state->interactive());
    state->selectArea(QStringLiteral("elsewhere"));
    EXPECT_EQ(state->selectedAreaId(), kGroundFloor) << "chips are disabled while busy";
    // This returns while the first change is still held. The test gateway does not hold area
    // saves, so the zero count below comes from the busy state and not from `hold`.
    ASSERT_TRUE(awaitTask(state->addArea(QStringLiteral("Tầng 3"))).value);
    EXPECT_EQ(service.count("POST", QStringLiteral("/api/area")), 0) << "a second change is not sent";
    // Must come before the await: the first task cannot finish while `hold` is set.
    gateway->hold = false;
    ASSERT_TRUE(awaitTask(std::move(first)).value);
    EXPECT_TRUE(state->interactive());
    EXPECT_EQ(localTables().size(), 1u);
}

TEST_F(TableLayoutStateTest, OccupiedTablesAndSignedOutSessionsRefuseOrDrop) {
    // One occupied table blocks two things: its own deletion, and that of the area it stands in.
    // The refusals can be asked for beforehand, and `deleteTable` checks again by itself and
    // leaves the same text in `lastMessage()`.
    state->setOccupied({kTable1});
    const DiningTable table1 = state->tables().front();
    EXPECT_EQ(state->deleteTableRefusal(table1), QStringLiteral("The table is occupied — it cannot be deleted."));
    EXPECT_EQ(state->deleteAreaRefusal(state->areas().front()), QStringLiteral("Area has pending order"));
    ASSERT_TRUE(awaitTask(state->deleteTable(table1)).value);
    EXPECT_EQ(state->lastMessage(), QStringLiteral("The table is occupied — it cannot be deleted."));

    // With nobody at the table the area may go, and the question counts the tables that go with
    // it, here the one from `SetUp`.
    state->setOccupied({});
    EXPECT_EQ(state->deleteAreaQuestion(state->areas().front()),
              QStringLiteral("Delete area \"Tầng trệt\"?\n1 tables in the area will be deleted too."));
    // From here the identity service returns nothing. The change is dropped without a request, and
    // the editor must not stay busy because of it.
    signedIn = false;
    ASSERT_TRUE(awaitTask(state->addArea(QStringLiteral("Tầng 2"))).value);
    EXPECT_EQ(layoutWrites(), 0);
    EXPECT_FALSE(state->busy());
}

TEST_F(TableLayoutStateTest, DeletingAnAreaRemovesItsTablesLocallyAndFallsBackToTheFirstArea) {
    // `SetUp` fills the state alone, so the rows that the deletion should reach are written here
    // first.
    repository->upsertArea(Area{kGroundFloor, QStringLiteral("Tầng trệt")});
    repository->upsertTable(DiningTable{kTable1, kGroundFloor, QStringLiteral("Bàn 1"), 6});
    state->selectArea(kGroundFloor);
    ASSERT_TRUE(awaitTask(state->deleteArea(state->areas().front())).value);
    EXPECT_TRUE(state->lastMessage().isEmpty());
    // A deleted row is expected to stay in the database with `dispStatus` "0", and the area's
    // table is marked along with it.
    for (const auto& row : localAreas()) EXPECT_EQ(row.dispStatus, QStringLiteral("0"));
    for (const auto& row : localTables()) EXPECT_EQ(row.dispStatus, QStringLiteral("0"));
    // The new list no longer has the ground floor, so the selection cannot stay there and moves to
    // the first area given, A2.
    state->setAreas({Area{QStringLiteral("A2"), QStringLiteral("Sân thượng")}});
    EXPECT_EQ(state->selectedAreaId(), QStringLiteral("A2"));
}

}  // namespace
}  // namespace vyk::test
