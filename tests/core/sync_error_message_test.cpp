/*
 * Checks how failures become messages for the user, first from raw texts, then from real requests
 * to a local fake service, and last from errors built by hand. The description of an HttpError
 * links the parts: the retry rule and syncErrorMessage both work from that text alone, while
 * serverErrorReason takes the exception itself. A change in the wording of the description can
 * therefore alter retries as well as messages.
 */
#include "core/sync_error_message.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <chrono>

#include "data/remote/http_client.h"
#include "data/remote/http_error.h"
#include "data/sync/sync_backoff.h"
#include "domain/json.h"
#include "l10n/app_localizations.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"
#include "support/tcp_capture_server.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

using test::en;
using test::vi;

// English is passed explicitly, so the result does not depend on the language the application is
// set to.
QString message(const char* raw) {
    return syncErrorMessage(QString::fromUtf8(raw), &en());
}

TEST(SyncErrorMessage, TableOfTexts) {
    // Some rows carry arguments after the code. For the store right they are split at "|", and a
    // missing one is left empty, which explains the double spaces in the expected text. For the
    // debt code they are split at commas and blank entries are dropped, so "PT001, , PT002" gives
    // two receipts. Where a text holds two codes, as in the row with HTTP 502, the leading one
    // decides and the rest is quoted.
    struct Case {
        const char* raw;
        const char* expected;
    } cases[] = {
        {"", "Unknown error"},
        {"   ", "Unknown error"},
        {"HttpError [bad response]: The server answered with status code of 503",
         "The server is temporarily not responding (HTTP 503) — will resend automatically"},
        // A 4xx status falls through the tables and comes back trimmed.
        {"  HttpError [bad response]: The server answered with status code of 404 ",
         "HttpError [bad response]: The server answered with status code of 404"},
        {"HttpError [connection timeout]: no connection within 30 s",
         "Lost connection to the server — will resend automatically when back online"},
        {"HttpError [receive timeout]: no reply",
         "Lost connection to the server — will resend automatically when back online"},
        {"HttpError [connection error]: Connection refused",
         "Lost connection to the server — will resend automatically when back online"},
        {"HttpError [unknown]: SocketException: reset",
         "Lost connection to the server — will resend automatically when back online"},
        {"pos_error_no_sale_right_at_store: Shop A | cashier1",
         "This document was made at store Shop A — account cashier1 has no sales permission there. Ask the owner to "
         "give account cashier1 a sales role (NVBH, NVTN or QLCH) at Shop A in the back office, then sign in again as "
         "cashier1 and press \"Fix error\" — another account cannot send it on their behalf"},
        {"pos_error_no_sale_right_at_store — Shop A",
         "This document was made at store Shop A — account  has no sales permission there. Ask the owner to give "
         "account  a sales role (NVBH, NVTN or QLCH) at Shop A in the back office, then sign in again as  and press "
         "\"Fix error\" — another account cannot send it on their behalf"},
        {"error_invoice_collected_debt: PT001, , PT002",
         "Do not revise the bill that has been debited on the receipt PT001, PT002"},
        {"error_permission_denied / pos_error_permission_denied",
         "Rejected by the server: the signed-in account is not allowed to do this at the store. Ask the owner or a "
         "manager to check the permissions, then press \"Sync now\""},
        {"pos_error_server_unavailable: HTTP 502 error_order_invalid_detail_price",
         "The server is temporarily not responding (HTTP 502 error_order_invalid_detail_price) — will resend "
         "automatically"},
        {"Unauthorized.", "Your sign-in session has expired — sign in again to sync"},
        {"something odd", "something odd"},
    };
    // Both texts are read as UTF-8 because they contain long dashes. The raw text is printed on a
    // mismatch to show which row failed.
    for (const auto& c : cases) EXPECT_EQ(message(c.raw), QString::fromUtf8(c.expected)) << c.raw;
    // A missing text gives the same kind of message as a blank one, here in the other language.
    EXPECT_EQ(syncErrorMessage(std::nullopt, &vi()), QStringLiteral("Lỗi không rõ"));
}

/// A real failure of the HTTP client against the local fake service.
class RealFailures : public ::testing::Test {
protected:
    // The client is made for this one request, so each row can bring its own options. It lives
    // until awaitTask has returned, which is as long as the request needs it.
    std::exception_ptr failureOf(HttpClientOptions options, const QString& path) {
        auto result = test::awaitTask(HttpClient::create(std::move(options))->get(path));
        EXPECT_TRUE(result.error);
        return result.error;
    }
    // An exception that is not an HttpError gives an empty text, which then fails the prefix check
    // in the test below.
    static QString description(std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const HttpError& e) {
            return e.description();
        } catch (...) {
        }
        return {};
    }

    test::FakeWebService service;
};

