#include <gtest/gtest.h>

#include "core/app_log.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client.h"
#include "data/remote/permission_denied_interceptor.h"
#include "data/remote/permission_denied_tick.h"
#include "data/remote/session_rejected_notifier.h"
#include "domain/json.h"
#include "log_capture.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

class AuthHeaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        service.fallback([](const test::RecordedRequest&) { return FakeReply::json(Json::object()); });
    }

    std::shared_ptr<HttpClient> bearerClient() {
        HttpClientOptions options;
        options.baseUrl = service.url();
        auto auth = std::make_shared<AuthInterceptor>(std::make_shared<TokenAuthStrategy>([this] { return token; }));
        return HttpClient::create(options, {auth});
    }

    QByteArray sentAuthorization(std::shared_ptr<HttpClient> client, HttpRequest request) {
        service.clearRequests();
        EXPECT_TRUE(awaitTask(client->send(std::move(request))).value);
        if (service.requests().isEmpty()) return "<no request>";
        const auto& seen = service.requests().last();
        return seen.hasHeader("Authorization") ? seen.header("Authorization") : QByteArray("<none>");
    }

    static HttpRequest get(const QString& path) {
        HttpRequest request;
        request.path = path;
        return request;
    }

    FakeWebService service;
    std::optional<QString> token;
};

TEST_F(AuthHeaderTest, BearerHeaderRules) {
    auto client = bearerClient();
    token.reset();
    EXPECT_EQ(sentAuthorization(client, get("a")), QByteArray("<none>"));
    token = QString();
    EXPECT_EQ(sentAuthorization(client, get("a")), QByteArray("Bearer "));
    token = QStringLiteral("tok-123");
    EXPECT_EQ(sentAuthorization(client, get("a")), QByteArray("Bearer tok-123"));

    HttpRequest own = get("auth/refresh");
    own.headers.set("authorization", "Bearer older");
    EXPECT_EQ(sentAuthorization(client, own), QByteArray("Bearer older"));
}

TEST_F(AuthHeaderTest, CredentialsStayOnTheConfiguredOrigin) {
    FakeWebService other;
    other.fallback([](const test::RecordedRequest&) { return FakeReply::json(Json::object()); });
    token = QStringLiteral("tok-123");
    auto client = bearerClient();

    // Another port on the same host is another origin.
    ASSERT_TRUE(awaitTask(client->get(other.url("/logo.png"))).value);
    EXPECT_FALSE(other.requests().last().hasHeader("Authorization"));
    // The same origin written as an absolute address is still ours.
    EXPECT_EQ(sentAuthorization(client, get(service.url("/api/x"))), QByteArray("Bearer tok-123"));
    // Another host name for the same address is another origin too.
    EXPECT_EQ(sentAuthorization(client, get(QStringLiteral("http://localhost:%1/api/x").arg(service.port()))),
              QByteArray("<none>"));

    HttpClientOptions options;
    options.baseUrl = service.url();
    auto basic = std::make_shared<AuthInterceptor>(std::make_shared<BasicAuthStrategy>("ACC1", "thu ngan", "mật khẩu"));
    auto legacy = HttpClient::create(options, {basic});
    HttpRequest replaced = get("main/accounts");
    replaced.headers.set("Authorization", "Bearer x");
    EXPECT_EQ(sentAuthorization(legacy, replaced),
              "Basic " + QStringLiteral("ACC1/thu ngan:mật khẩu").toUtf8().toBase64());
    ASSERT_TRUE(awaitTask(legacy->get(other.url("/x"))).value);
    EXPECT_FALSE(other.requests().last().hasHeader("Authorization"));
}

TEST(AuthInterceptorTest, LegacyCredentialsFollowTheStrategy) {
    AuthInterceptor legacy;
    EXPECT_FALSE(hasLegacyCredentials(legacy));
    legacy.setStrategy(std::make_shared<BasicAuthStrategy>("A", "u", "p"));
    EXPECT_TRUE(hasLegacyCredentials(legacy));
    legacy.setStrategy(std::make_shared<TokenAuthStrategy>([] { return std::optional<QString>("t"); }));
    EXPECT_FALSE(hasLegacyCredentials(legacy));
    legacy.setStrategy(nullptr);
    EXPECT_FALSE(hasLegacyCredentials(legacy));
}

class AuthTokenTest : public ::testing::Test {
protected:
    void SetUp() override { AppLog::reset(); }
    void TearDown() override { AppLog::reset(); }
};

