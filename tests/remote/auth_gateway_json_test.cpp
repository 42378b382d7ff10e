/*
 * Runs the JSON gateways for sign-in, locations, registration, ping and back office address
 * against a fake web service, checking both the requests sent and how the replies are read. The
 * fixture provides the service, a client for it, an identity and the log. A test prepares a reply
 * with route, which answers repeated calls, or with enqueue, which lines up replies for single
 * calls, and then awaits the gateway. Failures come back inside the result, so errorAs checks
 * their kind; afterwards the recorded requests can be examined.
 */
#include "data/remote/modern/auth_gateway_json.h"

#include "application/sign_in/password_sign_in.h"
#include "data/remote/http_error.h"
#include "data/remote/modern/back_office_gateway_json.h"
#include "data/remote/modern/modern_reply.h"
#include "data/remote/modern/pos_token_gateway_json.h"
#include "data/remote/modern/util_gateway_json.h"
#include "data/remote/password_origin.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/pos_token_gateway_v3.h"
#include "domain/catalog/auth_result.h"
#include "domain/exception_text.h"
#include "l10n/app_localizations.h"
#include "modern_gateway_fixture.h"
#include "support/fake_tls_certificate.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;
using test::FakeWebService;

// The store code contains a blank, which must reach the service unchanged in the body.
const Credentials kCredentials{QStringLiteral("shop 1"), QStringLiteral("an"), QStringLiteral("s3cret")};

// Adds nothing to the shared fixture and only gives these tests a suite name of their own.
class AuthGatewayJsonTest : public test::ModernGatewayTest {};

// The numeric account id 12 is read as the text 12. Keys are matched with their case, so UserName
// in the reply is ignored and the user name comes from the credentials, which is why an is
// expected.
TEST_F(AuthGatewayJsonTest, LoginPostsTheCredentialsAndReadsExactKeys) {
    service.route("POST", "/modern/auth/login",
                  FakeReply::json(j(R"({"accountId":12,"accountNo":"100","userId":"5","fullName":"An Nguyen",
                                        "accessToken":"tok","UserName":"ignored"})")));
    AuthGatewayJson gateway(client);
    const auto result = awaitTask(gateway.login(kCredentials));
    ASSERT_TRUE(result.value) << exceptionText(result.error).toStdString();
    EXPECT_EQ(result.value->accountId, QStringLiteral("12"));
    EXPECT_EQ(result.value->accountNo, QStringLiteral("100"));
    EXPECT_EQ(result.value->userId, QStringLiteral("5"));
    EXPECT_EQ(result.value->userName, QStringLiteral("an"));
    EXPECT_EQ(result.value->fullName, QStringLiteral("An Nguyen"));
    EXPECT_EQ(result.value->accessToken, QStringLiteral("tok"));
    const auto sent = service.requestsTo("POST", "/modern/auth/login");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].json(), j(R"({"storeCode":"shop 1","username":"an","password":"s3cret"})"));
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
}

// An account id of 0 counts as missing, just like an absent key. Both give an HttpError with a
// fixed text, not the type error used for malformed fields.
TEST_F(AuthGatewayJsonTest, ALoginReplyWithoutAnAccountFails) {
    AuthGatewayJson gateway(client);
    for (const char* reply : {R"({"accountNo":"1"})", R"({"accountId":0,"accountNo":"1"})"}) {
        service.enqueue("POST", "/modern/auth/login", FakeReply::json(j(reply)));
        const auto error = awaitTask(gateway.login(kCredentials)).errorAs<HttpError>();
        ASSERT_TRUE(error) << reply;
        EXPECT_EQ(error->message(), QStringLiteral("Login response missing accountId"));
    }
}

// The replies are, in turn, a list where an object is needed, a numeric accountNo, a missing
// accountNo and a numeric fullName. accountId may be a number or a text, but accountNo must be a
// text.
TEST_F(AuthGatewayJsonTest, LoginRepliesOfTheWrongKindFail) {
    const char* replies[] = {R"([1])", R"({"accountId":"1","accountNo":100})", R"({"accountId":"1"})",
                             R"({"accountId":"1","accountNo":"1","fullName":7})"};
    AuthGatewayJson gateway(client);
    for (const char* reply : replies) {
        service.enqueue("POST", "/modern/auth/login", FakeReply::json(j(reply)));
        EXPECT_TRUE(awaitTask(gateway.login(kCredentials)).errorAs<ModernReplyTypeError>()) << reply;
    }
}

