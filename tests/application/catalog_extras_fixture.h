/*
 * Gives each test a signed-in client, its own database file and a provider container whose
 * database, extras gateway and fetch clock belong to the fixture. Set-up builds the database and
 * the gateway first, logs in for the token and account, and builds the container last, because the
 * overrides hand those objects to it. No store is open at that point: a test calls openStore() to
 * put a session in the container and then reads params(). The staff fake sits behind the V3
 * gateway, so a test can script its users or its failure and see which accounts were asked for.
 */
#pragma once

// The catalogue services through the provider container, against the demo
// store on 127.0.0.1: a signed-in bearer token, a temporary database file and
// a fetch clock the test moves by hand.
#include <QCoro/QCoroTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdint>
#include <memory>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "application/without_back_end.h"
#include "data/local/pos_database.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/catalog_extras_gateway_v3.h"
#include "remote/v3_gateway_fixture.h"
#include "support/demo/demo_store.h"

namespace vyk::test {

/// The staff list, which the current API takes from another gateway.
class FakeStaffGateway : public CatalogExtrasGateway {
public:
    // Not a coroutine, as it has no co_await or co_return: the throw happens at the call itself,
    // not when a task is awaited. The same goes for the two methods below.
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity, QString) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity, QString, QString) override {
        throw std::logic_error("not asked");
    }
    QCoro::Task<SystemParams> getSystemParams(PosIdentity) override { throw std::logic_error("not asked"); }
    QCoro::Task<std::vector<StaffUser>> getUsers(QString accountId) override {
        // Recorded before the pause and the failure check, so a call that ends in an exception is
        // in the list too.
        asked.push_back(accountId);
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // Read after the pause, so a test may still change `fail` or `users` while the call is
        // under way.
        if (fail) throw std::runtime_error("password sign-in required");
        co_return users;
    }

    std::vector<StaffUser> users;
    QStringList asked;
    bool fail = false;
};

class CatalogExtrasTest : public V3GatewayTest {
protected:
    static inline const QString kMinimart = QStringLiteral("2024120500010000001");
    static inline const QString kRestaurant = QStringLiteral("2024120500010000002");
    static inline const QString kMainStore = QStringLiteral("2024120500030000001");

    void SetUp() override {
        V3GatewayTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        gateway = std::make_shared<CatalogExtrasGatewayV3>(client, staff);
        signIn();
        makeContainer();
    }
    /// A fresh container with the fixture's overrides and `more`.
    void makeContainer(std::vector<Override> more = {}) {
        // The old container goes first, so two containers never share the database and the gateway
        // at the same time.
        container.reset();
        std::vector<Override> overrides = std::move(more);
        overrides.push_back(databaseProvider.overrideWithValue(database));
        // The factory captures `this` and reads `gateway` when it runs, unlike the database
        // override, which takes its pointer now.
        overrides.push_back(catalogExtrasGatewayProvider.overrideWith(
            [this](const Ref&) -> std::shared_ptr<CatalogExtrasGateway> { return gateway; }));
        overrides.push_back(systemParamsFetchClockProvider.overrideWithValue(
            std::make_shared<SystemParamsFetchClock>([this] { return monotonicMs; })));
        // No documents and no pull; the catalogue extras are this fixture's own.
        for (auto& other : withoutDocumentBackEnd()) {
            // Providers are compared by the address of their cell. Leaving this one out keeps the
            // stub from competing with the override pushed above.
            if (other.cell != &catalogExtrasGatewayProvider) overrides.push_back(std::move(other));
        }
        container = std::make_unique<ProviderContainer>(std::move(overrides));
    }
    void TearDown() override {
        // The container must go while the service and the base fixture are still up, since its
        // providers hold the client's gateway and the database.
        container.reset();
        service.closeConnections();
        V3GatewayTest::TearDown();
    }

    void signIn() {
        AuthGatewayV3 auth(client);
        const auto sign = store->signIn();
        // A real login through the V3 gateway, with the credentials the demo store hands out. The
        // token is set for the shared client, and the account values are kept for sessionAt().
        const auto result = awaitTask(
            auth.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        ASSERT_TRUE(result.value);
        token.set(result.value->accessToken);
        accountId = result.value->accountId;
        accountNo = result.value->accountNo;
    }

    // The location varies, but the store is kMainStore for either one. signIn() must have run, or
    // the account fields are empty.
    Session sessionAt(const QString& locationId) const {
        Session s;
        s.accountId = accountId;
        s.accountNo = accountNo;
        s.userId = QStringLiteral("u1");
        s.username = QStringLiteral("thu.ngan");
        s.locationId = locationId;
        s.storeId = kMainStore;
        s.deviceName = QStringLiteral("Quầy 1");
        return s;
    }
    void openStore(const QString& locationId = kMinimart) {
        container->read(sessionProvider).set(sessionAt(locationId));
    }

    /// The store parameters once loaded.
    LoadedSystemParams params() {
        // A load that fails is recorded as a test failure and gives default parameters, so the
        // caller does not read an empty optional.
        auto loaded = awaitTask(container->future(systemParamsProvider));
        EXPECT_TRUE(loaded.value);
        return loaded.value.value_or(LoadedSystemParams{});
    }
    int configCalls() const { return service.count("GET", QStringLiteral("/api/config")); }

    // Declared before the database, and so destroyed after it: members go in reverse order, and
    // the directory is removed once the fixture has let go of the file.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<DemoStore> store = std::make_unique<DemoStore>(service, DemoStore::builtInSeed());
    std::shared_ptr<FakeStaffGateway> staff = std::make_shared<FakeStaffGateway>();
    std::shared_ptr<CatalogExtrasGateway> gateway;
    // The clock's lambda reads this field at each call, so adding to it moves the fetch clock
    // without waiting.
    std::int64_t monotonicMs = 1'000'000;
    QString accountId;
    QString accountNo;
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace vyk::test
