/*
 * Runs the sign-in, location, registration and ping gateways against a fake web service and checks
 * both what they make of a reply and what they sent. A test scripts replies by method and path,
 * drives the gateway's coroutine to its end with awaitTask, then looks at the value or error and
 * at the recorded requests. The service, the client and the auth object come from the shared
 * fixture base, so a strategy set on auth affects the clients built from it. Several tests end by
 * checking that no request was sent at all.
 */
#include "data/remote/legacy/auth_gateway_legacy.h"

#include "data/remote/auth_strategy.h"
#include "data/remote/http_error.h"
#include "data/remote/legacy/back_office_gateway_legacy.h"
#include "data/remote/legacy/pos_token_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/legacy/util_gateway_legacy.h"
#include "data/remote/password_origin.h"
#include "data/remote/v3/pos_token_gateway_v3.h"
#include "legacy_master_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

// Adds one set of credentials and the path they must produce; the two helpers have to change
// together.
class AuthGatewayLegacyTest : public test::LegacyGatewayTest {
protected:
    // The values are chosen to be awkward: the domain has accented letters and a space, the user
    // name a space, and the password a colon, which is also the character that joins name and
    // password in Basic credentials.
    static Credentials credentials(const QString& domain = QStringLiteral("cửa hàng")) {
        return Credentials{.domain = domain, .userName = QStringLiteral("thu ngan"), .password = QStringLiteral("p:w")};
    }
    // Fits the default credentials only. Each segment is percent-encoded UTF-8, so a space becomes
    // %20 and not a plus sign; a test that passes another domain needs a path of its own.
    static QString loginPath() {
        return kPrefix + QStringLiteral("loginWithDomain/c%E1%BB%ADa%20h%C3%A0ng/thu%20ngan");
    }
};

TEST_F(AuthGatewayLegacyTest, SignInSendsBasicCredentialsAndReadsTheAccount) {
    // The padded account id shows that text is trimmed: " 42 " has to arrive as "42".
    service.route(
        "GET", loginPath(),
        xml("<User><AccountId> 42 </AccountId><UserId>7</UserId><UserFullName>Thu Ngân</UserFullName></User>"));
    AuthGatewayLegacy gateway(client);
    const auto result = awaitTask(gateway.login(credentials()));
    ASSERT_TRUE(result.value) << test::why(result.error);
    EXPECT_EQ(result.value->accountId, QStringLiteral("42"));
    EXPECT_EQ(result.value->accountNo, QStringLiteral("cửa hàng"));  // no AccountNo: the store code
    EXPECT_EQ(result.value->userId, QStringLiteral("7"));
    EXPECT_EQ(result.value->userName, QStringLiteral("thu ngan"));
    EXPECT_EQ(result.value->fullName, QStringLiteral("Thu Ngân"));
    // The reply carries no token, so the field stays unset rather than becoming an empty string.
    EXPECT_FALSE(result.value->accessToken);
    // The store code is encoded in the path but stands as typed in the credentials.
    EXPECT_EQ(service.requests().last().header("Authorization"),
              "Basic " + QStringLiteral("domain/cửa hàng/thu ngan:p:w").toUtf8().toBase64());
}

// A reply that arrives but names no account has to end as an HttpError, even with status 200. An
// account id of 0 counts as missing, just like an absent element, while an empty or blank body is
// reported by its status.
TEST_F(AuthGatewayLegacyTest, RepliesThatSignNobodyInFailWithTheClientsError) {
    struct Case {
        FakeReply reply;
        const char* message;
    };
    const Case cases[] = {
        {xml("<User><AccountId>0</AccountId></User>"), "Login response missing accountId"},
        {xml("<User><UserId>1</UserId></User>"), "Login response missing accountId"},
        {FakeReply::empty(204), "Login failed (HTTP 204)"},
        {FakeReply::text("  "), "Login failed (HTTP 200)"},
    };
    AuthGatewayLegacy gateway(client);
    for (const Case& c : cases) {
        // One reply is queued for each login, so the cases can share a path without seeing each
        // other's answer.
        service.enqueue("GET", loginPath(), c.reply);
        const auto error = awaitTask(gateway.login(credentials())).errorAs<HttpError>();
        ASSERT_TRUE(error) << c.message;
        EXPECT_EQ(error->message(), QString::fromLatin1(c.message));
        // The error keeps the reply, which tells these failures apart from a connection that never
        // answered.
        EXPECT_TRUE(error->hasReply());
    }
    // A refused sign-in keeps its own status code, so callers can tell wrong credentials from an
    // unusable reply.
    service.enqueue("GET", loginPath(), FakeReply::text("no", 401));
    EXPECT_EQ(awaitTask(gateway.login(credentials())).errorAs<HttpError>()->statusCode(), 401);
}

