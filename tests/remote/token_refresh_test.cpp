/*
 * Checks how the API client reacts to a 401: when it refreshes the bearer token, when it repeats
 * the request, and when it declares the session rejected. The fixture builds the client on a fake
 * service with a token that starts as "old-token", and the items route accepts "new-token" alone.
 * A reply with the code token_expired starts a refresh, whose result is stored in the token
 * notifier and used for one repeat. Other 401 codes, or a refresh that is itself refused with 401,
 * set the rejected flag, which a new token clears.
 */
#include <gtest/gtest.h>

#include "core/app_log.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client_providers.h"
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
using test::RecordedRequest;

// This code is what makes a 401 worth a refresh; the tests with other codes expect no refresh
// call.
const Json kExpired = Json{{"code", "token_expired"}};

/// The current API client as the application builds it, on a fake service.
class TokenRefreshTest : public ::testing::Test {
protected:
    // The strategy reads the token through a lambda when it is asked, so the client can be built
    // before the token is set and later changes take effect without rebuilding it.
    void SetUp() override {
        AppLog::reset();
        ApiConfig config;
        config.v3BaseUrl = service.url();
        auto auth =
            std::make_shared<AuthInterceptor>(std::make_shared<TokenAuthStrategy>([this] { return token.state(); }));
        client = makeV3HttpClient(config, auth, token, rejected, tick);
        token.set(QStringLiteral("old-token"));
    }
    void TearDown() override { AppLog::reset(); }

    /// Answers 200 to the new token and `refusal` to anything else.
    void routeItems(const Json& refusal = kExpired) {
        // The handler keeps its own copy of the refusal because it runs after this function has
        // returned. One test calls routeItems() again with another body and relies on the later
        // route taking over.
        service.route("GET", "/api/items", [refusal](const RecordedRequest& request) {
            if (request.header("Authorization") == "Bearer new-token") return FakeReply::json(Json{{"ok", true}});
            return FakeReply::json(refusal, 401);
        });
    }

    int refreshCalls() const { return service.count("POST", "/api/auth/refresh"); }

    test::LogCapture log;
    FakeWebService service;
    AuthTokenNotifier token;
    // Built from token, so token has to be declared above it.
    SessionRejectedNotifier rejected{token};
    PermissionDeniedTick tick;
    // Declared last and therefore released first, while the service and the notifiers it was built
    // with still exist.
    std::shared_ptr<HttpClient> client;
};

// The client is taken by value so that the coroutine keeps it alive while suspended. Awaiting one
// after another does not serialize the requests, as they have already started. A failed request
// throws at its co_await and leaves the caller without a value.
QCoro::Task<int> threeAtOnce(std::shared_ptr<HttpClient> client) {
    // Tasks start at once: the three requests are in flight together.
    auto a = client->get("items");
    auto b = client->get("items");
    auto c = client->get("items");
    int ok = 0;
    ok += (co_await a).statusCode == 200;
    ok += (co_await b).statusCode == 200;
    ok += (co_await c).statusCode == 200;
    co_return ok;
}

TEST_F(TokenRefreshTest, ThreeExpiredRequestsShareOneRefresh) {
    routeItems();
    // The 200 ms delay holds the refresh open while the other 401 replies arrive, so those
    // requests have to join the running refresh instead of starting their own.
    service.route("POST", "/api/auth/refresh", FakeReply::json(Json{{"token", "new-token"}}).withDelay(200));
    int stored = 0;
    // Connected after SetUp() has stored the old token, so the count covers just the change made
    // by the refresh.
    QObject::connect(&token, &AuthTokenNotifier::changed, [&] { ++stored; });

    const auto result = awaitTask(threeAtOnce(client));
    ASSERT_TRUE(result.value) << "the three requests did not all succeed";
    EXPECT_EQ(*result.value, 3);
    EXPECT_EQ(refreshCalls(), 1);
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(token.state(), QStringLiteral("new-token"));
    EXPECT_FALSE(rejected.state());

    const auto items = service.requestsTo("GET", "/api/items");
    // Three refused requests and three repeats make six, and exactly three of them must carry the
    // new token.
    ASSERT_EQ(items.size(), 6);
    int repeats = 0;
    for (const auto& item : items) repeats += item.header("Authorization") == "Bearer new-token";
    EXPECT_EQ(repeats, 3);
    // The refresh carries the old token, which the bearer strategy leaves alone.
    EXPECT_EQ(service.requestsTo("POST", "/api/auth/refresh").first().header("Authorization"),
              QByteArray("Bearer old-token"));
    EXPECT_TRUE(service.requestsTo("POST", "/api/auth/refresh").first().body.isEmpty());
    EXPECT_EQ(log.count("auth", "token refreshed after 401"), 1);
    EXPECT_TRUE(AppLog::secrets().contains("new-token"));

    // A refreshed request leaves a line for the 401, the refresh and the repeat.
    int http401 = 0, refreshLines = 0, repeated = 0;
    // The comparisons add 0 or 1, so each counter ends as the number of log lines that start with
    // that method, path and status.
    for (const auto& line : log.withTag("http")) {
        http401 += line.message.startsWith("GET /api/items 401");
        refreshLines += line.message.startsWith("POST /api/auth/refresh 200");
        repeated += line.message.startsWith("GET /api/items 200");
    }
    EXPECT_EQ(http401, 3);
    EXPECT_EQ(refreshLines, 1);
    EXPECT_EQ(repeated, 3);
}

