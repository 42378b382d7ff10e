// End to end on the demo store: a manager signs into a counter-mode store,
// the terminal restarts without the server, comes back from its device
// session and opens the counter by PIN from the staff bundle; five wrong PINs
// lock across another restart. The PIN and card never reach the log.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "application/container/provider_container.h"
#include "application/counter/counter_device_session.h"
#include "application/sign_in/password_sign_in.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/store_selection.h"
#include "core/app_log.h"
#include "core/counter/offline_counter_lockout.h"
#include "core/log_test_support.h"
#include "counter/counter_test_support.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "domain/counter/counter_gateway.h"
#include "domain/secure/memory_secure_storage.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::start;
using test::waitUntil;

const QString kDemoShopId = QStringLiteral("2024120500010000001");
const QString kManagerId = QStringLiteral("2024120500020000002");
// Distinctive, so that any trace of them in the log is found.
const QString kManagerPin = QStringLiteral("482917");
const QString kManagerCard = QStringLiteral("CARDQX7731");
const QString kWrongPin = QStringLiteral("735190");

class CounterDeviceRestartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        seed = test::DemoStore::builtInSeed();
        seed["counter"]["staff"][1]["pin"] = kManagerPin.toStdString();
        seed["counter"]["staff"][1]["card"] = kManagerCard.toStdString();
        service = std::make_unique<test::FakeWebService>();
        store = std::make_unique<test::DemoStore>(*service, seed);
        baseUrl = store->baseUrl();
        openTerminal();
    }
    void TearDown() override {
        container.reset();
        AppLog::reset();
    }

    /// A start of the terminal: a new container over the same database file
    /// and the same keyring.
    void openTerminal() {
        container.reset();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        neighbours = std::make_shared<test::RecordingNeighbours>();
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            shellNeighboursProvider.overrideWithValue(neighbours->hooks),
            counterSecureStorageProvider.overrideWithValue(keyring),
        });
        installCounterHooks(*neighbours->hooks, *container);
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = baseUrl;
        container->read(apiConfigProvider).setState(config);
    }

    void signInManagerIntoTheShop() {
        const Credentials credentials{store->signIn().domain, QStringLiteral("quanly"), store->signIn().password};
        auto signing = start(signInWithPassword(*container, credentials));
        ASSERT_TRUE(waitUntil([&] { return signing.finished(); }, 15000));
        QObject screen;
        auto selection =
            std::make_shared<StoreSelection>(*container, &screen, StoreSelection::Hooks{[] {}, [](const QString&) {}});
        LocationInfo shop;
        shop.locationId = kDemoShopId;
        shop.locationType = QStringLiteral("1");
        auto selecting = start(selection->select(shop));
        ASSERT_TRUE(waitUntil([&] { return selecting.finished(); }, 15000));
        ASSERT_FALSE(selection->error()) << selection->error()->toStdString();
        ASSERT_TRUE(waitUntil([&] { return container->read(counterDeviceSessionActiveProvider).state(); }));
    }

    /// The device session kept from the last run, as start-up restores it.
    std::optional<Session> restoredSession() {
        std::function<bool()> wanted = [] { return true; };
        auto restored = test::awaitTask(restoreCounterDeviceSession(*container, container->aliveToken(), wanted),
                                        std::chrono::seconds(15));
        return restored.value.value_or(std::nullopt);
    }
    /// What the lock screen does at once (fetch the bundle), then a restart
    /// without the server that comes back from the device session.
    void fetchBundleAndRestartOffline() {
        auto synced = test::awaitTask(container->read(counterOfflineDeskProvider)->sync());
        ASSERT_TRUE(synced.value && *synced.value);
        store.reset();
        service.reset();
        openTerminal();
        ASSERT_TRUE(restoredSession());
    }

    OfflineAttempt unlockOffline(const std::optional<QString>& pin, const std::optional<QString>& card = {}) {
        auto desk = container->read(counterOfflineDeskProvider);
        auto result = test::awaitTask(desk->attemptOffline(pin, card, DateTime::now()));
        EXPECT_TRUE(result.value);
        return result.value.value_or(OfflineAttempt{});
    }

    QStringList logLines() {
        AppLog::flush();
        QCoreApplication::processEvents();
        return sink->lines();
    }

    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    std::unique_ptr<test::FakeWebService> service;
    std::unique_ptr<test::DemoStore> store;
    Json seed;
    QString baseUrl;
    std::shared_ptr<MemorySecureStorage> keyring = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<test::RecordingNeighbours> neighbours;
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(CounterDeviceRestartTest, AManagersDeviceSessionComesBackOfflineAndOpensByPinFromTheBundle) {
    signInManagerIntoTheShop();
    // The manager stands at the counter with their own rights; the counter is in counter mode.
    ASSERT_TRUE(waitUntil([&] { return container->read(counterOperatorProvider).has_value(); }));
    EXPECT_EQ(container->read(counterOperatorProvider)->userId, kManagerId);
    EXPECT_TRUE(container->read(counterModeProvider));

    // Online: the PIN and the card open the counter through the server.
    auto gateway = container->read(counterGatewayProvider);
    ASSERT_TRUE(gateway);
    const QString serial = counterPosSerial(*container);
    auto online = test::awaitTask(gateway->unlock(kDemoShopId, serial, kManagerPin, std::nullopt));
    ASSERT_TRUE(online.value);
    EXPECT_TRUE(std::holds_alternative<CounterUnlocked>(*online.value));
    // A refused PIN is logged by the request log: the reply, never the PIN.
    auto wrong = test::awaitTask(gateway->unlock(kDemoShopId, serial, kWrongPin, std::nullopt));
    EXPECT_TRUE(wrong.value && std::holds_alternative<CounterPinInvalid>(*wrong.value));
    auto byCard = test::awaitTask(gateway->unlock(kDemoShopId, serial, std::nullopt, kManagerCard));
    EXPECT_TRUE(byCard.value && std::holds_alternative<CounterUnlocked>(*byCard.value));

    ASSERT_NO_FATAL_FAILURE(fetchBundleAndRestartOffline());
    EXPECT_EQ(restoredSession()->locationId, kDemoShopId);
    EXPECT_TRUE(container->read(counterModeProvider));
    // Nobody at the counter after a restart: every protected action is denied.
    EXPECT_EQ(container->read(counterPermissionsProvider), std::optional(CounterPermissionSet{}));

    const auto byPin = unlockOffline(kManagerPin);
    ASSERT_TRUE(byPin.match);
    const auto* matched = std::get_if<OfflineMatched>(&*byPin.match);
    ASSERT_TRUE(matched);
    EXPECT_EQ(matched->counterOperator.userId, kManagerId);
    const auto bySwipe =
        unlockOffline(std::nullopt, QStringLiteral(";") + kManagerCard.toLower() + QStringLiteral("?"));
    EXPECT_TRUE(bySwipe.match && std::holds_alternative<OfflineMatched>(*bySwipe.match));

    const QStringList lines = logLines();
    // The refused unlock did reach the request log.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QString& line) { return line.contains(QStringLiteral("counter/unlock")); }));
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(kManagerPin)) << line.toStdString();
        EXPECT_FALSE(line.contains(kWrongPin)) << line.toStdString();
        EXPECT_FALSE(line.contains(kManagerCard, Qt::CaseInsensitive)) << line.toStdString();
    }
}