TEST(AuthGatewayJsonOriginTest, PasswordGoesOnlyOverHttpsOrToThisComputer) {
    // A plain-http address elsewhere fails at once, before any connection,
    // with the text of the language current at the call.
    applyAppLocale(QLocale(QStringLiteral("fr")));
    auto remote = test::ModernGatewayTest::clientFor(QStringLiteral("http://192.0.2.1:8180/modern/"));
    // The short limit is part of the check: a refusal made before connecting is finished well
    // within it, while a real attempt to reach the address could run past it.
    const auto refused = awaitTask(AuthGatewayJson(remote).login(kCredentials), std::chrono::seconds(2));
    ASSERT_TRUE(refused.finished);
    const auto error = refused.errorAs<InsecurePasswordOrigin>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->baseUrl(), QStringLiteral("http://192.0.2.1:8180/modern/"));

    // The sign-in screen shows the refusal.
    EXPECT_EQ(signInFailureText(refused.error), insecureSignInAddressText());
    EXPECT_TRUE(signInFailureText(refused.error).contains(QStringLiteral("https")));
    EXPECT_TRUE(insecureSignInAddressText().startsWith(QStringLiteral("Connexion refusée")));
    // The language outlives this test, so it is set to Vietnamese for the tests that follow.
    applyAppLocale(QLocale(QStringLiteral("vi")));

    // https with the test certificate passes.
    FakeWebService secure(FakeWebService::Scheme::https);
    secure.route("POST", "/modern/auth/login", FakeReply::json(Json{{"accountId", "1"}, {"accountNo", "1"}}));
    ApiConfig config;
    config.modernBaseUrl = secure.url(QStringLiteral("/modern/"));
    // Starts from the options of the real client factory and changes only the certificates, so the
    // login runs with the client's usual settings.
    HttpClientOptions options = makeModernHttpClient(config, std::make_shared<AuthInterceptor>())->options();
    // Adds the fake service's certificate to those the client accepts, so that the TLS handshake
    // can succeed.
    options.trustedCertificates = {FakeWebService::testCertificate()};
    const auto ok = awaitTask(AuthGatewayJson(HttpClient::create(options)).login(kCredentials));
    EXPECT_TRUE(ok.value) << exceptionText(ok.error).toStdString();
    EXPECT_EQ(secure.count("POST", "/modern/auth/login"), 1);
}

// Status 307 asks a client to repeat the same POST, body included, at the new address. Following
// it would hand the password to another service, so the login must end in an HttpError and the
// second service must see no request at all.
TEST_F(AuthGatewayJsonTest, LoginIsNotCarriedToAnotherOriginByARedirect) {
    FakeWebService other;
    other.route("POST", "/steal", FakeReply::json(Json::object()));
    service.route("POST", "/modern/auth/login",
                  FakeReply::empty(307).withHeader("Location", other.url(QStringLiteral("/steal")).toUtf8()));
    const auto result = awaitTask(AuthGatewayJson(client).login(kCredentials));
    EXPECT_TRUE(result.errorAs<HttpError>());
    EXPECT_TRUE(other.requests().isEmpty());
}

// These operations have no counterpart in this backend. They report that as an error in the
// result, and the empty request list shows that nothing was sent first.
TEST_F(AuthGatewayJsonTest, CurrentApiOnlyOperationsFailAtOnce) {
    AuthGatewayJson gateway(client);
    EXPECT_EQ(exceptionText(awaitTask(gateway.restore(QStringLiteral("t"))).error),
              QStringLiteral("restore(token) chỉ có trên API V3"));
    EXPECT_EQ(exceptionText(awaitTask(gateway.verifyPassword({}, {}, {})).error),
              QStringLiteral("verifyPassword chỉ có trên API V3"));
    EXPECT_TRUE(exceptionText(awaitTask(test::completed(gateway.requestPasswordReset())).error)
                    .startsWith(QStringLiteral("Backend JSON chưa có endpoint")));
    EXPECT_TRUE(service.requests().isEmpty());
}