// The route refuses the new token as well, again with token_expired. One refresh and one repeat
// are the limit: two item requests in all, and then the session is rejected.
TEST_F(TokenRefreshTest, ARepeatIsNeverRefreshedAgain) {
    service.route("GET", "/api/items", FakeReply::json(kExpired, 401));
    service.route("POST", "/api/auth/refresh", FakeReply::json(Json{{"token", "new-token"}}));
    const auto error = awaitTask(client->get("items")).errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 401);
    // The caller sees the error of the repeat, not of the first attempt, as the new token in its
    // request shows.
    EXPECT_EQ(error->request().headers.value("Authorization"), QByteArray("Bearer new-token"));
    EXPECT_EQ(refreshCalls(), 1);
    EXPECT_EQ(service.count("GET", "/api/items"), 2);
    EXPECT_TRUE(rejected.state());
}

TEST_F(TokenRefreshTest, SignInAndRefreshPathsPassThrough) {
    // Both routes answer with the code that would start a refresh on another path, so passing
    // through must depend on the path.
    for (const char* path : {"/api/auth/login", "/api/auth/refresh"})
        service.route("POST", path, FakeReply::json(Json{{"code", "token_expired"}}, 401));
    for (const char* path : {"auth/login", "/auth/login", "auth/refresh"}) {
        HttpRequest request;
        request.method = "POST";
        request.path = QString::fromLatin1(path);
        // Turns the entry with a leading slash into a full address, so the sign-in path is tested
        // both relative to the base address and as an absolute one.
        if (request.path.startsWith('/')) request.path = service.url() + request.path.mid(1);
        const auto error = awaitTask(client->send(request)).errorAs<HttpError>();
        ASSERT_TRUE(error) << path;
        EXPECT_EQ(error->statusCode(), 401) << path;
    }
    EXPECT_EQ(refreshCalls(), 1);  // only the direct call above
    EXPECT_FALSE(rejected.state());
}

TEST_F(TokenRefreshTest, OtherRefusalsOfTheCurrentTokenRejectTheSession) {
    int round = 0;
    // An empty object has no code at all and token_revoked is a different one; both mean that a
    // refresh would not help.
    for (const Json& body : {Json::object(), Json{{"code", "token_revoked"}}}) {
        routeItems(body);
        // The tokens of both rounds, "old-token-1" and "old-token-2", differ from "new-token", so
        // the items route refuses them.
        token.set(QStringLiteral("old-token-%1").arg(++round));  // a new token clears the flag
        ASSERT_FALSE(rejected.state());
        const auto error = awaitTask(client->get("items")).errorAs<HttpError>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->statusCode(), 401);
        EXPECT_TRUE(rejected.state()) << body.dump();
    }
    EXPECT_EQ(refreshCalls(), 0);
}

// With a missing or an empty token there is no session to renew or reject, so even token_expired
// goes straight to the caller.
TEST_F(TokenRefreshTest, NoBearerNoAction) {
    routeItems();
    token.set(std::nullopt);
    EXPECT_EQ(awaitTask(client->get("items")).errorAs<HttpError>()->statusCode(), 401);
    token.set(QString());
    EXPECT_EQ(awaitTask(client->get("items")).errorAs<HttpError>()->statusCode(), 401);
    EXPECT_EQ(refreshCalls(), 0);
    EXPECT_FALSE(rejected.state());
}

// A 200 without a token is treated as a passing fault: the old token stays, the session is not
// rejected, and the next expired request asks again, which makes two refresh calls.
TEST_F(TokenRefreshTest, ARefreshWithoutATokenLeavesTheOldOneAndTriesAgainNextTime) {
    routeItems();
    service.route("POST", "/api/auth/refresh", FakeReply::json(Json{{"ok", true}}));
    EXPECT_EQ(awaitTask(client->get("items")).errorAs<HttpError>()->statusCode(), 401);
    EXPECT_EQ(token.state(), QStringLiteral("old-token"));
    EXPECT_FALSE(rejected.state());
    EXPECT_EQ(log.count("auth", "token refresh returned no token"), 1);
    EXPECT_EQ(awaitTask(client->get("items")).errorAs<HttpError>()->statusCode(), 401);
    EXPECT_EQ(refreshCalls(), 2);
}

