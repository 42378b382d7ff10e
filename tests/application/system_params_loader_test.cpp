// Loading the store parameters with their source, their stored copy and the
// age of the last load, against the demo store.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "application/catalog_extras_fixture.h"
#include "core/money_format.h"
#include "core/store_delete_rules.h"
#include "domain/repository/settings_repository.h"
#include "support/demo/demo_request.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

using namespace std::chrono_literals;

class SystemParamsLoaderTest : public CatalogExtrasTest {
protected:
    void TearDown() override {
        applyNumberFormat(QString());
        CatalogExtrasTest::TearDown();
    }
    std::optional<SystemParams> forSale(std::chrono::milliseconds maxAge) {
        auto result = awaitTask(refreshSystemParamsForSale(*container, maxAge));
        EXPECT_TRUE(result.finished);
        return result.value.value_or(std::nullopt);
    }
    void failConfig() { service.enqueue("GET", QStringLiteral("/api/config"), FakeReply::json(Json::object(), 500)); }
};

TEST_F(SystemParamsLoaderTest, SignedOutGivesTheDefaultsWithoutAsking) {
    const auto loaded = params();
    EXPECT_EQ(loaded.source, SystemParamsSource::defaults);
    EXPECT_EQ(configCalls(), 0);
    EXPECT_EQ(invoiceCopies(*container), 1);
}

TEST_F(SystemParamsLoaderTest, TheServerAnswerIsStoredAndSetsTheMoneyFormat) {
    openStore();
    const auto loaded = params();
    EXPECT_EQ(loaded.source, SystemParamsSource::server);
    EXPECT_TRUE(loaded.fromServer());
    EXPECT_EQ(loaded.locationId, kMinimart);
    EXPECT_EQ(loaded.params.formatNumber, QStringLiteral("#,##0"));
    EXPECT_EQ(moneyLocale(), QStringLiteral("en_US"));
    const auto stored = database->getJsonSetting(QStringLiteral("systemParams.cache.") + kMinimart);
    ASSERT_TRUE(stored);
    EXPECT_EQ(SystemParams::fromJson(*stored).formatNumber, QStringLiteral("#,##0"));
}

// Signed in again after a sign-out (which set the defaults): the stored
// format holds from the moment the store opens, before the server answers,
// so amounts shown meanwhile read as those shown after.
TEST_F(SystemParamsLoaderTest, TheStoredMoneyFormatHoldsWhileTheServerIsAsked) {
    SystemParams cached;
    cached.formatNumber = QStringLiteral("#,##0");
    database->setSetting(QStringLiteral("systemParams.cache.") + kMinimart, json::dumpString(cached.toJson()));
    applyNumberFormat(QString());
    openStore();
    container->read(systemParamsProvider);
    EXPECT_EQ(fmtMoney(Decimal(55000)), QStringLiteral("55,000")) << "a screen built now shows another format";
    EXPECT_EQ(params().source, SystemParamsSource::server);
    EXPECT_EQ(fmtMoney(Decimal(55000)), QStringLiteral("55,000"));
}

TEST_F(SystemParamsLoaderTest, AFailedFetchFallsBackToTheStoredCopyThenTheDefaults) {
    SystemParams cached;
    cached.sellPrintNumber = 3;
    database->setSetting(QStringLiteral("systemParams.cache.") + kMinimart, json::dumpString(cached.toJson()));
    failConfig();
    openStore();
    auto loaded = params();
    EXPECT_EQ(loaded.source, SystemParamsSource::cache);
    EXPECT_EQ(loaded.params.sellPrintNumber, 3);
    EXPECT_EQ(invoiceCopies(*container), 3);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("system params load failed")), 1);

    // Another store has no stored copy: the defaults, marked as such.
    failConfig();
    openStore(kRestaurant);
    loaded = params();
    EXPECT_EQ(loaded.source, SystemParamsSource::defaults);
    EXPECT_EQ(loaded.locationId, kRestaurant);

    // An unreadable copy is logged and gives the defaults.
    database->setSetting(QStringLiteral("systemParams.cache.") + kMinimart,
                         QStringLiteral("{\"sellPrintNumber\":\"x\"}"));
    failConfig();
    openStore();
    EXPECT_EQ(params().source, SystemParamsSource::defaults);
    EXPECT_EQ(log.count(QStringLiteral("core"), QStringLiteral("system params cache read failed")), 1);
}

TEST_F(SystemParamsLoaderTest, ALoadDroppedUnreadLogsNoFailure) {
    const auto answered = [this] {
        int n = 0;
        for (const auto& line : log.lines()) n += line.message.startsWith(QStringLiteral("GET /api/config 500"));
        return n;
    };
    // Overtaken by another store's load: only the load that counts says it failed.
    service.enqueue("GET", QStringLiteral("/api/config"), FakeReply::json(Json::object(), 500).withDelay(100));
    failConfig();
    openStore();
    container->read(systemParamsProvider);
    openStore(kRestaurant);
    EXPECT_EQ(params().locationId, kRestaurant);
    ASSERT_TRUE(waitUntilDone([&] { return answered() == 2; }));
    processEventsWaiting();
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("system params load failed")), 1);

    // Its container gone while it waited: a later test or window hears nothing.
    service.enqueue("GET", QStringLiteral("/api/config"), FakeReply::json(Json::object(), 500).withDelay(100));
    openStore();
    container->read(systemParamsProvider);
    makeContainer();
    ASSERT_TRUE(waitUntilDone([&] { return answered() == 3; }));
    processEventsWaiting();
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("system params load failed")), 1);
}