TEST_F(RealFailures, DescriptionsReachTheRetryRuleAndTheTexts) {
    HttpClientOptions options;
    options.baseUrl = service.url();
    // Short limits keep the stalled request from holding up the test; it can only end through the
    // receive timeout.
    options.connectTimeout = 300ms;
    options.receiveTimeout = 300ms;
    const QString host = QStringLiteral("127.0.0.1:%1").arg(service.port());

    service.route("GET", "/api/stall", test::FakeReply::stall());
    service.route("GET", "/api/busy", test::FakeReply::json(Json::object(), 503));
    service.route("GET", "/api/missing", test::FakeReply::json(Json::object(), 404));
    // A port with no listener makes the connection itself fail, in contrast to the stalled route,
    // where the connection succeeds and the reply never comes. Zero would mean that no port was
    // found.
    const quint16 closedPort = test::TcpCaptureServer::closedPort();
    ASSERT_NE(closedPort, 0);
    // Copied after the timeouts were set, so only the address differs from the other requests.
    HttpClientOptions closed = options;
    closed.baseUrl = QStringLiteral("http://127.0.0.1:%1/api/").arg(closedPort);

    struct Case {
        std::exception_ptr error;
        bool transient;
        QString syncText;
        QString reason;
    };
    // A stalled reply and a refused connection share this sync text; only the reason tells them
    // apart.
    const QString lost = QStringLiteral("Lost connection to the server — will resend automatically when back online");
    // Kept in a variable because the row needs it twice: a 404 has no sync text of its own, so its
    // trimmed description is what the user gets.
    const std::exception_ptr missing = failureOf(options, QStringLiteral("missing"));
    Case cases[] = {
        {failureOf(options, QStringLiteral("stall")), true, lost,
         QStringLiteral("the server ") + host +
             QStringLiteral(" did not respond in time — the network is slow or "
                            "unstable")},
        {failureOf(closed, QStringLiteral("x")), true, lost,
         QStringLiteral("this device cannot connect to the server 127.0.0.1:%1 — check the Wi-Fi/4G or the network "
                        "firewall")
             .arg(closedPort)},
        {failureOf(options, QStringLiteral("busy")), true,
         QStringLiteral("The server is temporarily not responding (HTTP 503) — will resend automatically"),
         QStringLiteral("the server ") + host + QStringLiteral(" returned HTTP error 503")},
        {missing, false, description(missing).trimmed(),
         QStringLiteral("the server ") + host + QStringLiteral(" returned HTTP error 404")},
    };
    // One failure goes through all the steps. The prefix is checked first because the raw texts in
    // the table above start the same way, which ties those samples to what the client really
    // produces. A 503 must count as worth retrying and a 404 must not.
    for (const auto& c : cases) {
        const QString text = description(c.error);
        EXPECT_TRUE(text.startsWith(QStringLiteral("HttpError ["))) << text.toStdString();
        EXPECT_EQ(SyncBackoff::isTransient(text), c.transient) << text.toStdString();
        EXPECT_EQ(syncErrorMessage(text, &en()), c.syncText) << text.toStdString();
        EXPECT_EQ(serverErrorReason(en(), c.error), c.reason) << text.toStdString();
    }
}

TEST(ServerErrorReason, HostPortsCausesAndOtherFailures) {
    // The request path carries no host, so the name in the message has to come from the base URL.
    auto timeoutAt = [](const QString& base) {
        HttpRequest request;
        request.baseUrl = base;
        request.path = QStringLiteral("x");
        return std::make_exception_ptr(HttpError(HttpErrorKind::receiveTimeout, QStringLiteral("slow"), request));
    };
    // 443 is the default port of https and is left out of the message, while 8443 is shown because
    // the host name alone would not identify the server.
    EXPECT_EQ(serverErrorReason(en(), timeoutAt(QStringLiteral("https://api.example.vn:443/api/"))),
              QStringLiteral("the server api.example.vn did not respond in time — the network is slow or unstable"));
    EXPECT_EQ(
        serverErrorReason(en(), timeoutAt(QStringLiteral("https://api.example.vn:8443/api/"))),
        QStringLiteral("the server api.example.vn:8443 did not respond in time — the network is slow or unstable"));

    HttpRequest request;
    request.baseUrl = QStringLiteral("https://api.example.vn/api/");
    // Builds an error with a chosen kind and cause, to reach cases such as a failed name lookup or
    // a refused certificate without a network.
    auto withCause = [&](HttpErrorKind kind, HttpErrorCause cause) {
        return std::make_exception_ptr(HttpError(kind, QStringLiteral("boom"), request, std::nullopt, cause));
    };
    EXPECT_EQ(serverErrorReason(en(), withCause(HttpErrorKind::connectionError, HttpErrorCause::hostNotFound)),
              QStringLiteral("this device cannot look up the server address api.example.vn (DNS error) — check that "
                             "its Wi-Fi/4G can reach the Internet"));
    // The cause is enough to pick the text: the kind is unknown here, and the certificate message
    // still appears.
    EXPECT_EQ(serverErrorReason(en(), withCause(HttpErrorKind::unknown, HttpErrorCause::tls)),
              QStringLiteral("this device does not accept the security certificate of api.example.vn — check the "
                             "device date and time"));
    // A cancelled request without a cause has no sentence of its own, so its description is shown
    // instead.
    EXPECT_TRUE(serverErrorReason(en(), withCause(HttpErrorKind::cancel, HttpErrorCause::none))
                    .startsWith(QStringLiteral("HttpError [cancel]")));

    // Other exceptions show their own message, cut to 60 characters plus an ellipsis: 80 letters
    // go in and 61 characters come out.
    const std::string eighty(80, 'a');
    EXPECT_EQ(serverErrorReason(en(), std::make_exception_ptr(std::runtime_error(eighty))),
              QString(60, 'a') + QChar(0x2026));
}

}  // namespace
}  // namespace vyk
