#include "data/remote/v3/auth_gateway_v3.h"

#include "data/remote/v3/pos_session_gateway_v3.h"
#include "data/remote/v3/pos_token_gateway_v3.h"
#include "v3_gateway_fixture.h"

namespace vyk {
namespace {

using test::awaitTask;
using test::FakeReply;

class AuthGatewayV3Test : public test::V3GatewayTest {
protected:
    void routeAccount(
        const char* account = R"({"data":{"account_id":"","account_no":"ACC9","features":{"role_perm":"1"}}})",
        const char* me = R"({"data":{"account_id":"A5","user_id":12,"user_full_name":"Chủ",
                                          "roles_by_location":{"7":["QLCH",null,""],"8":"NVTN"}}})") {
        service.route("GET", "/api/auth/my-account", FakeReply::json(j(account)));
        service.route("GET", "/api/auth/me", FakeReply::json(j(me)));
    }
};

TEST_F(AuthGatewayV3Test, LoginTakesTheTokenUnderEitherKeyAndRestoresWithIt) {
    routeAccount();
    for (const char* reply :
         {R"({"token":"tok-abcdefgh.ijklmnopq"})", R"({"access_token":"tok-abcdefgh.ijklmnopq"})"}) {
        service.clearRequests();
        service.enqueue("POST", "/api/auth/login", FakeReply::json(j(reply)));
        AuthGatewayV3 gateway(client);
        const auto result = awaitTask(gateway.login(Credentials{.domain = QStringLiteral("demo"),
                                                                .userName = QStringLiteral("owner"),
                                                                .password = QStringLiteral("secret-pw")}))
                                .value;
        ASSERT_TRUE(result) << reply;
        EXPECT_EQ(result->accessToken, QStringLiteral("tok-abcdefgh.ijklmnopq"));
        EXPECT_EQ(result->userName, QStringLiteral("owner"));  // "auth/me" named no user
        EXPECT_EQ(result->accountId, QStringLiteral("A5"));    // blank in "auth/my-account"
        EXPECT_EQ(result->accountNo, QStringLiteral("ACC9"));
        EXPECT_EQ(result->userId, QStringLiteral("12"));
        EXPECT_TRUE(result->rolePermEnabled);
        EXPECT_FALSE(result->invoiceRulesEnabled);
        EXPECT_EQ(result->rolesByLocation.value(QStringLiteral("7")), QStringLiteral("QLCH"));
        EXPECT_FALSE(result->rolesByLocation.contains(QStringLiteral("8")));
        const auto login = service.requestsTo("POST", "/api/auth/login").front();
        EXPECT_EQ(login.json(), j(R"({"user_name":"owner","password":"secret-pw","domain":"demo"})"));
        for (const auto& read : service.requestsTo("GET", "/api/auth/me"))
            EXPECT_EQ(read.header("Authorization"), "Bearer tok-abcdefgh.ijklmnopq");
    }
    // The token and its long pieces became log secrets on arrival.
    EXPECT_TRUE(AppLog::secrets().contains(QStringLiteral("tok-abcdefgh.ijklmnopq")));
    EXPECT_TRUE(AppLog::secrets().contains(QStringLiteral("ijklmnopq")));
}