TEST_F(CounterDeviceRestartTest, OfflineReportsReachTheStoreOnceUnderTheirIds) {
    signInManagerIntoTheShop();
    auto desk = container->read(counterOfflineDeskProvider);
    for (const char* kind : {"fail", "success"}) desk->recordOffline(QLatin1String(kind), DateTime::now());
    ASSERT_TRUE(test::awaitDone(desk->flushReports()));
    ASSERT_EQ(store->counterReports().size(), 1);
    EXPECT_EQ(store->counterReports().begin().value(), 2);
    EXPECT_TRUE(desk->loadLockout().pending.isEmpty());

    // A report sent again under its id (its answer was lost) is counted once.
    auto gateway = container->read(counterGatewayProvider);
    const QString id = store->counterReports().begin().key();
    const QList<CounterOfflineEvent> events{{QStringLiteral("fail"), DateTime::now()}};
    auto again = test::awaitTask(gateway->offlineReport(events, kDemoShopId, counterPosSerial(*container), id));
    EXPECT_EQ(again.value, 0);
    EXPECT_EQ(store->counterReports().value(id), 2);
}

TEST_F(CounterDeviceRestartTest, FiveWrongPinsLockAcrossARestart) {
    signInManagerIntoTheShop();
    ASSERT_NO_FATAL_FAILURE(fetchBundleAndRestartOffline());
    for (int i = 0; i < 5; ++i) unlockOffline(QStringLiteral("000000"));
    openTerminal();
    ASSERT_TRUE(restoredSession());
    const auto locked = unlockOffline(kManagerPin);
    EXPECT_FALSE(locked.match);
    EXPECT_TRUE(OfflineCounterLockout::isLocked(locked.lockout, DateTime::now()));
}

TEST_F(CounterDeviceRestartTest, OfflineAttemptsSurviveARestartAndReachTheRestartedStore) {
    signInManagerIntoTheShop();
    const quint16 port = service->port();
    ASSERT_NO_FATAL_FAILURE(fetchBundleAndRestartOffline());
    unlockOffline(kWrongPin);
    unlockOffline(std::nullopt, QStringLiteral("CARDNOBODY1"));  // a card of nobody is not recorded
    unlockOffline(kManagerPin);
    unlockOffline(kWrongPin);
    const OfflineLockoutState before = container->read(counterOfflineDeskProvider)->loadLockout();
    ASSERT_EQ(before.pending.size(), 3);
    EXPECT_EQ(before.failCount, 1);

    // Another start, still without the server: the lockout and its events are kept.
    openTerminal();
    ASSERT_TRUE(restoredSession());
    EXPECT_EQ(container->read(counterOfflineDeskProvider)->loadLockout(), before);

    // The store is back on its address, restarted: the manager signs in again
    // and the offline attempts go up in one report, then leave the terminal.
    service = std::make_unique<test::FakeWebService>(test::FakeWebService::Scheme::http, port);
    ASSERT_TRUE(service->isListening());
    store = std::make_unique<test::DemoStore>(*service, seed);
    ASSERT_EQ(store->baseUrl(), baseUrl);
    signInManagerIntoTheShop();
    auto desk = container->read(counterOfflineDeskProvider);
    ASSERT_TRUE(test::awaitDone(desk->flushReports()));
    ASSERT_TRUE(waitUntil([&] { return !store->counterReports().isEmpty(); }, 15000));
    ASSERT_EQ(store->counterReports().size(), 1);
    EXPECT_EQ(store->counterReports().begin().value(), 3);
    ASSERT_TRUE(waitUntil([&] { return desk->loadLockout().pending.isEmpty() && !desk->loadLockout().outbox; }));
}

}  // namespace
}  // namespace vyk