// Covers both places where a password could leave in the clear: the login call itself, and later
// requests that get their credentials from the auth object.
TEST_F(AuthGatewayLegacyTest, APasswordIsNeverSentToAPlainTextAddress) {
    ApiConfig config;
    config.legacyBaseUrl = QStringLiteral("http://192.0.2.1:8180/ZaReva/rest/dravel/");
    AuthGatewayLegacy remote(makeLegacyHttpClient(config, auth));
    // The host lies in a block reserved for documentation, so no service is expected there. The
    // short limit makes sure the refusal comes from the check of the address and not from a slow
    // network timeout.
    const auto refused = awaitTask(remote.login(credentials()), std::chrono::seconds(2));
    ASSERT_TRUE(refused.finished);
    EXPECT_TRUE(refused.errorAs<InsecurePasswordOrigin>());

    // An https service (test certificate) and loopback http both pass.
    test::FakeWebService secure(test::FakeWebService::Scheme::https);
    // This reply does have an AccountNo, so the expected value is "ACC" and not the store code
    // that was typed in.
    secure.route("GET", loginPath(), xml("<User><AccountId>1</AccountId><AccountNo>ACC</AccountNo></User>"));
    // The options are filled in by hand so that the service's test certificate can be named as
    // trusted; the TLS handshake would fail without it.
    HttpClientOptions options;
    options.baseUrl = secure.url(kPrefix);
    options.replyType = HttpReplyType::text;
    options.trustedCertificates = {test::FakeWebService::testCertificate()};
    AuthGatewayLegacy overTls(HttpClient::create(options));
    const auto signedIn = awaitTask(overTls.login(credentials()));
    ASSERT_TRUE(signedIn.value) << test::why(signedIn.error);
    EXPECT_EQ(signedIn.value->accountNo, QStringLiteral("ACC"));

    // Once signed in, a request that would carry the password to a plain-text
    // address fails before it leaves.
    auth->setStrategy(std::make_shared<BasicAuthStrategy>("ACC", "u", "pw"));
    // The client draws on the Basic strategy just set on auth. Here the refusal shows up as an
    // HttpError, whereas login reports InsecurePasswordOrigin.
    auto remoteClient = makeLegacyHttpClient(config, auth);
    const auto unsent = awaitTask(remoteClient->get(QStringLiteral("util/ping")), std::chrono::seconds(2));
    ASSERT_TRUE(unsent.finished);
    EXPECT_TRUE(unsent.errorAs<HttpError>());
}

