#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTcpServer>

#include "data/remote/http_client.h"
#include "data/remote/log_interceptor.h"
#include "domain/json.h"
#include "log_capture.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

class LogInterceptorTest : public ::testing::Test {
protected:
    std::shared_ptr<HttpClient> client() {
        HttpClientOptions options;
        options.baseUrl = service.url();
        return HttpClient::create(options, {std::make_shared<LogInterceptor>()});
    }

    QStringList httpLines() const {
        QStringList lines;
        for (const auto& line : log.withTag("http")) lines << line.message;
        return lines;
    }

    test::LogCapture log;
    FakeWebService service;
};

TEST_F(LogInterceptorTest, OneLinePerReplyAndFailure) {
    service.route("POST", "/api/invoice/search", FakeReply::json(Json{{"data", Json::array()}}));
    service.route("POST", "/api/invoice/save",
                  FakeReply::json(Json{{"success", false}, {"message", "error_code_used"}}, 400));
    auto http = client();
    HttpRequest search;
    search.method = "POST";
    search.path = QStringLiteral("invoice/search");
    search.query = {{"token", "abc"}};
    ASSERT_TRUE(awaitTask(http->send(search)).value);
    EXPECT_TRUE(awaitTask(http->post("invoice/save", HttpBody::json(Json{{"a", 1}}))).errorAs<HttpError>());

    const QStringList lines = httpLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QRegularExpression("^POST /api/invoice/search 200 \\d+ms$").match(lines[0]).hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(
        QRegularExpression("^POST /api/invoice/save 400 \\d+ms: \\{success: false, message: error_code_used\\}$")
            .match(lines[1])
            .hasMatch())
        << lines[1].toStdString();
    EXPECT_EQ(log.withTag("http")[0].level, log::Level::Info);
    EXPECT_EQ(log.withTag("http")[1].level, log::Level::Error);
}

TEST_F(LogInterceptorTest, QuietRequestsWriteNothing) {
    service.route("GET", "/api/util/ping", FakeReply::drop());
    HttpRequest ping;
    ping.path = QStringLiteral("util/ping");
    ping.extra.insert(QString(http_extra::logQuiet), true);
    EXPECT_TRUE(awaitTask(client()->send(ping)).errorAs<HttpError>());
    EXPECT_TRUE(httpLines().isEmpty());
}

TEST_F(LogInterceptorTest, NeverWritesCredentialsOrRequestBodies) {
    service.route("POST", "/api/auth/login", FakeReply::json(Json{{"message", "invalid_credentials"}}, 401));
    HttpRequest login;
    login.method = "POST";
    login.path = QStringLiteral("auth/login");
    login.headers.set("Authorization", "Basic c2VjcmV0LWJhc2ljLXZhbHVl");
    login.body = HttpBody::json(Json{{"username", "cashier"}, {"password", "hunter2-secret"}});
    EXPECT_TRUE(awaitTask(client()->send(login)).errorAs<HttpError>());
    const QStringList lines = httpLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].contains("hunter2"));
    EXPECT_FALSE(lines[0].contains("c2VjcmV0"));
    EXPECT_FALSE(lines[0].contains("cashier"));
    EXPECT_TRUE(lines[0].startsWith("POST /api/auth/login 401 "));
}

TEST_F(LogInterceptorTest, FailureTextsAreCutFlattenedAndStrippedOfQueries) {
    HttpRequest request;
    request.method = "GET";
    request.baseUrl = QStringLiteral("https://h/api/");
    request.path = QStringLiteral("prepaidcards/123/balance");

    HttpResponse reply;
    reply.request = request;
    reply.statusCode = 500;
    reply.dataKind = HttpResponse::DataKind::text;
    reply.text = QString(1000, QLatin1Char('a'));
    const QString cut = LogInterceptor::failureLine(HttpError(HttpErrorKind::badResponse, "x", request, reply));
    EXPECT_EQ(cut, QStringLiteral("GET /api/prepaidcards/[redacted]/balance 500 0ms: ") + QString(300, 'a'));

    reply.text = QStringLiteral("line one\n\n  line\ttwo");
    EXPECT_TRUE(LogInterceptor::failureLine(HttpError(HttpErrorKind::badResponse, "x", request, reply))
                    .endsWith("0ms: line one line two"));

    const QString offline = LogInterceptor::failureLine(
        HttpError(HttpErrorKind::connectionError,
                  "Error transferring https://h/api/x?session=zzz123&a=1 - server replied: Gone", request));
    EXPECT_EQ(offline, QStringLiteral("GET /api/prepaidcards/[redacted]/balance connectionError 0ms: "
                                      "Error transferring https://h/api/x - server replied: Gone"));
}

TEST_F(LogInterceptorTest, TimeOutsAreNamedByKind) {
    service.route("GET", "/api/slow", FakeReply::stall());
    HttpClientOptions options;
    options.baseUrl = service.url();
    options.receiveTimeout = std::chrono::milliseconds(200);
    auto http = HttpClient::create(options, {std::make_shared<LogInterceptor>()});
    EXPECT_TRUE(awaitTask(http->get("slow")).errorAs<HttpError>());
    const QStringList lines = httpLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("GET /api/slow receiveTimeout ")) << lines[0].toStdString();
}

TEST(LogInterceptorMaskTest, MasksTheSegmentAfterPrepaidCards) {
    const struct {
        const char* path;
        const char* masked;
    } cases[] = {
        {"/api/PrepaidCards/123", "/api/PrepaidCards/[redacted]"},
        {"/api/prepaidcards/123/balance", "/api/prepaidcards/[redacted]/balance"},
        {"/api/prepaidcards", "/api/prepaidcards"},
        {"/api/prepaidcards/", "/api/prepaidcards/"},
        {"/api/customers/123", "/api/customers/123"},
    };
    for (const auto& c : cases) EXPECT_EQ(LogInterceptor::maskPath(c.path), QString(c.masked)) << c.path;
}

}  // namespace
}  // namespace vyk
