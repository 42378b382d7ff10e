/*
 * Checks the set of HTTP clients, one for each back end plus one for updates and a public one, and
 * how it follows the configuration. Requests go to a fake service whose fallback answers whatever
 * path is asked, and the recorded headers show what a client adds. A published ApiConfig replaces
 * the back-end clients, while the interceptors with their credentials and the update client live
 * on.
 */
#include <gtest/gtest.h>

#include "core/client_platform.h"
#include "data/remote/api_config_notifier.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/permission_denied_tick.h"
#include "data/remote/session_rejected_notifier.h"
#include "domain/json.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

class HttpClientProvidersTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.fallback([](const test::RecordedRequest& request) {
            if (request.path.startsWith("/legacy/"))
                return FakeReply::text("<Result>1</Result>", 200, "application/xml");
            // The message names a refusal although success is true. Replies of this shape check
            // that the permission tick isn't raised on the message text alone.
            return FakeReply::json(Json{{"success", true}, {"message", "error_permission_denied"}}, 200);
        });
        ApiConfig initial;
        initial.legacyBaseUrl = service.url("/legacy/");
        initial.modernBaseUrl = service.url("/modern/");
        initial.v3BaseUrl = service.url("/api/");
        config.setState(initial);
        setClientIdentification(ClientPlatform::clientHeader().toUtf8());
        // Built last, once the addresses and the client identification are set. The pointer is
        // also the last member, so the providers are destroyed before the notifiers they were
        // given.
        providers = std::make_unique<HttpClientProviders>(config, token, rejected, tick);
    }

    ApiConfigNotifier config;
    AuthTokenNotifier token;
    SessionRejectedNotifier rejected{token};
    PermissionDeniedTick tick;
    FakeWebService service;
    std::unique_ptr<HttpClientProviders> providers;
};

TEST_F(HttpClientProvidersTest, ClientsFollowTheTable) {
    const QByteArray identification = ClientPlatform::clientHeader().toUtf8();
    ASSERT_FALSE(identification.isEmpty());

    auto legacy = awaitTask(providers->legacyHttp()->get("util/ping")).value;
    ASSERT_TRUE(legacy);
    EXPECT_EQ(legacy->dataKind, HttpResponse::DataKind::text);
    EXPECT_EQ(legacy->text, QStringLiteral("<Result>1</Result>"));
    const auto legacySeen = service.requests().last();
    EXPECT_TRUE(legacySeen.header("Accept-Encoding").contains("gzip"));
    EXPECT_EQ(legacySeen.header("X-VYK-Client"), identification);
    EXPECT_FALSE(legacySeen.hasHeader("Authorization"));

    ASSERT_TRUE(awaitTask(providers->modernHttp()->get("util/ping")).value);
    EXPECT_EQ(service.requests().last().header("X-VYK-Client"), identification);

    // Set after the providers were built: the header must carry the token held when the request is
    // sent, not one captured at construction.
    token.set(QStringLiteral("bearer-123456"));
    auto current = awaitTask(providers->v3Http()->get("util/ping")).value;
    ASSERT_TRUE(current);
    const auto v3Seen = service.requests().last();
    EXPECT_EQ(v3Seen.header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(v3Seen.header("X-VYK-Client"), identification);
    EXPECT_EQ(v3Seen.header("Authorization"), QByteArray("Bearer bearer-123456"));
    EXPECT_EQ(tick.state(), 0);  // "success": true is not a refusal

    ASSERT_TRUE(awaitTask(providers->updateHttp()->get(service.url("/manifest.json"))).value);
    EXPECT_EQ(service.requests().last().header("X-VYK-Client"), identification);
    ASSERT_TRUE(awaitTask(providers->vormelPublicHttp()->get(service.url("/chat/available"))).value);
    // The public client is the exception: it sends no identification header, though it still asks
    // for JSON.
    EXPECT_FALSE(service.requests().last().hasHeader("X-VYK-Client"));
    EXPECT_EQ(service.requests().last().header("Accept"), QByteArray("application/json"));

    EXPECT_EQ(providers->updateHttp()->options().connectTimeout, std::chrono::seconds(15));
    EXPECT_EQ(providers->v3Http()->options().receiveTimeout, std::chrono::seconds(30));
}

TEST_F(HttpClientProvidersTest, ANewConfigurationRebuildsTheBackEndClients) {
    const auto oldV3 = providers->v3Http();
    const auto update = providers->updateHttp();
    providers->legacyAuthInterceptor()->setStrategy(std::make_shared<BasicAuthStrategy>("A", "u", "password1"));
    EXPECT_TRUE(providers->hasLegacyCredentials());
    EXPECT_EQ(providers->authBackendHttp(), providers->v3Http());

    int rebuilt = 0;
    QObject::connect(providers.get(), &HttpClientProviders::rebuilt, [&] { ++rebuilt; });
    // The legacy address is untouched, so its credentials survive; the last argument gives v3 a
    // new address. oldV3 still owns the former client, so the new one can't have the same pointer
    // value.
    config.setState(config.state().copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy,
                                            ApiBackend::legacy, service.url("/v3b/")));
    EXPECT_EQ(rebuilt, 1);
    EXPECT_NE(providers->v3Http(), oldV3);
    EXPECT_EQ(providers->v3Http()->baseUrl(), service.url("/v3b/"));
    EXPECT_EQ(providers->updateHttp(), update);
    EXPECT_TRUE(providers->hasLegacyCredentials());  // the interceptors live on
    // The same call returned the v3 client before: it follows the sign-in choice, so it has to be
    // fetched again after a rebuild.
    EXPECT_EQ(providers->authBackendHttp(), providers->legacyHttp());
}

TEST_F(HttpClientProvidersTest, ARefusedBaseAddressFailsItsClientUntilMended) {
    ApiConfig broken = config.state();
    broken.v3BaseUrl = QStringLiteral("not an address");
    config.setState(broken);
    // Publishing the bad address doesn't throw; the exception waits until this client is asked
    // for. The legacy client stays usable, and a corrected address clears the failure.
    EXPECT_THROW(providers->v3Http(), InvalidBaseAddress);
    EXPECT_NO_THROW(providers->legacyHttp());
    broken.v3BaseUrl = service.url("/api/");
    config.setState(broken);
    EXPECT_NO_THROW(providers->v3Http());

    // An empty intermediate address is accepted; its relative requests fail offline.
    ApiConfig noModern = config.state();
    noModern.modernBaseUrl = QString();
    config.setState(noModern);
    auto error = awaitTask(providers->modernHttp()->get("util/ping")).errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isOffline());
}

}  // namespace
}  // namespace vyk