TEST_F(SystemParamsLoaderTest, ASaleDecisionReloadsOnlyWhenTheLastLoadIsOldOrForAnotherStore) {
    openStore();
    params();
    ASSERT_EQ(configCalls(), 1);

    monotonicMs += 29'000;
    EXPECT_TRUE(forSale(30s));
    EXPECT_EQ(configCalls(), 1);  // fresh: no reload

    monotonicMs += 1'000;
    EXPECT_TRUE(forSale(30s));
    EXPECT_EQ(configCalls(), 2);  // 30 s old: reloaded

    EXPECT_TRUE(forSale(0ms));
    EXPECT_EQ(configCalls(), 3);  // no age limit: always reloaded

    // A load stamped for another store never counts as fresh.
    container->read(systemParamsFetchClockProvider)->stamp(kRestaurant);
    EXPECT_TRUE(forSale(30s));
    EXPECT_EQ(configCalls(), 4);
}

TEST_F(SystemParamsLoaderTest, AFreshLoadForANewStoreIsWaitedForNotAnsweredWithTheOldStores) {
    openStore();
    ASSERT_EQ(params().params.sellPrintNumber, 1);
    SystemParams restaurant;
    restaurant.sellPrintNumber = 7;
    database->setSetting(QStringLiteral("systemParams.cache.") + kRestaurant, json::dumpString(restaurant.toJson()));
    service.enqueue("GET", QStringLiteral("/api/config"), FakeReply::json(Json::object(), 500).withDelay(200));
    openStore(kRestaurant);  // the load starts now: its clock is fresh
    const auto decided = forSale(30s);
    ASSERT_TRUE(decided);
    EXPECT_EQ(decided->sellPrintNumber, 7);
}

TEST_F(SystemParamsLoaderTest, TheAgeIsMeasuredOnTheMonotonicClockOnly) {
    // The wall clock plays no part: only the monotonic source moves the age,
    // so a wall clock set back cannot keep a load fresh.
    SystemParamsFetchClock clock([this] { return monotonicMs; });
    clock.stamp(kMinimart);
    EXPECT_TRUE(clock.isFresh(kMinimart, 30s));
    monotonicMs += 30'000;
    EXPECT_FALSE(clock.isFresh(kMinimart, 30s));
    EXPECT_FALSE(clock.isFresh(kMinimart, 0ms));
    EXPECT_FALSE(SystemParamsFetchClock().isFresh(kMinimart, 30s));  // never stamped
}

TEST_F(SystemParamsLoaderTest, AStalledReloadAnswersTheLoadedParametersAfterItsWait) {
    // The shop waits 3 s; a stall answers the same after a short wait.
    EXPECT_EQ(container->read(systemParamsSaleWaitProvider), 3000ms);
    makeContainer({systemParamsSaleWaitProvider.overrideWithValue(300ms)});
    openStore();
    const auto first = params();
    service.enqueue("GET", QStringLiteral("/api/config"), FakeReply::stall());
    QElapsedTimer waited;
    waited.start();
    const auto decided = forSale(0ms);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(waited.elapsed(), 270) << "the sale gave up on the reload before its wait";
    ASSERT_TRUE(decided);
    EXPECT_EQ(decided->formatNumber, first.params.formatNumber);
    EXPECT_EQ(log.count(QStringLiteral("http"), QStringLiteral("system params refresh at sale time failed")), 1);
}

TEST_F(SystemParamsLoaderTest, EveryServerLoadKeepsTheStoresDeleteRulesForOfflineUse) {
    auto settings = container->read(settingsRepositoryProvider);
    EXPECT_FALSE(StoreDeleteRules::load(*settings, kMinimart).known);

    const auto param = [](const char* name, const char* value) {
        return Json{{"param_name", name}, {"param_value", value}};
    };
    service.enqueue("GET", QStringLiteral("/api/config"),
                    demo::ok(Json::array({param("SP_SELL_DELETE_ORDER", "1"),
                                          param("SP_SELL_DELETE_ORDER_REQUIRE_PASSWORD", "1"),
                                          param("SP_SELL_DELETE_ORDER_PASSWORD", "4321"),
                                          param("SP_SELL_DELETE_PAYING_INVOICE", "0")})));
    openStore();
    ASSERT_EQ(params().source, SystemParamsSource::server);
    auto rules = StoreDeleteRules::load(*settings, kMinimart);
    EXPECT_TRUE(rules.known);
    EXPECT_TRUE(rules.sellDeleteOrder);
    EXPECT_TRUE(rules.sellDeleteOrderRequirePassword);
    EXPECT_FALSE(rules.sellDeletePayingInvoice);
    EXPECT_TRUE(rules.matchesSellDeleteOrderPassword(QStringLiteral("4321")));
    EXPECT_FALSE(rules.matchesSellDeleteOrderPassword(QStringLiteral("1234")));
    // Only a digest reaches the disk.
    EXPECT_FALSE(settings->get(StoreDeleteRules::settingKey(kMinimart))->contains(QStringLiteral("4321")));

    // Offline the kept rules stay as they were.
    failConfig();
    container->invalidate(systemParamsProvider);
    ASSERT_EQ(params().source, SystemParamsSource::cache);
    EXPECT_EQ(StoreDeleteRules::load(*settings, kMinimart), rules);

    // The next server answer replaces them: the demo store asks no password.
    container->invalidate(systemParamsProvider);
    ASSERT_EQ(params().source, SystemParamsSource::server);
    rules = StoreDeleteRules::load(*settings, kMinimart);
    EXPECT_TRUE(rules.known);
    EXPECT_FALSE(rules.sellDeleteOrderRequirePassword);
    EXPECT_FALSE(StoreDeleteRules::load(*settings, kRestaurant).known);
}

}  // namespace
}  // namespace vyk::test
