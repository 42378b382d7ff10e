/*
 * Checks which gateway each back-end choice produces and how that gateway behaves against a local
 * fake web service. A test publishes an ApiConfig through the shared notifier; the HTTP clients
 * and the gateway set, both built on that notifier, rebuild, and the test then asks the set again
 * for its gateways. The recorded requests of the fake service show whether a call went out or was
 * stopped before. A gateway fetched before a publish is the old object, so a test that wants the
 * new choice has to fetch after it.
 */
#include "data/remote/gateway_providers.h"

#include "data/remote/api_config_notifier.h"
#include "data/remote/backend_placeholders.h"
#include "data/remote/legacy/auth_gateway_legacy.h"
#include "data/remote/legacy/back_office_gateway_legacy.h"
#include "data/remote/legacy/invoice_gateway_legacy.h"
#include "data/remote/legacy/legacy_auth_guard.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/order_gateway_legacy.h"
#include "data/remote/legacy/pos_token_gateway_legacy.h"
#include "data/remote/legacy/util_gateway_legacy.h"
#include "data/remote/modern/auth_gateway_json.h"
#include "data/remote/modern/back_office_gateway_json.h"
#include "data/remote/modern/invoice_gateway_json.h"
#include "data/remote/modern/master_data_gateway_json.h"
#include "data/remote/modern/order_gateway_json.h"
#include "data/remote/modern/pos_token_gateway_json.h"
#include "data/remote/modern/util_gateway_json.h"
#include "data/remote/password_origin.h"
#include "data/remote/v3/app_update_gateway_v3.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/catalog_extras_gateway_v3.h"
#include "data/remote/v3/counter_gateway_v3.h"
#include "data/remote/v3/maintenance_gateway_v3.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "domain/errors/backend_not_available.h"
#include "domain/errors/legacy_auth_required_exception.h"
#include "domain/errors/maintenance_exception.h"
#include "domain/gateway/app_update_gateway.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/gateway/maintenance_gateway.h"
#include "domain/gateway/pos_session_gateway.h"
#include "domain/gateway/util_gateway.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class GatewayProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ApiConfig initial = ApiConfig::defaults();
        initial.v3BaseUrl = service.url();
        initial.legacyBaseUrl = service.url("/legacy/");
        config.setState(initial);
    }
    // Copies the current state and replaces the four back-end choices, so the addresses from SetUp
    // stay. All four change in a single setState, hence a single rebuild.
    void publish(ApiBackend auth, ApiBackend orders, ApiBackend masterData, ApiBackend util) {
        config.setState(config.state().copyWith(auth, orders, masterData, util));
    }

    test::FakeWebService service;
    ApiConfigNotifier config;
    AuthTokenNotifier token;
    // The declaration order matters: rejected, clients and gateways are each constructed from
    // members above them, and destruction runs the other way, so the gateways go first and the
    // token notifier outlives what was built on it.
    SessionRejectedNotifier rejected{token};
    PermissionDeniedTick tick;
    HttpClientProviders clients{config, token, rejected, tick};
    GatewayProviders gateways{config, clients};
};

