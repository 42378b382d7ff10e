/*
 * Checks how the support chat and back-office gateways turn server replies into either a value or
 * a typed refusal. The shared fixture supplies a fake service and the API client; a case queues
 * one reply, runs the gateway call and then looks at the result and at the request that was
 * recorded. Chat failures carry a reason and an optional HTTP status, while back-office refusals
 * carry a message. Two rules about secrets are checked as well: the chat token is registered with
 * the log, and the back-office address stays out of it.
 */
#include "data/remote/v3/back_office_gateway_v3.h"
#include "data/remote/v3/support_chat_gateway_v3.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/back_office_url_refused.h"
#include "domain/errors/support_chat_unavailable.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class SupportChatBackOfficeTest : public test::V3GatewayTest {
protected:
    // The gateway gets two clients: the fixture's API client and a plain one whose 300 ms timeout
    // lets the stalled reply fail quickly. The doubled slash at the end of the chat address is
    // deliberate input; the path expected in the availability test has a single one.
    SupportChatGatewayV3 chat() {
        HttpClientOptions options;
        options.receiveTimeout = std::chrono::milliseconds(300);
        return SupportChatGatewayV3(client, HttpClient::create(options), service.url("/chat//"));
    }
};

TEST_F(SupportChatBackOfficeTest, Availability) {
    auto gateway = chat();
    const QString path = QStringLiteral("/chat/api/v1/public/chat/availability");
    // Queues the reply before the call, so each use consumes exactly the answer it was given.
    const auto available = [&](FakeReply reply) {
        service.enqueue("GET", path, std::move(reply));
        return awaitTask(gateway.isAvailable(QStringLiteral("W1")));
    };
    // The flag is accepted at the top level or inside a data object. The text "true" is not the
    // boolean and counts as unavailable, and so does a 404.
    EXPECT_TRUE(*available(FakeReply::json(j(R"({"available":true})"))).value);
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("widget_key"), QStringLiteral("W1"));
    EXPECT_TRUE(*available(FakeReply::json(j(R"({"data":{"available":true}})"))).value);
    EXPECT_FALSE(*available(FakeReply::json(j(R"({"available":"true"})"))).value);
    EXPECT_FALSE(*available(FakeReply::json(j("{}"), 404)).value);
    // No answer at all is kept apart from a "no": it raises an error with the reason "network"
    // instead of returning false.
    const auto timedOut = available(FakeReply::stall());
    ASSERT_TRUE(timedOut.errorAs<SupportChatUnavailable>());
    EXPECT_EQ(timedOut.errorAs<SupportChatUnavailable>()->reason(), QStringLiteral("network"));
}

TEST_F(SupportChatBackOfficeTest, TicketsAndTheirRefusals) {
    auto gateway = chat();
    // The token comes with spaces around it and the lifetime as text; the ticket must hold the
    // trimmed token and the number 3600.
    service.enqueue("POST", "/api/auth/chat-token",
                    FakeReply::json(j(R"({"success":true,"data":{"token":" chat-secret-123 ","widget_key":"W1",
                                          "expires_in":"3600"}})")));
    const auto ticket = awaitTask(gateway.issueToken(QStringLiteral("Quầy 1"), QStringLiteral("7"))).value;
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->token, QStringLiteral("chat-secret-123"));
    EXPECT_EQ(ticket->expiresIn, 3600);
    // Registering the token as a secret is part of issuing the ticket, so the caller has no
    // separate step to remember.
    EXPECT_TRUE(AppLog::secrets().contains(QStringLiteral("chat-secret-123")));
    EXPECT_EQ(service.requests().last().json(), j(R"({"locationId":"7","deviceName":"Quầy 1"})"));

    // A successful reply with a blank widget_key is as useless as one without success or message,
    // and both give "invalid_response". A server message becomes the reason after trimming, so "
    // chat_off " gives "chat_off". A body that is not JSON falls back to the status, as in "HTTP
    // 502". The status is kept even when it is 200.
    const struct {
        FakeReply reply;
        const char* reason;
        std::optional<int> status;
    } cases[] = {
        {FakeReply::json(j(R"({"success":true,"data":{"token":"t","widget_key":" "}})")), "invalid_response", 200},
        {FakeReply::json(j(R"({"success":false,"message":" chat_off "})")), "chat_off", 200},
        {FakeReply::json(j(R"({"success":false})")), "invalid_response", 200},
        {FakeReply::json(j(R"({"message":"error_permission_denied"})"), 403), "error_permission_denied", 403},
        {FakeReply::text("<html>bad gateway</html>", 502, "text/html"), "HTTP 502", 502},
    };
    for (const auto& c : cases) {
        service.enqueue("POST", "/api/auth/chat-token", c.reply);
        const auto error = awaitTask(gateway.issueToken(QStringLiteral("Quầy 1"), QStringLiteral("7")))
                               .errorAs<SupportChatUnavailable>();
        ASSERT_TRUE(error) << c.reason;
        EXPECT_EQ(error->reason(), QString::fromLatin1(c.reason));
        EXPECT_EQ(error->statusCode(), c.status);
    }
}

