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


// One HTTP client and one interceptor serve all gateways of a test. Signing in puts the password
// into the interceptor, and from then on the same client sends it, so the sign-in has to come
// before the guarded calls.
class DemoStoreLegacyPullTest : public ::testing::Test, protected DemoPull {
protected:
    // The address comes from the running store. The interceptor has no strategy yet, so the client
    // starts out signed out.
    void SetUp() override {
        ApiConfig config;
        config.legacyBaseUrl = store.legacyBaseUrl();
        client = makeLegacyHttpClient(config, auth);
    }

    /// Signs in with the seed's owner, keeps the password for later requests
    /// as the sign-in screen does, and opens the restaurant.
    PosIdentity signIn() {
        AuthGatewayLegacy gateway(client);
        const auto sign = store.signIn();
        const auto result = awaitTask(
            gateway.login(Credentials{.domain = sign.domain, .userName = sign.userName, .password = sign.password}));
        EXPECT_TRUE(result.value) << exceptionText(result.error).toStdString();
        // An empty identity tells the caller that the sign-in failed, since EXPECT alone does not
        // end the test.
        if (!result.value) return {};
        // Account number and user name come from the reply, the password from what was typed. The
        // client already holds this interceptor, so the requests below carry the credentials
        // without a new client.
        auth->setStrategy(
            std::make_shared<BasicAuthStrategy>(result.value->accountNo, result.value->userName, sign.password));
        const auto locations = awaitTask(gateway.getLocations(result.value->accountId, result.value->userId)).value;
        EXPECT_TRUE(locations && locations->size() == 2u);
        const auto stores = awaitTask(gateway.getStores(result.value->accountId, DemoStore::kRestaurantId)).value;
        EXPECT_TRUE(stores && !stores->empty());
        const auto detail = awaitTask(gateway.getLocationDetail(DemoStore::kRestaurantId)).value;
        // Two levels are tested before the name is read: whether the call returned a value, and
        // whether that value holds a location.
        EXPECT_TRUE(detail && *detail && (*detail)->locationName == QStringLiteral("Quán Phở Sài Gòn"));
        return PosIdentity{.accountId = result.value->accountId,
                           .accountNo = result.value->accountNo,
                           .locationId = DemoStore::kRestaurantId,
                           .deviceName = QStringLiteral("Quầy 1")};
    }

    LogCapture log;
    FakeWebService service;
    // Built on the service, so it must stay declared after it.
    DemoStore store{service, DemoStore::builtInSeed()};
    std::shared_ptr<AuthInterceptor> auth = std::make_shared<AuthInterceptor>();
    std::shared_ptr<HttpClient> client;
    AppLocalizationsEn texts;
};

TEST_F(DemoStoreLegacyPullTest, SignInRegisterPullAndUseTheLegacyOnlyFeatures) {
    const PosIdentity identity = signIn();
    // Stops here after a failed sign-in, because the later paths and gateways are built from this
    // identity.
    ASSERT_FALSE(identity.accountId.isEmpty());

    PosTokenGatewayLegacy enrol(client);
    // The token is needed further down for the id and code of the uploaded invoice.
    const std::int64_t token = registerTwoTerminals(enrol, identity);
    ASSERT_GT(token, 0);

    // The last argument turns server lookups off for this service; the default is on.
    auto sync = makeSync(std::make_shared<MasterDataGatewayLegacy>(client), identity, false);
    const std::int64_t products = pullEverything(*sync);
    // The pull must also bring pictures: at least one product row holds image data.
    EXPECT_GT(count("SELECT COUNT(*) AS n FROM products WHERE image_data IS NOT NULL"), 0);

    // A blank catalogue reply on a full pull reports no count: nothing is swept.
    const QString byDate = QStringLiteral("/ZaReva/rest/dravel/main/accounts/") + identity.accountId +
                           QStringLiteral("/locations/") + DemoStore::kRestaurantId + QStringLiteral("/products/byDate");
    // The queued reply is tied to this path, so it must be the one that a full pull requests for
    // this account and location. The count from the first pull is the baseline.
    expectABlankCatalogueSweepsNothing(service, byDate, *sync, products);

    // A sale of the pulled catalogue reaches the service.
    InvoiceGatewayLegacy invoices(client);
    // The upload check expects an otherwise empty invoice list, so this is the only upload in the
    // test.
    expectUploaded(invoices, identity, invoiceOfThePulledCatalogue(identity, token), store);

    // The staff list and a favourite list go through the password guards.
    const auto hasPassword = [this] { return hasLegacyCredentials(*auth); };
    // The guards ask both functions when a call is made, not when they are built. That is why
    // clearing the strategy later changes what the same two gateway objects do.
    const auto safeOrigin = [this] { return isCredentialSafeBase(store.legacyBaseUrl()); };
    LegacyAuthGuardedCatalogExtrasGateway extras(std::make_shared<CatalogExtrasGatewayLegacy>(client), hasPassword,
                                                 safeOrigin);
    const auto users = awaitTask(extras.getUsers(identity.accountId));
    ASSERT_TRUE(users.value) << exceptionText(users.error).toStdString();
    // The number of staff in the built-in seed.
    EXPECT_EQ(users.value->size(), 3u);
    LegacyAuthGuardedMaintenanceGateway maintenance(
        std::make_shared<MaintenanceGatewayLegacy>(client, std::make_shared<UtilGatewayLegacy>(client), texts),
        hasPassword, safeOrigin);
    const QStringList picks{QStringLiteral("2024120500050000116"), QStringLiteral("2024120500050000117")};
    // No group id is passed, so a new group is created and its id comes back. Reading the groups
    // again must show that same id.
    const auto saved = awaitTask(maintenance.saveFavourite(identity, std::nullopt, QStringLiteral("Món chạy"), picks,
                                                           QStringLiteral("owner"), {}));
    ASSERT_TRUE(saved.value) << exceptionText(saved.error).toStdString();
    const auto groups = awaitTask(maintenance.getFavourites(identity));
    ASSERT_TRUE(groups.value);
    ASSERT_EQ(groups.value->size(), 1u);
    EXPECT_EQ(groups.value->front().id, *saved.value);
    EXPECT_EQ(groups.value->front().name, QStringLiteral("Món chạy"));
    // List equality also compares the order, so the products must come back in the order they were
    // picked.
    EXPECT_EQ(groups.value->front().productIds, picks);

    // Signed out, the same calls refuse without a request.
    auth->setStrategy(nullptr);
    // Forgets the earlier traffic, so the empty list below speaks for the two refused calls alone.
    service.clearRequests();
    // The error comes from the guard itself, before anything is sent.
    EXPECT_TRUE(awaitTask(extras.getUsers(identity.accountId)).error);
    EXPECT_TRUE(awaitTask(maintenance.getFavourites(identity)).error);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(DemoStoreLegacyPullTest, TheServiceRefusesRequestsWithoutThePassword) {
    // No sign-in took place in this test, so the request goes out without credentials.
    const auto refused = awaitTask(client->get(QStringLiteral("main/accounts/2024120500000000001/users")));
    // Must hold before the error is read as an HttpError on the next line.
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.errorAs<HttpError>()->statusCode(), 401);
}

}  // namespace
}  // namespace vyk::test