// Unlike the reply without a token, a 401 from the refresh path itself ends the session. The old
// token is still left in place; the flag alone reports it.
TEST_F(TokenRefreshTest, ARefreshRefusedWithUnauthorizedRejectsTheSession) {
    routeItems();
    service.route("POST", "/api/auth/refresh", FakeReply::json(Json{{"code", "token_invalid"}}, 401));
    EXPECT_EQ(awaitTask(client->get("items")).errorAs<HttpError>()->statusCode(), 401);
    EXPECT_TRUE(rejected.state());
    EXPECT_EQ(token.state(), QStringLiteral("old-token"));
    EXPECT_EQ(log.count("auth", "token refresh failed"), 1);
}

TEST_F(TokenRefreshTest, SigningOutDuringARefreshDropsTheNewToken) {
    routeItems();
    // The user signs out while the refresh call is on its way.
    service.route("POST", "/api/auth/refresh", [this](const RecordedRequest&) {
        // The handler clears the token before its delayed reply leaves, so the new token arrives
        // when nobody is signed in. Storing it would sign the user in again.
        token.set(std::nullopt);
        return FakeReply::json(Json{{"token", "new-token"}}).withDelay(100);
    });
    const auto error = awaitTask(client->get("items")).errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 401);
    // The original 401 is handed back: its request still carries the old token, and the single
    // item request below shows that nothing was repeated.
    EXPECT_EQ(error->request().headers.value("Authorization"), QByteArray("Bearer old-token"));
    EXPECT_FALSE(token.state());
    EXPECT_FALSE(rejected.state());
    EXPECT_EQ(service.count("GET", "/api/items"), 1);
}

TEST_F(TokenRefreshTest, ALateRequestWithTheReplacedTokenIsRepeatedWithoutAnotherRefresh) {
    routeItems();
    service.route("POST", "/api/auth/refresh", FakeReply::json(Json{{"token", "new-token"}}));
    ASSERT_TRUE(awaitTask(client->get("items")).value);
    // A request that left with the old token before the refresh landed.
    HttpRequest late;
    late.path = QStringLiteral("items");
    // Setting the header by hand imitates the late request, because the strategy would otherwise
    // add the current token. The refused token differs from the current one, so a repeat with the
    // current one is enough.
    late.headers.set("Authorization", "Bearer old-token");
    const auto reply = awaitTask(client->send(late));
    ASSERT_TRUE(reply.value);
    EXPECT_EQ(refreshCalls(), 1);
}

// The form has to be produced a second time for the repeat. The 5000-byte file would reveal a body
// that was already consumed or cut short.
TEST_F(TokenRefreshTest, AMultipartRequestIsRepeatedWithItsWholeForm) {
    service.route("POST", "/api/product/image", [](const RecordedRequest& request) {
        if (request.header("Authorization") != "Bearer new-token") return FakeReply::json(kExpired, 401);
        return FakeReply::json(Json{{"ok", true}});
    });
    service.route("POST", "/api/auth/refresh", FakeReply::json(Json{{"token", "new-token"}}));
    MultipartForm form;
    form.addField("productId", "P1");
    form.addFile("file", QByteArray(5000, 'j'), "p1.jpg", "image/jpeg");
    HttpRequest upload;
    upload.method = "POST";
    upload.path = QStringLiteral("product/image");
    upload.body = HttpBody::form(form);
    ASSERT_TRUE(awaitTask(client->send(upload)).value);

    const auto sent = service.requestsTo("POST", "/api/product/image");
    ASSERT_EQ(sent.size(), 2);
    for (const auto& request : sent) {
        const QByteArray type = request.header("Content-Type");
        // Takes what follows the first equals sign of the Content-Type. It is read separately for
        // both requests, so the repeat may use a new boundary as long as its header and body
        // agree.
        const QByteArray boundary = type.mid(type.indexOf('=') + 1);
        EXPECT_TRUE(request.body.startsWith("--" + boundary + "\r\n"));
        EXPECT_TRUE(request.body.contains(QByteArray(5000, 'j')));
        // In a multipart body a blank line separates the headers of a part from its value, hence
        // the two line breaks before P1.
        EXPECT_TRUE(request.body.contains("name=\"productId\"\r\n\r\nP1\r\n"));
    }
}

}  // namespace
}  // namespace vyk
