/*
 * Checks which addresses count as this computer and how the check installed with setOutboundCheck
 * gates requests made through HttpClient. The first test asks the classifier directly. The fixture
 * tests install a check, send a ping to a fake service and then look at both the result and what
 * the service received. The check outlives the test that set it, so TearDown has to install the
 * usual one again.
 */
#include <gtest/gtest.h>

#include "data/remote/http_client.h"
#include "data/remote/outbound_check.h"
#include "domain/json.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"
#include "support/loopback_defaults.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

TEST(OutboundCheck, ThisComputerIsLocalhostAndTheLoopbackRanges) {
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8080/api/", true}, {"http://127.8.9.10/", true},   {"https://localhost/", true},
        {"http://LOCALHOST:9/", true},        {"http://[::1]:9/", true},      {"https://api.example.com/", false},
        {"http://10.0.0.1/", false},          {"http://192.168.1.5/", false}, {"http://[::2]/", false},
        {"http://localhost.example/", false}, {"file:///tmp/x", false},
    };
    for (const auto& [address, expected] : cases) EXPECT_EQ(isThisComputer(QUrl(QString::fromLatin1(address))), expected) << address;
}

/// Puts the test main's check back when a test replaced it.
class OutboundCheckTest : public ::testing::Test {
protected:
    void TearDown() override { setOutboundCheck(test::thisComputerOnly()); }
    FakeWebService service;
};

TEST_F(OutboundCheckTest, ARefusedAddressFailsUnsentAsAConnectionError) {
    service.route("GET", "/api/util/ping", FakeReply::json(Json{{"success", true}}));
    QList<QUrl> asked;
    // The lambda holds a reference to the local list, so no request may be made between the end of
    // this body and TearDown, which replaces the check.
    setOutboundCheck([&asked](const QUrl& url) {
        asked.append(url);
        return false;
    });
    HttpClientOptions options;
    options.baseUrl = service.url();
    const auto result = awaitTask(HttpClient::create(options)->get("util/ping"));

    const auto error = result.errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::connectionError);
    // The route above would have answered, so an empty list shows that the refusal came before
    // anything was sent.
    EXPECT_TRUE(service.requests().isEmpty());
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front().path(), QStringLiteral("/api/util/ping"));
}

TEST_F(OutboundCheckTest, WithoutACheckEveryAddressMayLeave) {
    service.route("GET", "/api/util/ping", FakeReply::json(Json{{"success", true}}));
    // An empty function means no check at all, so even an address outside this computer is
    // allowed.
    setOutboundCheck({});
    EXPECT_TRUE(outboundAllowed(QUrl(QStringLiteral("https://api.example.com/"))));
    HttpClientOptions options;
    options.baseUrl = service.url();
    const auto result = awaitTask(HttpClient::create(options)->get("util/ping"));
    EXPECT_FALSE(result.errorAs<HttpError>());
    EXPECT_EQ(service.requests().size(), 1);
}

}  // namespace
}  // namespace vyk