TEST_F(AuthGatewayV3Test, VerifyPasswordMapsStatuses) {
    AuthGatewayV3 gateway(client);
    const auto check = [&] {
        return awaitTask(gateway.verifyPassword(QStringLiteral("demo"), QStringLiteral("pw"), QStringLiteral("u")))
            .value;
    };
    service.enqueue("POST", "/api/auth/login", FakeReply::json(j(R"({"token":"fresh-token-123"})")));
    auto result = check();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, PasswordCheckStatus::ok);
    EXPECT_EQ(result->token, QStringLiteral("fresh-token-123"));
    EXPECT_TRUE(AppLog::secrets().contains(QStringLiteral("fresh-token-123")));

    service.enqueue("POST", "/api/auth/login", FakeReply::json(j(R"({"success":true})")));
    EXPECT_EQ(check()->status, PasswordCheckStatus::wrong);
    const struct {
        int status;
        PasswordCheckStatus expected;
    } cases[] = {{400, PasswordCheckStatus::wrong},   {401, PasswordCheckStatus::wrong},
                 {403, PasswordCheckStatus::wrong},   {422, PasswordCheckStatus::wrong},
                 {404, PasswordCheckStatus::network}, {500, PasswordCheckStatus::network}};
    for (const auto& c : cases) {
        service.enqueue("POST", "/api/auth/login", FakeReply::json(j(R"({"message":"x"})"), c.status));
        EXPECT_EQ(check()->status, c.expected) << c.status;
    }
    service.enqueue("POST", "/api/auth/login", FakeReply::drop());
    EXPECT_EQ(check()->status, PasswordCheckStatus::network);
    EXPECT_GE(log.count("http", "password check failed"), 7);
}