// One gateway reads both XML and JSON lists. Field names match in any letter case (StoreId and
// storeid), and flags are accepted as "True", "true" or "1", with "0" as false.
TEST_F(AuthGatewayLegacyTest, LocationsStoresAndDetail) {
    service.route("GET", kPrefix + "main/accounts/A1/locations",
                  xml("<L><Location><LocationId>1</LocationId><Mobile>090</Mobile><IsDefault>True</IsDefault>"
                      "</Location><Location><LocationId>2</LocationId><IsDefault>1</IsDefault>"
                      "<Logo_Image_Path>x.png</Logo_Image_Path></Location></L>"));
    // A real user id selects a different route, with its space encoded. An empty root element is a
    // valid empty list, not an error.
    service.route("GET", kPrefix + "main/accounts/A1/users/U%201/locations", xml("<L/>"));
    service.route(
        "GET", kPrefix + "main/accounts/A1/locations/1/stores",
        FakeReply::json(Json::parse(R"([{"StoreId":5,"IsDefault":"0"},{"storeid":"6","isdefault":"true"}])")));
    AuthGatewayLegacy gateway(client);
    // Both values stand for no user, so the request has to fall back to the route for the whole
    // account; the per-user route is not scripted for them.
    for (const QString userId : {"", "0"}) {
        const auto locations = awaitTask(gateway.getLocations(QStringLiteral("A1"), userId));
        ASSERT_TRUE(locations.value) << test::why(locations.error);
        ASSERT_EQ(locations.value->size(), 2u);
        EXPECT_EQ(locations.value->at(0).phone, QStringLiteral("090"));
        EXPECT_TRUE(locations.value->at(0).isDefault);
        EXPECT_TRUE(locations.value->at(1).isDefault);
        EXPECT_EQ(locations.value->at(1).logoImagePath, QStringLiteral("x.png"));
    }
    EXPECT_TRUE(awaitTask(gateway.getLocations(QStringLiteral("A1"), QStringLiteral("U 1"))).value->empty());
    const auto stores = awaitTask(gateway.getStores(QStringLiteral("A1"), QStringLiteral("1")));
    ASSERT_TRUE(stores.value);
    ASSERT_EQ(stores.value->size(), 2u);
    EXPECT_EQ(stores.value->at(0).storeId, QStringLiteral("5"));
    EXPECT_FALSE(stores.value->at(0).isDefault);
    EXPECT_TRUE(stores.value->at(1).isDefault);

    // Forgets the list requests, so the next check sees only what the detail call sends.
    service.clearRequests();
    // Two layers are unwrapped here: the call succeeds, and the optional inside it is empty. A
    // null id is answered without asking the service.
    EXPECT_FALSE(*awaitTask(gateway.getLocationDetail(QString())).value);
    EXPECT_TRUE(service.requests().isEmpty());
    // The fields may sit inside a "data" object. The reply gives no id, so the requested "9" is
    // filled in, and the name loses its outer spaces.
    service.enqueue("GET", kPrefix + "location/9",
                    FakeReply::json(Json::parse(R"({"data":{"locationName":"  Quán  "}})")));
    const auto detail = awaitTask(gateway.getLocationDetail(QStringLiteral("9"))).value;
    ASSERT_TRUE(detail && *detail);
    EXPECT_EQ((*detail)->locationId, QStringLiteral("9"));
    EXPECT_EQ((*detail)->locationName, QStringLiteral("Quán"));
    // An empty object means no such location, although the request itself succeeded.
    service.enqueue("GET", kPrefix + "location/9", FakeReply::json(Json::object()));
    EXPECT_FALSE(*awaitTask(gateway.getLocationDetail(QStringLiteral("9"))).value);
    // The same fields are also read without the "data" wrapper, and the flag may be a real JSON
    // boolean. With both phone numbers present, Mobile goes to mobile and does not get lost behind
    // phone.
    service.enqueue("GET", kPrefix + "location/9",
                    FakeReply::json(Json::parse(R"({"location_id":9,"isDefault":true,"phone":"1","Mobile":"2"})")));
    const auto flagged = awaitTask(gateway.getLocationDetail(QStringLiteral("9"))).value;
    ASSERT_TRUE(flagged && *flagged);
    EXPECT_TRUE((*flagged)->isDefault);
    EXPECT_EQ((*flagged)->mobile, QStringLiteral("2"));
}

