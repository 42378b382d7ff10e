/*
 * Runs openBackOffice against a scripted gateway and checks how each attempt ends: with an address
 * handed to the opener, or with a message to the user. A test first sets the gateway's answer, the
 * token or the opener, then calls run(), which wires those members into the services and waits for
 * the task. What happened is read back from opened, snacks, the gateway's locations and the
 * captured log. These records add up over several runs within one test, so a test that runs twice
 * clears what it compares exactly.
 */
#include <gtest/gtest.h>

#include "application/orders/back_office_link.h"
#include "domain/errors/back_office_url_refused.h"
#include "domain/gateway/back_office_gateway.h"
#include "hardware/wait_for_task.h"
#include "orders/orders_fakes.h"
#include "support/test_languages.h"

using namespace Qt::StringLiterals;

namespace vyk {

namespace {

using testing::waitForTask;

class ScriptedBackOffice final : public BackOfficeGateway {
public:
    std::function<std::optional<QString>()> answer = [] { return std::optional<QString>(); };
    std::vector<QString> locations;
    QCoro::Task<std::optional<QString>> backOfficeUrl(QString locationId) override {
        // Recorded before the answer runs, so the location is kept even when the answer throws.
        // The throw happens inside the coroutine and reaches the caller when it awaits the task,
        // as a failed request would.
        locations.push_back(locationId);
        co_return answer();
    }
};

const QString kBackOfficeToken = u"tok-SECRET-1234567890"_s;

struct BackOfficeFixture : ::testing::Test {
    std::shared_ptr<ScriptedBackOffice> gateway = std::make_shared<ScriptedBackOffice>();
    QString token = kBackOfficeToken;
    std::vector<QUrl> opened;
    // A test that puts its own opener here also gives up the recording in opened.
    std::function<bool(const QUrl&)> opener = [this](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    std::vector<QString> snacks;
    orders_test::OrdersLogCapture log;

    // The lambdas hold the fixture, not copies of its members, so whatever a test assigns before
    // this call takes effect.
    void run() {
        BackOfficeServices services;
        services.session = [] { return std::optional(orders_test::ordersSession()); };
        services.gateway = [this] { return gateway; };
        services.token = [this] { return token; };
        services.apiBaseUrl = [] { return u"http://127.0.0.1:8080/api"_s; };
        services.openUrl = [this](const QUrl& url) { return opener(url); };
        services.snack = [this](const QString& text) { snacks.push_back(text); };
        services.texts = []() -> const AppLocalizations& { return test::en(); };
        waitForTask(openBackOffice(services));
    }
    // Needs a token that is not empty: every string contains the empty one, so the check would
    // fail after token.clear().
    void expectNoToken() {
        EXPECT_FALSE(orders_test::OrdersLogCapture::joined().contains(token)) << "log";
        for (const QString& snack : snacks) EXPECT_FALSE(snack.contains(token)) << snack.toStdString();
    }
};

TEST_F(BackOfficeFixture, OpensTheHandOffAndLogsNoToken) {
    // The two trailing slashes must go before the path is added: "/admin//" becomes "/admin/sso".
    gateway->answer = [] { return std::optional(u"http://127.0.0.1:8080/admin//"_s); };
    run();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toString(QUrl::RemoveFragment), u"http://127.0.0.1:8080/admin/sso"_s);
    // The token travels in the fragment, which a browser does not send with its request. Only the
    // start is compared, so more may follow the token.
    EXPECT_TRUE(opened[0].fragment(QUrl::FullyDecoded).startsWith(u"token="_s + kBackOfficeToken));
    EXPECT_EQ(gateway->locations, (std::vector<QString>{QString::fromLatin1(orders_test::kStore)}));
    EXPECT_TRUE(snacks.empty());
    EXPECT_TRUE(orders_test::OrdersLogCapture::joined().contains(u"open back office http://127.0.0.1:8080/admin/sso"_s));
    expectNoToken();
}

TEST_F(BackOfficeFixture, AnAddressWithItsOwnTicketNeverReachesTheLog) {
    gateway->answer = [] { return std::optional(u"http://127.0.0.1:8080/admin?ticket=T-SECRET-987654"_s); };
    // With no token the address still opens, because it brings a ticket of its own; a bare address
    // ends in the sign-in message instead.
    token.clear();
    run();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].query(), u"ticket=T-SECRET-987654"_s);
    const QString logged = orders_test::OrdersLogCapture::joined();
    EXPECT_TRUE(logged.contains(u"open back office http://127.0.0.1:8080/admin"_s)) << logged.toStdString();
    EXPECT_FALSE(logged.contains(u"T-SECRET"_s)) << logged.toStdString();
}

// Only a refusal that gives a reason is worth its own text. A refusal without one, a failed call,
// no address and a blank address share the network message.
TEST_F(BackOfficeFixture, RefusalsAndMissingAddressesEachEndInOneMessage) {
    const struct {
        std::function<std::optional<QString>()> answer;
        QString expected;
    } cases[] = {
        {[]() -> std::optional<QString> { throw BackOfficeUrlRefused(u"not configured"_s); },
         u"The server could not provide the back-office address (not configured). Retrying will not help — the "
         "server configuration needs checking."_s},
        {[]() -> std::optional<QString> { throw BackOfficeUrlRefused(QString()); },
         u"Could not get the back-office address from the server. Check the network connection and try again."_s},
        {[]() -> std::optional<QString> { throw orders_test::serverDown(); },
         u"Could not get the back-office address from the server. Check the network connection and try again."_s},
        {[] { return std::optional<QString>(); },
         u"Could not get the back-office address from the server. Check the network connection and try again."_s},
        {[] { return std::optional(u"  "_s); },
         u"Could not get the back-office address from the server. Check the network connection and try again."_s},
    };
    for (const auto& c : cases) {
        snacks.clear();
        gateway->answer = c.answer;
        run();
        EXPECT_EQ(snacks, (std::vector<QString>{c.expected}));
    }
    // Never cleared in the loop, so this covers all five cases.
    EXPECT_TRUE(opened.empty());
}

TEST_F(BackOfficeFixture, NoTokenAsksToSignInAgain) {
    gateway->answer = [] { return std::optional(u"http://127.0.0.1:8080/admin"_s); };
    token.clear();
    run();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(snacks, (std::vector<QString>{u"The signed-in session could not be handed over to the back office. Sign "
                                            "in again on this terminal, then try again."_s}));
}

TEST_F(BackOfficeFixture, AnOpenerThatFailsNamesTheServersAddressOnly) {
    gateway->answer = [] { return std::optional(u"http://127.0.0.1:8080/admin"_s); };
    opener = [](const QUrl&) { return false; };
    run();
    // The message shows the address as the server gave it, without the "/sso" path or the token
    // fragment that the opener is handed.
    EXPECT_EQ(snacks, (std::vector<QString>{u"Could not open the browser. Address: http://127.0.0.1:8080/admin"_s}));
    snacks.clear();
    opener = [](const QUrl&) -> bool { throw std::runtime_error("no browser installed"); };
    run();
    EXPECT_EQ(snacks, (std::vector<QString>{u"Could not open the browser: no browser installed"_s}));
    // Only the second message is still in snacks; the first was already compared word for word.
    expectNoToken();
}

}  // namespace

}  // namespace vyk