TEST_F(GatewayProvidersTest, EveryGroupOnTheCurrentApiByDefault) {
    EXPECT_TRUE(std::dynamic_pointer_cast<AuthGatewayV3>(gateways.authGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<CatalogExtrasGatewayV3>(gateways.catalogExtrasGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<MaintenanceGatewayV3>(gateways.maintenanceGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<UtilGatewayV3>(gateways.utilGateway()));
    for (auto gateway : {std::static_pointer_cast<void>(gateways.posTokenGateway()),
                         std::static_pointer_cast<void>(gateways.orderGateway()),
                         std::static_pointer_cast<void>(gateways.invoiceGateway()),
                         std::static_pointer_cast<void>(gateways.posSessionGateway()),
                         std::static_pointer_cast<void>(gateways.masterDataGateway()),
                         std::static_pointer_cast<void>(gateways.appUpdateGateway())})
        EXPECT_TRUE(gateway);
}

TEST_F(GatewayProvidersTest, LegacyGroupsGetTheLegacyGateways) {
    int rebuilds = 0;
    // Connected after SetUp, so its setState isn't counted. The publish below changes four groups
    // at once and must give one signal, not four.
    QObject::connect(&gateways, &GatewayProviders::rebuilt, [&] { ++rebuilds; });
    publish(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<AuthGatewayLegacy>(gateways.authGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<PosTokenGatewayLegacy>(gateways.posTokenGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<BackOfficeGatewayLegacy>(gateways.backOfficeGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<MasterDataGatewayLegacy>(gateways.masterDataGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<UtilGatewayLegacy>(gateways.utilGateway()));
    // The outer value tells that the task ended without an error, the inner one whether there is
    // an address: the older back end answers with none instead of failing.
    EXPECT_FALSE(*awaitTask(gateways.appUpdateGateway()->manifestUrl()).value);

    // Work sessions under the older back ends are done without a request.
    const auto started = awaitTask(gateways.posSessionGateway()->startSession(PosIdentity{}, QStringLiteral("1")));
    EXPECT_TRUE(started.value->ok);
    EXPECT_TRUE(started.value->retriable);
    EXPECT_TRUE(service.requests().isEmpty());

    // The legacy catalogue extras and maintenance need a password sign-in.
    EXPECT_TRUE(awaitTask(gateways.catalogExtrasGateway()->getUsers(QStringLiteral("A1")))
                    .errorAs<LegacyAuthRequiredException>());
    const auto favourite = awaitTask(gateways.maintenanceGateway()->saveFavourite(
        PosIdentity{}, std::nullopt, QStringLiteral("Bia"), {}, QStringLiteral("u"), FavouriteSaveOptions{}));
    // The same missing sign-in surfaces here as a MaintenanceException carrying the legacy text,
    // not as the LegacyAuthRequiredException of the catalogue call, so callers of the two gateways
    // have to catch different types.
    ASSERT_TRUE(favourite.errorAs<MaintenanceException>());
    EXPECT_EQ(favourite.errorAs<MaintenanceException>()->message(), legacyPasswordSignInText());
    EXPECT_TRUE(service.requests().isEmpty());

    // After a password sign-in the guard lets the call through to the service.
    clients.legacyAuthInterceptor()->setStrategy(
        std::make_shared<BasicAuthStrategy>(QStringLiteral("100"), QStringLiteral("u"), QStringLiteral("pw")));
    service.route("GET", "/legacy/main/accounts/A1/users", FakeReply::json(Json::array()));
    EXPECT_TRUE(awaitTask(gateways.catalogExtrasGateway()->getUsers(QStringLiteral("A1"))).value);
    EXPECT_EQ(service.count("GET", "/legacy/main/accounts/A1/users"), 1);

    // A plain-text legacy address is refused by the guards, whatever the sign-in.
    ApiConfig remote = config.state();
    remote.legacyBaseUrl = QStringLiteral("http://192.0.2.1:8180/ZaReva/rest/dravel/");
    config.setState(remote);
    // The strategy has to be set again: moving the legacy address to another origin drops the
    // legacy credentials. Without this line the refusal could come from the missing sign-in and
    // would not test the address rule.
    clients.legacyAuthInterceptor()->setStrategy(
        std::make_shared<BasicAuthStrategy>(QStringLiteral("100"), QStringLiteral("u"), QStringLiteral("pw")));
    const auto refused = awaitTask(gateways.catalogExtrasGateway()->getUsers(QStringLiteral("A1")));
    ASSERT_TRUE(refused.errorAs<LegacyAuthRequiredException>());
    // Both refusals share one exception type, so the message is what tells a plain-text address
    // from a missing password sign-in.
    EXPECT_EQ(refused.errorAs<LegacyAuthRequiredException>()->message(), httpsLegacyAddressText());
}

TEST_F(GatewayProvidersTest, TheIntermediateServiceFillsItsSlots) {
    ApiConfig modern =
        config.state().copyWith(ApiBackend::modern, ApiBackend::modern, ApiBackend::modern, ApiBackend::modern);
    modern.modernBaseUrl = service.url(QStringLiteral("/modern/"));
    config.setState(modern);
    EXPECT_TRUE(std::dynamic_pointer_cast<AuthGatewayJson>(gateways.authGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<PosTokenGatewayJson>(gateways.posTokenGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<BackOfficeGatewayJson>(gateways.backOfficeGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<MasterDataGatewayJson>(gateways.masterDataGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<UtilGatewayJson>(gateways.utilGateway()));
    // Under this back end these two slots are null, so a user of the provider has to test the
    // pointer before calling it.
    EXPECT_FALSE(gateways.counterGateway());
    EXPECT_FALSE(gateways.productImageGateway());
    service.route("GET", "/modern/util/ping", FakeReply::json(Json::object()));
    EXPECT_TRUE(*awaitTask(gateways.utilGateway()->ping()).value);
}

TEST_F(GatewayProvidersTest, OrdersAndInvoicesOnTheOlderBackEnds) {
    publish(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrderGatewayLegacy>(gateways.orderGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<InvoiceGatewayLegacy>(gateways.invoiceGateway()));
    // Just the orders choice moves, while sign-in, master data and util stay legacy. Both gateways
    // change, which shows that invoices follow the orders choice.
    publish(ApiBackend::legacy, ApiBackend::modern, ApiBackend::legacy, ApiBackend::legacy);
    EXPECT_TRUE(std::dynamic_pointer_cast<OrderGatewayJson>(gateways.orderGateway()));
    EXPECT_TRUE(std::dynamic_pointer_cast<InvoiceGatewayJson>(gateways.invoiceGateway()));
}

TEST_F(GatewayProvidersTest, CounterLockOnlyWithSignInOnTheCurrentApi) {
    EXPECT_TRUE(std::dynamic_pointer_cast<CounterGatewayV3>(gateways.counterGateway()));
    // Sign-in alone decides: with auth on legacy the counter gateway is null although the other
    // three groups are on v3, and in the reverse case below it is there although those three are
    // legacy.
    publish(ApiBackend::legacy, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3);
    EXPECT_FALSE(gateways.counterGateway());
    publish(ApiBackend::v3, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    EXPECT_TRUE(std::dynamic_pointer_cast<CounterGatewayV3>(gateways.counterGateway()));
}

TEST_F(GatewayProvidersTest, AHeldGatewayOutlivesARebuild) {
    service.route("GET", "/api/auth/my-locations", FakeReply::json(Json{{"data", Json::array()}}));
    // Keeping this pointer also keeps the old object's memory in use, so a new gateway can't land
    // at the same address and the inequality below proves a real rebuild.
    const auto held = gateways.authGateway();
    publish(ApiBackend::legacy, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3);
    EXPECT_NE(gateways.authGateway(), held);
    // The sign-in choice is legacy by now, yet the held v3 gateway still reaches the v3 path.
    EXPECT_TRUE(awaitTask(held->getLocations({}, {})).value);
    EXPECT_EQ(service.count("GET", "/api/auth/my-locations"), 1);
}

TEST_F(GatewayProvidersTest, CredentialsNeverFollowANewOrigin) {
    token.set(QStringLiteral("token-of-the-old-host"));
    clients.legacyAuthInterceptor()->setStrategy(
        std::make_shared<BasicAuthStrategy>(QStringLiteral("100"), QStringLiteral("u"), QStringLiteral("pw")));
    // Another path on the same origin keeps both.
    ApiConfig samePlace = config.state();
    // An origin is scheme, host and port. A new path leaves all three alone, so neither credential
    // is dropped.
    samePlace.v3BaseUrl = service.url("/api/v2/");
    config.setState(samePlace);
    EXPECT_TRUE(token.state());
    EXPECT_TRUE(clients.hasLegacyCredentials());

    test::FakeWebService other;
    ApiConfig moved = config.state();
    moved.v3BaseUrl = other.url();
    config.setState(moved);
    // Each credential is tied to its own address: moving the v3 address clears the token but
    // leaves the legacy sign-in, which goes when the legacy address moves in the next step.
    EXPECT_FALSE(token.state());
    EXPECT_TRUE(clients.hasLegacyCredentials());
    moved.legacyBaseUrl = other.url("/legacy/");
    config.setState(moved);
    EXPECT_FALSE(clients.hasLegacyCredentials());
}

TEST_F(GatewayProvidersTest, PingAndManifestAddress) {
    auto util = gateways.utilGateway();
    // A 405 is still an answer from a server, and being reachable is what ping reports, so the
    // result is true.
    service.enqueue("GET", "/api/invoice/search", FakeReply::json(Json::object(), 405));
    EXPECT_TRUE(*awaitTask(util->ping()).value);
    // Nobody listening: no reply at all.
    QString closed;
    {
        // Destroyed at the end of the block, which closes its port; the address copied out before
        // then points to a place where nobody answers.
        test::FakeWebService gone;
        closed = gone.url();
    }
    HttpClientOptions options;
    options.baseUrl = closed;
    UtilGatewayV3 unreachable(HttpClient::create(options));
    EXPECT_FALSE(*awaitTask(unreachable.ping()).value);

    auto update = gateways.appUpdateGateway();
    const auto url = [&](FakeReply reply) {
        service.enqueue("GET", "/api/pos/update-manifest-url", std::move(reply));
        return awaitTask(update->manifestUrl());
    };
    // The address comes back trimmed. In the checks that follow, success false, a blank address
    // (empty after trimming) and a 404 all mean no address, while a 500 stays an HttpError for the
    // caller to handle.
    EXPECT_EQ(*url(FakeReply::json(Json{{"success", true}, {"data", {{"url", " https://u.example/m.json "}}}})).value,
              QStringLiteral("https://u.example/m.json"));
    EXPECT_FALSE(*url(FakeReply::json(Json{{"success", false}, {"data", {{"url", "x"}}}})).value);
    EXPECT_FALSE(*url(FakeReply::json(Json{{"success", true}, {"data", {{"url", " "}}}})).value);
    EXPECT_FALSE(*url(FakeReply::json(Json::object(), 404)).value);
    EXPECT_TRUE(url(FakeReply::json(Json::object(), 500)).errorAs<HttpError>());

    // Only https, or http to this computer, without user info, is followed.
    const struct {
        const char* address;
        bool followed;
    } addresses[] = {
        {"http://127.0.0.1:8080/m.json", true},  {"http://localhost/m.json", true},
        {"http://[::1]/m.json", true},           {"http://u.example/m.json", false},
        {"https://me:pw@u.example/m.json", false}, {"https://me@u.example/m.json", false},
        {"ftp://u.example/m.json", false},       {"file:///tmp/m.json", false},
        {"/update/m.json", false},
    };
    for (const auto& item : addresses) {
        const auto given = url(FakeReply::json(Json{{"success", true}, {"data", {{"url", item.address}}}})).value;
        // A refused address is not an error: the task still succeeds and its inner optional is
        // empty. Checked with ASSERT because the next line dereferences it.
        ASSERT_TRUE(given) << item.address;
        EXPECT_EQ(given->has_value(), item.followed) << item.address;
    }
}

}  // namespace
}  // namespace vyk
