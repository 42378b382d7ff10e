// The legacy XML service end to end: sign-in, store selection, registration,
// the whole pull into a temporary database file, an invoice uploaded, the
// staff list and a favourite list through the password guards, all against
// the demo store on 127.0.0.1.
#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/legacy/auth_gateway_legacy.h"
#include "data/remote/legacy/catalog_extras_gateway_legacy.h"
#include "data/remote/legacy/invoice_gateway_legacy.h"
#include "data/remote/legacy/legacy_auth_guarded_catalog_extras_gateway.h"
#include "data/remote/legacy/legacy_auth_guarded_maintenance_gateway.h"
#include "data/remote/legacy/maintenance_gateway_legacy.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/pos_token_gateway_legacy.h"
#include "data/remote/legacy/util_gateway_legacy.h"
#include "data/sync/master_data_sync.h"
#include "demo_pull_support.h"
#include "domain/catalog/auth_result.h"
#include "domain/exception_text.h"
#include "domain/json.h"
#include "domain/promotion/promotion_engine.h"
#include "l10n/app_localizations.h"
#include "remote/log_capture.h"
#include "support/demo/demo_older_documents.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk::test {
namespace {

const QString kRestaurantId = QStringLiteral("2024120500010000002");

class DemoStoreLegacyPullTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ApiConfig config;
        config.legacyBaseUrl = store.legacyBaseUrl();
        client = makeLegacyHttpClient(config, auth);
        database = std::make_shared<db::PosDatabase>(dir.filePath("pos.sqlite"));
    }

    /// Signs in with the seed's owner, keeps the password for later requests
    /// as the sign-in screen does, and opens the restaurant.
    PosIdentity signIn() {
        AuthGatewayLegacy gateway(client);
        const auto sign = store.signIn();
        const auto result = awaitTask(
            gateway.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        EXPECT_TRUE(result.value) << exceptionText(result.error).toStdString();
        if (!result.value) return {};
        auth->setStrategy(
            std::make_shared<BasicAuthStrategy>(result.value->accountNo, result.value->userName, sign.password));
        const auto locations = awaitTask(gateway.getLocations(result.value->accountId, result.value->userId)).value;
        EXPECT_TRUE(locations && locations->size() == 2u);
        const auto stores = awaitTask(gateway.getStores(result.value->accountId, kRestaurantId)).value;
        EXPECT_TRUE(stores && !stores->empty());
        const auto detail = awaitTask(gateway.getLocationDetail(kRestaurantId)).value;
        EXPECT_TRUE(detail && *detail && (*detail)->locationName == QStringLiteral("Quán Phở Sài Gòn"));
        return PosIdentity{.accountId = result.value->accountId,
                           .accountNo = result.value->accountNo,
                           .locationId = kRestaurantId,
                           .deviceName = QStringLiteral("Quầy 1")};
    }

    std::shared_ptr<MasterDataSync> makeSync(const PosIdentity& identity) {
        return makeDemoPullSync(database, std::make_shared<MasterDataGatewayLegacy>(client), engine, identity);
    }

    std::int64_t count(const QString& sql) { return database->rawSelect(sql).front().integer(u"n").value_or(-1); }

    LogCapture log;
    FakeWebService service;
    DemoStore store{service, DemoStore::builtInSeed()};
    std::shared_ptr<AuthInterceptor> auth = std::make_shared<AuthInterceptor>();
    std::shared_ptr<HttpClient> client;
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<PromotionEngine> engine = std::make_shared<PromotionEngine>();
    AppLocalizationsEn texts;
};