TEST_F(AuthGatewayV3Test, LocationsStoresAndResetPassword) {
    service.route("GET", "/api/auth/my-locations",
                  FakeReply::json(j(R"({"data":[{"location_id":" 7 ","location_name":"Q1","is_default":"1",
                                        "disp_status":"0","feature_groups":["fnb"]},{"locationId":8}]})")));
    AuthGatewayV3 gateway(client);
    const auto locations = awaitTask(gateway.getLocations(QStringLiteral("A1"), {})).value;
    ASSERT_TRUE(locations);
    ASSERT_EQ(locations->size(), 2u);
    EXPECT_EQ((*locations)[0].locationId, QStringLiteral("7"));
    EXPECT_FALSE((*locations)[0].isDefault);
    EXPECT_EQ((*locations)[0].dispStatus, QStringLiteral("1"));
    EXPECT_EQ((*locations)[1].locationType, QStringLiteral("1"));
    EXPECT_EQ((*locations)[0].featureGroups, QStringList{QStringLiteral("fnb")});
    EXPECT_EQ(service.requests().last().queryItems().queryItemValue("lang").size(), 2);

    service.route("GET", "/api/location/7",
                  FakeReply::json(j(R"({"data":{"location_id":"7","is_default":true,"disp_status":"0","phone":" ",
                                        "mobile":" 0909 "}})")));
    const auto detail = awaitTask(gateway.getLocationDetail(QStringLiteral("7"))).value;
    ASSERT_TRUE(detail && *detail);
    EXPECT_TRUE((*detail)->isDefault);
    EXPECT_EQ((*detail)->dispStatus, QStringLiteral("0"));
    EXPECT_EQ((*detail)->phone, QStringLiteral("0909"));

    service.clearRequests();
    EXPECT_TRUE(awaitTask(gateway.getStores({}, QStringLiteral(" 0 "))).value->empty());
    EXPECT_TRUE(service.requests().isEmpty());
    service.route("GET", "/api/inventory/store",
                  FakeReply::json(j(R"({"data":[{"store_id":"S1","location_id":"7","is_default":"1"},
                                        {"store_id":"S2","location_id":"8"},{"store_id":"S3"}]})")));
    const auto stores = awaitTask(gateway.getStores({}, QStringLiteral("7"))).value;
    ASSERT_EQ(stores->size(), 1u);
    EXPECT_EQ(stores->front().storeId, QStringLiteral("S1"));
    EXPECT_TRUE(stores->front().isDefault);

    service.clearRequests();
    const auto reset = awaitTask(test::completed(gateway.requestPasswordReset()));
    ASSERT_TRUE(reset.errorAs<std::logic_error>());
    EXPECT_TRUE(QString::fromUtf8(reset.errorAs<std::logic_error>()->what())
                    .startsWith(QStringLiteral("API v3 chưa có endpoint đặt lại mật khẩu.")));
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(AuthGatewayV3Test, EnrolmentAndWorkSessions) {
    PosTokenGatewayV3 tokens(client);
    const PosDevice device{
        .posSerial = QStringLiteral("SER-1"), .posName = QStringLiteral("Quầy 1"), .posType = QStringLiteral("1")};
    service.enqueue("POST", "/api/pos", FakeReply::json(j(R"({"success":true,"data":{"tokenCode":"7"}})")));
    EXPECT_EQ(awaitTask(tokens.registerPos(identity(), device, 0, {})).value, 7);
    EXPECT_FALSE(service.requests().last().json().contains("legacy_token_code"));
    service.enqueue("POST", "/api/pos", FakeReply::json(j(R"({"success":true,"data":{"token_code":0}})")));
    auto failed = awaitTask(tokens.registerPos(identity(), device, 4, {}));
    ASSERT_TRUE(failed.errorAs<PosRegisterFormatError>());
    EXPECT_STREQ(failed.errorAs<PosRegisterFormatError>()->what(), "pos register: missing token_code");
    EXPECT_EQ(service.requests().last().json()["legacy_token_code"], Json(4));
    service.enqueue("POST", "/api/pos", FakeReply::json(j(R"({"success":false,"message":"no_licence"})")));
    EXPECT_STREQ(awaitTask(tokens.registerPos(identity(), device, {}, {})).errorAs<PosRegisterFormatError>()->what(),
                 "pos register failed: no_licence");

    service.enqueue("GET", "/api/middle/next-transaction-code", FakeReply::json(j(R"({"success":true,"data":"  "})")));
    EXPECT_FALSE(*awaitTask(tokens.previewInvoiceCode(identity())).value);

    PosSessionGatewayV3 sessions(client);
    const Json noSession = j(R"({"success":false,"message":"error_no_pos_session"})");
    service.enqueue("POST", "/api/pos/finish-session", FakeReply::json(noSession));
    EXPECT_TRUE(awaitTask(sessions.finishSession(identity(), QStringLiteral("0"))).value->ok);
    service.enqueue("POST", "/api/pos/start-session", FakeReply::json(noSession));
    const auto started = awaitTask(sessions.startSession(identity(), QStringLiteral("500000"))).value;
    EXPECT_FALSE(started->ok);
    EXPECT_EQ(started->message, QStringLiteral("error_no_pos_session"));
    EXPECT_EQ(service.requests().last().json(), j(R"({"locationId":"7","amount":"500000"})"));
    service.enqueue("POST", "/api/pos/start-session", FakeReply::empty(200));
    EXPECT_EQ(awaitTask(sessions.startSession(identity(), QStringLiteral("1"))).value->message,
              QStringLiteral("unknown"));
}

TEST(V3ClientBaseTest, CredentialsGoOnlyOverHttpsOrToThisComputer) {
    const struct {
        const char* base;
        bool safe;
    } cases[] = {
        {"https://api.example.vn/api/", true},
        {"http://127.0.0.1:8080/api/", true},
        {"http://127.0.0.5/api/", true},
        {"http://localhost/api/", true},
        {"http://[::1]:9/api/", true},
        {"http://api.example.vn/api/", false},
        {"http://10.0.0.2/api/", false},
        {"ftp://127.0.0.1/api/", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCredentialSafeBase(QString::fromLatin1(c.base)), c.safe) << c.base;
        ApiConfig config;
        config.v3BaseUrl = QString::fromLatin1(c.base);
        AuthTokenNotifier token;
        SessionRejectedNotifier rejected{token};
        PermissionDeniedTick tick;
        if (c.safe)
            EXPECT_NO_THROW(makeV3HttpClient(config, std::make_shared<AuthInterceptor>(), token, rejected, tick));
        else
            EXPECT_THROW(makeV3HttpClient(config, std::make_shared<AuthInterceptor>(), token, rejected, tick),
                         InvalidBaseAddress)
                << c.base;
    }
}

}  // namespace
}  // namespace vyk