// An empty user id and 0 both mean no particular user and ask for all locations of the account;
// another id goes through the user's own path. A slash in an id is escaped, so u/1 travels as
// u%2F1 and stays a single path segment.
TEST_F(AuthGatewayJsonTest, LocationsAndStores) {
    service.route("GET", "/modern/main/accounts/A1/locations",
                  FakeReply::json(j(R"([{"locationId":3,"locationName":"Q1","mobile":"0909","mobile_ext1":"1",
                                         "logo_image_path":"a.png","isDefault":true,"dispStatus":0}])")));
    service.route("GET", "/modern/main/accounts/A1/users/u%2F1/locations", FakeReply::json(j("[]")));
    AuthGatewayJson gateway(client);
    for (const char* user : {"", "0"}) {
        const auto locations = awaitTask(gateway.getLocations(QStringLiteral("A1"), QString::fromLatin1(user)));
        ASSERT_TRUE(locations.value) << user;
        ASSERT_EQ(locations.value->size(), 1u);
        const LocationInfo& info = locations.value->front();
        EXPECT_EQ(info.locationId, QStringLiteral("3"));
        EXPECT_EQ(info.locationName, QStringLiteral("Q1"));
        // The list leaves phone empty when the reply has none, although mobile is filled.
        // getLocationDetail differs here and falls back to mobile.
        EXPECT_FALSE(info.phone);
        EXPECT_EQ(info.mobile, QStringLiteral("0909"));
        EXPECT_EQ(info.mobileExt1, QStringLiteral("1"));
        EXPECT_EQ(info.logoImagePath, QStringLiteral("a.png"));
        EXPECT_TRUE(info.isDefault);
        EXPECT_EQ(info.dispStatus, QStringLiteral("0"));
        // The reply has no location type, so 1 is the value taken in its absence.
        EXPECT_EQ(info.locationType, QStringLiteral("1"));
    }
    EXPECT_TRUE(awaitTask(gateway.getLocations(QStringLiteral("A1"), QStringLiteral("u/1"))).value->empty());
    // A refused id sends nothing.
    EXPECT_TRUE(awaitTask(gateway.getLocations(QStringLiteral(".."), {})).errorAs<UnsafePathSegment>());

    // Store ids may be numbers or texts, and a missing isDefault reads as false. The name is
    // stricter: the numeric storeName in the second reply makes the whole call fail.
    service.route("GET", "/modern/main/accounts/A1/locations/3/stores",
                  FakeReply::json(j(R"([{"storeId":9,"isDefault":true,"storeName":"Kho"},{"storeId":"10"}])")));
    const auto stores = awaitTask(gateway.getStores(QStringLiteral("A1"), QStringLiteral("3")));
    ASSERT_TRUE(stores.value);
    ASSERT_EQ(stores.value->size(), 2u);
    EXPECT_EQ((*stores.value)[0].storeId, QStringLiteral("9"));
    EXPECT_TRUE((*stores.value)[0].isDefault);
    EXPECT_FALSE((*stores.value)[1].isDefault);
    service.route("GET", "/modern/main/accounts/A1/locations/4/stores",
                  FakeReply::json(j(R"([{"storeId":9,"storeName":5}])")));
    EXPECT_TRUE(
        awaitTask(gateway.getStores(QStringLiteral("A1"), QStringLiteral("4"))).errorAs<ModernReplyTypeError>());
}