TEST_F(AuthTokenTest, RegistersTheTokenAndItsLongPiecesAsSecrets) {
    AuthTokenNotifier notifier;
    notifier.set(QStringLiteral("abcd.0123456789.xy"));
    EXPECT_EQ(AppLog::secrets(), (QStringList{"abcd.0123456789.xy", "0123456789"}));
    EXPECT_EQ(notifier.state(), QStringLiteral("abcd.0123456789.xy"));
    notifier.set(std::nullopt);
    EXPECT_FALSE(notifier.state());
}

TEST_F(AuthTokenTest, KeepsTheNewestThirtyTwoSecrets) {
    AuthTokenNotifier notifier;
    for (int i = 0; i < 40; ++i) notifier.set(QStringLiteral("token%1").arg(i, 5, 10, QLatin1Char('0')));
    const QStringList secrets = AppLog::secrets();
    ASSERT_EQ(secrets.size(), 32);
    EXPECT_EQ(secrets.first(), QStringLiteral("token00008"));
    EXPECT_EQ(secrets.last(), QStringLiteral("token00039"));
}

TEST_F(AuthTokenTest, SessionRejectionIsMarkedOnceAndClearedByANewToken) {
    test::LogCapture log;
    AuthTokenNotifier token;
    SessionRejectedNotifier rejected(token);
    token.set(QStringLiteral("first-token"));
    EXPECT_FALSE(rejected.state());
    rejected.mark();
    rejected.mark();
    EXPECT_TRUE(rejected.state());
    EXPECT_EQ(log.count("auth", QStringLiteral("session rejected — sign-in required")), 1);
    token.set(QStringLiteral("first-token"));  // unchanged: stays rejected
    EXPECT_TRUE(rejected.state());
    token.set(QStringLiteral("second-token"));
    EXPECT_FALSE(rejected.state());
    rejected.mark();
    token.set(std::nullopt);
    EXPECT_FALSE(rejected.state());
}

TEST(PermissionDeniedTest, RecognisesTheRefusal) {
    auto response = [](int status, const char* body, const char* path = "invoice/save") {
        HttpResponse r;
        r.statusCode = status;
        r.request.path = QString::fromLatin1(path);
        auto parsed = json::parse(std::string_view(body));
        if (parsed) {
            r.dataKind = HttpResponse::DataKind::json;
            r.json = std::make_shared<const Json>(*parsed);
        }
        return r;
    };
    const struct {
        int status;
        const char* body;
        const char* path;
        bool denied;
    } cases[] = {
        {403, R"({"message":"error_permission_denied"})", "invoice/save", true},
        {200, R"({"success":false,"message":"error_permission_denied"})", "invoice/save", true},
        {200, R"({"success":"false","message":"error_permission_denied"})", "invoice/save", false},
        {200, R"({"success":true,"message":"error_permission_denied"})", "invoice/save", false},
        {403, R"({"message":"error_other"})", "invoice/save", false},
        {403, R"({"message":"error_permission_denied"})", "auth/my-permissions", false},
        {403, R"(["error_permission_denied"])", "invoice/save", false},
    };
    for (const auto& c : cases) {
        const HttpResponse r = response(c.status, c.body, c.path);
        EXPECT_EQ(isPermissionDeniedResponse(&r), c.denied) << c.status << " " << c.body << " " << c.path;
    }
    EXPECT_FALSE(isPermissionDeniedResponse(nullptr));
}

TEST(PermissionDeniedTest, BumpsTheCounterForRepliesAndErrors) {
    FakeWebService service;
    service.route("GET", "/api/a", FakeReply::json(Json{{"success", false}, {"message", "error_permission_denied"}}));
    service.route("GET", "/api/b", FakeReply::json(Json{{"message", "error_permission_denied"}}, 403));
    service.route("GET", "/api/c", FakeReply::json(Json{{"success", true}}));
    PermissionDeniedTick tick;
    HttpClientOptions options;
    options.baseUrl = service.url();
    auto client = HttpClient::create(options, {std::make_shared<PermissionDeniedInterceptor>([&] { tick.bump(); })});
    EXPECT_TRUE(awaitTask(client->get("a")).value);
    EXPECT_EQ(tick.state(), 1);
    auto refused = awaitTask(client->get("b")).errorAs<HttpError>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode(), 403);  // passed on unchanged
    EXPECT_EQ(tick.state(), 2);
    EXPECT_TRUE(awaitTask(client->get("c")).value);
    EXPECT_EQ(tick.state(), 2);
}

}  // namespace
}  // namespace vyk