TEST_F(DemoStoreLegacyPullTest, SignInRegisterPullAndUseTheLegacyOnlyFeatures) {
    const PosIdentity identity = signIn();
    ASSERT_FALSE(identity.accountId.isEmpty());

    // Two terminals of one store get two tokens.
    PosTokenGatewayLegacy enrol(client);
    const PosDevice first{.posSerial = QStringLiteral("SER-A"), .posName = QStringLiteral("POS"), .posType = {}};
    const PosDevice second{.posSerial = QStringLiteral("SER-B"), .posName = QStringLiteral("POS"), .posType = {}};
    const auto a = awaitTask(enrol.registerPos(identity, first, {}, QStringLiteral("owner"))).value;
    const auto b = awaitTask(enrol.registerPos(identity, second, {}, QStringLiteral("owner"))).value;
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);

    auto sync = makeSync(identity);
    const auto full = awaitTask(sync->syncAll(true), std::chrono::seconds(60));
    ASSERT_TRUE(full.value) << exceptionText(full.error).toStdString();
    const std::int64_t products = count("SELECT COUNT(*) AS n FROM products");
    EXPECT_GT(products, 20);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM products WHERE image_data IS NOT NULL"), 0);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM customers"), 50);
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM dining_tables"), 0);
    EXPECT_FALSE(engine->promotions().empty());

    // A blank catalogue reply on a full pull reports no count: nothing is swept.
    const QString byDate = QStringLiteral("/ZaReva/rest/dravel/main/accounts/") + identity.accountId +
                           QStringLiteral("/locations/") + kRestaurantId + QStringLiteral("/products/byDate");
    service.enqueue("GET", byDate, FakeReply::empty(200));
    ASSERT_TRUE(awaitTask(sync->syncAll(true), std::chrono::seconds(60)).value);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM products"), products);

    // A sale of the pulled catalogue reaches the service.
    const QString productId =
        database->rawSelect("SELECT product_id FROM products LIMIT 1").front().text(u"product_id").value();
    const SaleDocument invoice = demoInvoice(identity, *a, productId);
    InvoiceGatewayLegacy invoices(client);
    const auto uploaded = awaitTask(invoices.saveInvoiceWithLog(identity, invoice));
    ASSERT_TRUE(uploaded.value && uploaded.value->ok) << exceptionText(uploaded.error).toStdString();
    const auto& held = store.olderDocuments().all(demo::DemoOlderDocuments::Kind::invoice);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held.front().document.code, invoice.code);

    // The staff list and a favourite list go through the password guards.
    const auto hasPassword = [this] { return hasLegacyCredentials(*auth); };
    const auto safeOrigin = [this] { return isCredentialSafeBase(store.legacyBaseUrl()); };
    LegacyAuthGuardedCatalogExtrasGateway extras(std::make_shared<CatalogExtrasGatewayLegacy>(client), hasPassword,
                                                 safeOrigin);
    const auto users = awaitTask(extras.getUsers(identity.accountId));
    ASSERT_TRUE(users.value) << exceptionText(users.error).toStdString();
    EXPECT_EQ(users.value->size(), 3u);
    LegacyAuthGuardedMaintenanceGateway maintenance(
        std::make_shared<MaintenanceGatewayLegacy>(client, std::make_shared<UtilGatewayLegacy>(client), texts),
        hasPassword, safeOrigin);
    const QStringList picks{QStringLiteral("2024120500050000116"), QStringLiteral("2024120500050000117")};
    const auto saved = awaitTask(maintenance.saveFavourite(identity, std::nullopt, QStringLiteral("Món chạy"), picks,
                                                           QStringLiteral("owner"), {}));
    ASSERT_TRUE(saved.value) << exceptionText(saved.error).toStdString();
    const auto groups = awaitTask(maintenance.getFavourites(identity));
    ASSERT_TRUE(groups.value);
    ASSERT_EQ(groups.value->size(), 1u);
    EXPECT_EQ(groups.value->front().id, *saved.value);
    EXPECT_EQ(groups.value->front().name, QStringLiteral("Món chạy"));
    EXPECT_EQ(groups.value->front().productIds, picks);

    // Signed out, the same calls refuse without a request.
    auth->setStrategy(nullptr);
    service.clearRequests();
    EXPECT_TRUE(awaitTask(extras.getUsers(identity.accountId)).error);
    EXPECT_TRUE(awaitTask(maintenance.getFavourites(identity)).error);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(DemoStoreLegacyPullTest, TheServiceRefusesRequestsWithoutThePassword) {
    const auto refused = awaitTask(client->get(QStringLiteral("main/accounts/2024120500000000001/users")));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.errorAs<HttpError>()->statusCode(), 401);
}

}  // namespace
}  // namespace vyk::test