TEST_F(SupportChatBackOfficeTest, BackOfficeAddressIsCheckedAndNeverLogged) {
    BackOfficeGatewayV3 gateway(client);
    // Location "0" stands for no store. The call must fail before anything is sent, which the
    // empty request list confirms.
    EXPECT_TRUE(awaitTask(gateway.backOfficeUrl(QStringLiteral("0"))).errorAs<v3::StoreScopeMissing>());
    EXPECT_TRUE(service.requests().isEmpty());

    const QString secretUrl = QStringLiteral("https://admin.example.vn/sso?ticket=one-time-abcdef");
    service.enqueue("GET", "/api/pos/back-office-url",
                    FakeReply::json(Json{{"success", true}, {"data", {{"url", secretUrl.toStdString()}}}}));
    EXPECT_EQ(*awaitTask(gateway.backOfficeUrl(QStringLiteral("7"))).value, secretUrl);
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("locationId"), QStringLiteral("7"));
    // Searches for a part of the ticket rather than the whole address, so that a shortened or
    // re-encoded address in a log line would be found too.
    for (const auto& line : log.lines())
        EXPECT_FALSE(line.message.contains(QStringLiteral("one-time"))) << line.message.toStdString();

    // An address must use https and carry no user name or password; plain http, embedded
    // credentials and a javascript address all end as "back_office_url_insecure". A reply without
    // an address has its own message, and an empty 500 falls back to "HTTP 500". The last row uses
    // the delimiter x because its text contains a parenthesis followed by a quote, which would end
    // an ordinary raw string.
    const struct {
        FakeReply reply;
        const char* message;
    } refusals[] = {
        {FakeReply::json(j(R"({"success":true,"data":{}})")), "back_office_url_endpoint_missing"},
        {FakeReply::json(j(R"({"success":false,"message":"no_access"})")), "no_access"},
        {FakeReply::empty(500), "HTTP 500"},
        {FakeReply::json(j(R"({"data":{"url":"http://admin.example.vn/sso?t=1"}})")), "back_office_url_insecure"},
        {FakeReply::json(j(R"({"data":{"url":"https://user:pw@admin.example.vn/"}})")), "back_office_url_insecure"},
        {FakeReply::json(j(R"x({"data":{"url":"javascript:alert(1)"}})x")), "back_office_url_insecure"},
    };
    for (const auto& c : refusals) {
        service.enqueue("GET", "/api/pos/back-office-url", c.reply);
        const auto error = awaitTask(gateway.backOfficeUrl(QStringLiteral("7"))).errorAs<BackOfficeUrlRefused>();
        ASSERT_TRUE(error) << c.message;
        EXPECT_EQ(error->message(), QString::fromLatin1(c.message));
    }
}

}  // namespace
}  // namespace vyk
