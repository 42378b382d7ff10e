/*
 * Builds the ground that the favourite-list tests stand on and gives them ways to steer it. SetUp
 * opens a database in a temporary directory, points a gateway at the demo store and hands both to
 * a container. A test then signs in, which decides the store whose lists are loaded, and drives
 * the notifier while nested event loops let its coroutines run. The gateway member is looked up
 * when its provider is built, so a test that swaps it later must also invalidate that provider.
 * The gateway's counters and hold flags let a test stop a call midway and act while it hangs.
 */
#pragma once

// The favourite lists' fixture: the demo store's legacy service on 127.0.0.1
// behind a gateway that can hold its calls, a real database file and a
// provider container signed in at either store.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include "application/container/provider_container.h"
#include "application/favorites/favorite_groups_provider.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/legacy/maintenance_gateway_legacy.h"
#include "data/remote/legacy/util_gateway_legacy.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/json.h"
#include "domain/repository/settings_repository.h"
#include "l10n/app_localizations.h"
#include "remote/log_capture.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

inline const QString kFavAccount = QStringLiteral("2024120500000000001");
inline const QString kFavPho = QStringLiteral("2024120500050000116");
inline const QString kFavCoffee = QStringLiteral("2024120500050000139");

/// The legacy gateway of the demo store, whose list reads and writes can be
/// held until released so a change can be caught while another call runs.
class HeldFavouritesGateway : public MaintenanceGatewayLegacy {
public:
    using MaintenanceGatewayLegacy::MaintenanceGatewayLegacy;
    // The count goes up before the hold, so reads == 1 means that a call has arrived, not that it
    // has finished. The flag is looked at again after each 5 ms sleep, so clearing it takes effect
    // only once the event loop runs. Direct calls made by a test count as well.
    QCoro::Task<std::vector<FavouriteGroup>> getFavourites(PosIdentity identity) override {
        ++reads;
        while (holdReads) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return co_await MaintenanceGatewayLegacy::getFavourites(identity);
    }
    QCoro::Task<QString> saveFavourite(PosIdentity identity, std::optional<QString> groupId, QString groupName,
                                       QStringList productIds, QString userName,
                                       FavouriteSaveOptions options) override {
        ++saves;
        while (holdSaves) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // The qualified call goes straight to the base class; an unqualified one would come back
        // here and never end.
        co_return co_await MaintenanceGatewayLegacy::saveFavourite(identity, groupId, groupName, productIds, userName,
                                                                   options);
    }
    bool holdReads = false;
    bool holdSaves = false;
    int reads = 0;
    int saves = 0;
};

// Turns a finished task's error into text for comparison. A null pointer gives an empty string,
// because rethrowing null is undefined behaviour; an exception of neither caught type leaves the
// function.
inline QString favoriteFailureText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const MaintenanceException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    }
    return {};
}

// A state without a value gives an empty list too, so an empty result alone does not tell a store
// without lists from one that is not loaded.
inline QStringList favoriteNames(const FavoriteGroupsState& state) {
    QStringList names;
    if (!state.value) return names;
    for (const FavoriteGroup& group : *state.value) names << group.name;
    return names;
}

class FavoriteGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::reset();
        ASSERT_TRUE(dir.isValid());
        // Needed before makeContainer, which passes this pointer on at once, whereas the gateway
        // is looked up later.
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        gateway = gatewayAt(store.legacyBaseUrl());
        makeContainer({});
    }
    void makeContainer(std::vector<Override> extra) {
        // The old container goes before the new one is built, so two never work on the same
        // database file.
        container.reset();
        extra.push_back(databaseProvider.overrideWithValue(database));
        extra.push_back(maintenanceGatewayProvider.overrideWith(
            [this](const Ref&) -> std::shared_ptr<MaintenanceGateway> { return gateway; }));
        container = std::make_unique<ProviderContainer>(std::move(extra));
    }
    void TearDown() override {
        // The container goes while the gateway, the database and the service it works with still
        // exist.
        container.reset();
        service.closeConnections();
        AppLog::reset();
    }

    // Only the URL varies between callers: the same demo credentials with a dead address give a
    // gateway whose calls fail to connect.
    std::shared_ptr<HeldFavouritesGateway> gatewayAt(const QString& legacyUrl) {
        ApiConfig config;
        config.legacyBaseUrl = legacyUrl;
        auto client = makeLegacyHttpClient(
            config, std::make_shared<AuthInterceptor>(std::make_shared<BasicAuthStrategy>(
                        QStringLiteral("DEMO01"), store.signIn().userName, store.signIn().password)));
        return std::make_shared<HeldFavouritesGateway>(client, std::make_shared<UtilGatewayLegacy>(client), en);
    }
    // Account and location must match at(), or the tests would look under another store's cache
    // key.
    void signIn(const QString& locationId) {
        Session session;
        session.accountId = kFavAccount;
        session.accountNo = QStringLiteral("DEMO01");
        session.locationId = locationId;
        session.username = QStringLiteral("owner");
        container->read(sessionProvider).set(session);
    }
    // The first read after a sign-in builds the notifier and thereby starts the load.
    FavoriteGroupsNotifier& notifier() { return container->read(favoriteGroupsProvider); }
    /// Waits (bounded) until the lists have loaded.
    const FavoriteGroupsState& loaded() {
        // A failed load also ends isLoading, so callers still check for a value or an error.
        waitFavorites([this] { return !notifier().state().isLoading; });
        EXPECT_FALSE(notifier().state().isLoading);
        return notifier().state();
    }
    /// Runs the event loop in 5 ms steps until `done`, for at most 5 s.
    static void waitFavorites(const std::function<bool()>& done) {
        // The condition is tested before the first wait, so one that already holds runs no event
        // loop. Running out of rounds is not reported here; spinUntil adds that check.
        for (int i = 0; i < 1000 && !done(); ++i) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    void spinUntil(const std::function<bool()>& done) {
        waitFavorites(done);
        // A fatal assertion in a helper returns from the helper only, and the calling test goes
        // on.
        ASSERT_TRUE(done());
    }
    std::optional<QString> setting(const QString& key) { return container->read(settingsRepositoryProvider)->get(key); }
    PosIdentity at(const QString& locationId) const {
        return PosIdentity{.accountId = kFavAccount, .accountNo = QStringLiteral("DEMO01"), .locationId = locationId};
    }

    LogCapture log;
    const AppLocalizationsEn en;
    FakeWebService service;
    // Takes the service by reference, so the service must be declared above it.
    DemoStore store{service, DemoStore::builtInSeed()};
    // Declared before the database pointer and the container, so it is destroyed after them and
    // the file is let go before its directory is removed.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<HeldFavouritesGateway> gateway;
    std::unique_ptr<ProviderContainer> container;
};

}  // namespace vyk::test