// The result is optional twice over: the outer value says that the call succeeded, the inner one
// whether there is a location. An empty id succeeds with no location and without a request.
TEST_F(AuthGatewayJsonTest, LocationDetail) {
    AuthGatewayJson gateway(client);
    EXPECT_FALSE(*awaitTask(gateway.getLocationDetail(QString())).value);
    EXPECT_TRUE(service.requests().isEmpty());

    // This reply wraps the location in data. The name is trimmed, and since the reply has no id,
    // the requested one, 8, is used.
    service.enqueue("GET", "/modern/location/8", FakeReply::json(j(R"({"data":{"locationName":"  Quán  "}})")));
    const auto named = awaitTask(gateway.getLocationDetail(QStringLiteral("8")));
    ASSERT_TRUE(named.value && *named.value);
    EXPECT_EQ((*named.value)->locationName, QStringLiteral("Quán"));
    EXPECT_EQ((*named.value)->locationId, QStringLiteral("8"));
    EXPECT_FALSE((*named.value)->isDefault);

    // An empty object and an empty body both mean that there is no location; neither is an error.
    service.enqueue("GET", "/modern/location/8", FakeReply::json(j("{}")));
    EXPECT_FALSE(*awaitTask(gateway.getLocationDetail(QStringLiteral("8"))).value);
    service.enqueue("GET", "/modern/location/8", FakeReply::empty(200));
    EXPECT_FALSE(*awaitTask(gateway.getLocationDetail(QStringLiteral("8"))).value);

    // Here the fields stand at the top level under snake-case keys. The blank phone gives way to
    // the trimmed mobile, is_default with 1 outranks isDefault with false, and the number 2
    // becomes text.
    service.enqueue("GET", "/modern/location/8",
                    FakeReply::json(j(R"({"location_id":"8","phone":"  ","mobile":" 0909 ","is_default":1,
                                          "isDefault":false,"location_type":2})")));
    const auto full = awaitTask(gateway.getLocationDetail(QStringLiteral("8")));
    ASSERT_TRUE(full.value && *full.value);
    EXPECT_EQ((*full.value)->phone, QStringLiteral("0909"));
    EXPECT_TRUE((*full.value)->isDefault);
    EXPECT_EQ((*full.value)->locationType, QStringLiteral("2"));
}

// The token is taken from tokenCode or token_code, and from data when they are absent, so 3 wins
// over 17. Texts are trimmed and read as numbers. A text that is no number, a missing token and 0
// all give a PosRegisterFormatError.
TEST_F(AuthGatewayJsonTest, RegistrationSendsTheSerialAndNeedsAToken) {
    const struct {
        const char* reply;
        std::optional<std::int64_t> token;
    } cases[] = {
        {R"({"data":"17"})", 17},       {R"({"tokenCode":3,"data":"17"})", 3},
        {R"({"token_code":" 4 "})", 4}, {R"({"tokenCode":"x"})", std::nullopt},
        {R"({})", std::nullopt},        {R"({"data":0})", std::nullopt},
    };
    PosTokenGatewayJson gateway(client);
    const PosDevice device{QStringLiteral("SERIAL-9"), QStringLiteral("POS"), QStringLiteral("4")};
    for (const auto& c : cases) {
        service.enqueue("POST", "/modern/pos/create-token", FakeReply::json(j(c.reply)));
        const auto result = awaitTask(gateway.registerPos(identity(), device, 5, QStringLiteral("an")));
        if (c.token) {
            EXPECT_EQ(result.value, c.token) << c.reply;
        } else {
            EXPECT_TRUE(result.errorAs<PosRegisterFormatError>()) << c.reply;
        }
    }
    const auto sent = service.requestsTo("POST", "/modern/pos/create-token");
    ASSERT_FALSE(sent.isEmpty());
    // The body carries the serial and the user name, but neither the two other device texts nor
    // the 5 passed to registerPos.
    EXPECT_EQ(sent[0].json(), j(R"({"accountId":"A1","locationId":"7","userName":"an","posSerial":"SERIAL-9"})"));
    service.enqueue("POST", "/modern/pos/create-token", FakeReply::json(j(R"({"data":1})")));
    // An empty serial and user name are left out of the body altogether, not sent as empty texts.
    awaitTask(gateway.registerPos(identity(), PosDevice{}, std::nullopt, QString()));
    EXPECT_EQ(service.requestsTo("POST", "/modern/pos/create-token").last().json(),
              j(R"({"accountId":"A1","locationId":"7"})"));
    EXPECT_FALSE(*awaitTask(gateway.previewInvoiceCode(identity())).value);
}

// Even 204, a success by HTTP rules, counts as down. A dropped connection also gives a plain
// false, so callers of ping need no error handling for it.
TEST_F(AuthGatewayJsonTest, PingIsTrueOnlyFor200) {
    const struct {
        FakeReply reply;
        bool up;
    } cases[] = {
        {FakeReply::text("ok"), true},
        {FakeReply::empty(204), false},
        {FakeReply::text("down", 503), false},
        {FakeReply::drop(), false},
    };
    UtilGatewayJson gateway(client);
    for (const auto& c : cases) {
        service.enqueue("GET", "/modern/util/ping", c.reply);
        EXPECT_EQ(*awaitTask(gateway.ping()).value, c.up) << c.reply.status;
    }
    // The ping is quiet: no request line in the log.
    for (const auto& line : log.withTag(QStringLiteral("http")))
        EXPECT_FALSE(line.message.contains(QStringLiteral("util/ping"))) << line.message.toStdString();
}

// The address may be data itself, which is trimmed, or the url inside data. An empty url and a
// missing data both give no address and no error.
TEST_F(AuthGatewayJsonTest, BackOfficeAddress) {
    const struct {
        const char* reply;
        std::optional<QString> url;
    } cases[] = {
        {R"({"data":" https://bo.example/x "})", QStringLiteral("https://bo.example/x")},
        {R"({"data":{"url":"https://bo.example/y"}})", QStringLiteral("https://bo.example/y")},
        {R"({"data":{"url":""}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    BackOfficeGatewayJson gateway(client);
    for (const auto& c : cases) {
        service.enqueue("GET", "/modern/pos/back-office-url", FakeReply::json(j(c.reply)));
        EXPECT_EQ(*awaitTask(gateway.backOfficeUrl(QStringLiteral("7"))).value, c.url) << c.reply;
    }
    // The 7 passed to the call does not appear in the query.
    EXPECT_TRUE(service.requestsTo("GET", "/modern/pos/back-office-url").first().query.isEmpty());
}

}  // namespace
}  // namespace vyk