// Two kinds of answer are expected: sign-in operations fail with an error, while the back office
// address and the invoice code preview succeed with an empty optional. In neither case may a
// request go out.
TEST_F(AuthGatewayLegacyTest, OperationsOfTheCurrentApiOnlyFailAtOnce) {
    AuthGatewayLegacy gateway(client);
    EXPECT_TRUE(awaitTask(gateway.restore(QStringLiteral("t"))).error);
    EXPECT_TRUE(awaitTask(gateway.verifyPassword("d", "p", "u")).error);
    EXPECT_TRUE(awaitTask(test::finished(gateway.requestPasswordReset())).error);
    BackOfficeGatewayLegacy backOffice;
    EXPECT_FALSE(*awaitTask(backOffice.backOfficeUrl(QStringLiteral("1"))).value);
    PosTokenGatewayLegacy tokens(client);
    EXPECT_FALSE(*awaitTask(tokens.previewInvoiceCode(identity())).value);
    EXPECT_TRUE(service.requests().isEmpty());
}

// Checks the registration document field by field, then the replies that hold no usable token.
TEST_F(AuthGatewayLegacyTest, RegistrationSendsTheTerminalsOwnSerialAndNeedsAToken) {
    const QString path = kStore + QStringLiteral("/pos/new");
    PosTokenGatewayLegacy gateway(client);
    // The device name differs from the "POS-1" expected below, which shows that PosName is not
    // taken from the device, while the serial is.
    const PosDevice device{.posSerial = QStringLiteral("SERIAL-9"), .posName = QStringLiteral("host"), .posType = {}};
    service.enqueue("POST", path, xml("<Pos><TokenCode> 17 </TokenCode></Pos>"));
    const auto token = awaitTask(gateway.registerPos(identity(), device, 3, QStringLiteral("u")));
    ASSERT_TRUE(token.value) << test::why(token.error);
    EXPECT_EQ(*token.value, 17);
    const auto sent = service.requestsTo("POST", path).last();
    EXPECT_TRUE(sent.header("Content-Type").startsWith("application/xml"));
    const QjXmlNode document = QjXml::parse(sent.body);
    // The reference points into the parsed tree, so document has to outlive it.
    const QjXmlNode& pos = *document.firstElement();
    EXPECT_EQ(pos.name(), QStringLiteral("Pos"));
    EXPECT_EQ(QjXml::text(pos, QStringLiteral("PosName")), QStringLiteral("POS-1"));
    EXPECT_EQ(QjXml::text(pos, QStringLiteral("PosSerial")), QStringLiteral("SERIAL-9"));
    EXPECT_EQ(QjXml::text(pos, QStringLiteral("PosType")), QStringLiteral("4"));
    EXPECT_EQ(QjXml::text(pos, QStringLiteral("AccountNo")), QStringLiteral("100"));

    // No token is a failure, never a token every terminal would share.
    for (const FakeReply& reply : {FakeReply::text(""), xml("<Pos><TokenCode>x</TokenCode></Pos>"), xml("<Pos/>")}) {
        // An empty body, a code that is not a number and an element without a code must all give
        // the same format error.
        service.enqueue("POST", path, reply);
        EXPECT_TRUE(
            awaitTask(gateway.registerPos(identity(), device, std::nullopt, {})).errorAs<PosRegisterFormatError>())
            << reply.body.toStdString();
    }
}

// Being offline is an answer here, not an error: another success status, a server error, a dropped
// connection and a late reply all give false. The last case needs ping to give up in under two
// seconds.
TEST_F(AuthGatewayLegacyTest, PingIsTrueOnlyForAQuick200) {
    const QString path = kPrefix + QStringLiteral("util/ping");
    UtilGatewayLegacy gateway(client);
    struct Case {
        FakeReply reply;
        bool up;
    };
    const Case cases[] = {{FakeReply::text("ok"), true},
                          {FakeReply::empty(204), false},
                          {FakeReply::text("err", 500), false},
                          {FakeReply::drop(), false},
                          {FakeReply::text("ok").withDelay(2000), false}};
    for (const Case& c : cases) {
        service.enqueue("GET", path, c.reply);
        const auto up = awaitTask(gateway.ping());
        // Holds for the dropped connection too: ping has to turn the failure into a value.
        ASSERT_TRUE(up.value);
        EXPECT_EQ(*up.value, c.up) << c.reply.status << " " << c.reply.delayMs;
    }
}

}  // namespace
}  // namespace vyk
