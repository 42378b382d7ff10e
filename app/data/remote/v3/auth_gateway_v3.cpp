/*
 * Signs a user in and reads the locations and stores the account may work with. A sign-in posts
 * the credentials, takes the token from the reply and passes it to the restore step, which reads
 * two account replies with that token and merges them into one session result. The password check
 * posts the same body but stops at the token. The location and store calls send no token of their
 * own; they go through the shared client and only map rows. No session state is kept here, so the
 * caller has to store the result.
 */
#include "data/remote/v3/auth_gateway_v3.h"

#include <QRegularExpression>
#include <stdexcept>

#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "domain/log.h"
#include "l10n/app_localizations.h"

namespace vyk {

using namespace v3;

namespace {


// Both login and verifyPassword build their body here, so a password is checked with exactly the
// members it was signed in with.
Json signInBody(const QString& domain, const QString& password, const QString& userName) {
    Json body = Json::object();
    body["user_name"] = userName.toStdString();
    body["password"] = password.toStdString();
    body["domain"] = domain.toStdString();
    return body;
}

// An account without a "features" object has every feature off.
bool featureOn(const Json& account, const char* name) {
    const Json& features = json::member(account, "features");
    if (!features.is_object()) return false;
    return flag(json::member(features, name));
}

// Accepts either spelling of the key. A location whose value is not an array gets no entry, while
// an empty array gives an entry with empty text. For example {"5": ["cashier", null, "admin"]}
// becomes "5" with "cashier,admin".
QHash<QString, QString> rolesByLocationOf(const Json& user) {
    QHash<QString, QString> roles;
    const Json& value = pick(user, {"roles_by_location", "rolesByLocation"});
    if (!value.is_object()) return roles;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_array()) continue;
        QStringList names;
        for (const Json& item : it.value()) {
            if (item.is_null()) continue;
            const QString name = str(item);
            if (!name.isEmpty()) names.append(name);
        }
        // The record keeps one text per location: the role names joined.
        roles.insert(QString::fromStdString(it.key()), names.join(QLatin1Char(',')));
    }
    return roles;
}

// The token is set on the request itself because during a sign-in it is not yet known to the
// caller: login calls restore before it returns anything that could be stored.
HttpRequest bearerGet(const QString& path, const QString& token) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.headers.set("Authorization", "Bearer " + token.toUtf8());
    return request;
}

}  // namespace

AuthGatewayV3::AuthGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// Registration happens here, at the first point where the token exists as text, so login and
// verifyPassword cannot log it before it is known as a secret.
QString AuthGatewayV3::tokenOf(const Json& body) {
    const QString token = str(pick(body, {"token", "access_token"}));
    if (!token.isEmpty()) AuthTokenNotifier::registerSecret(token);
    return token;
}

// Cuts the locale name at the first "_" or "-" and compares the lower-case rest: "en_US" gives
// "en", "fr" stays as it is, and "de-DE" gives "de", which is not offered and so becomes "vi".
QString AuthGatewayV3::_storeTypeLang() {
    QString name = appL10n().localeName();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[_-]")));
    if (cut >= 0) name = name.left(cut);
    name = name.toLower();
    if (name == u"vi" || name == u"en" || name == u"fr") return name;
    return QStringLiteral("vi");
}

QCoro::Task<AuthResult> AuthGatewayV3::login(Credentials credentials) {
    auto client = _client;
    const HttpResponse response = co_await client->post(
        QStringLiteral("auth/login"),
        HttpBody::json(signInBody(credentials.domain, credentials.password, credentials.userName)));
    const QString token = tokenOf(replyBody(response));
    AuthResult result = co_await restore(token);
    // The profile reply may lack a user name; the one just typed then stands in, so that the
    // session still names its user. A plain restore has no such fallback.
    if (result.userName.isEmpty()) result.userName = credentials.userName;
    co_return result;
}

// Registers the token again because a restored one comes from the caller and has not passed
// through tokenOf. The two requests run one after the other, and an error from either leaves no
// partial session.
QCoro::Task<AuthResult> AuthGatewayV3::restore(QString accessToken) {
    if (!accessToken.isEmpty()) AuthTokenNotifier::registerSecret(accessToken);
    auto client = _client;
    const HttpResponse account = co_await client->send(bearerGet(QStringLiteral("auth/my-account"), accessToken));
    const HttpResponse me = co_await client->send(bearerGet(QStringLiteral("auth/me"), accessToken));
    co_return _authResultOf(account.data(), me.data(), accessToken);
}

AuthResult AuthGatewayV3::_authResultOf(const Json& accountBody, const Json& meBody, const QString& token) {
    const Json& account = dataMap(accountBody);
    // The user pointer needs something to refer to when the "auth/me" body is not an object; with
    // this empty object the lookups below find nothing instead of failing.
    static const Json emptyObject = Json::object();
    const Json* user = &emptyObject;
    if (meBody.is_object()) {
        const Json& data = json::member(meBody, "data");
        // The profile is accepted both wrapped in "data" and bare at the top level.
        user = data.is_object() ? &data : &meBody;
    }
    AuthResult result;
    const QString accountId = id(pick(account, {"account_id", "accountId"}));
    // The account reply is asked first for the account's id and number, and the profile only fills
    // in what it leaves empty.
    result.accountId = accountId.isEmpty() ? id(pick(*user, {"account_id", "accountId"})) : accountId;
    const QString accountNo = str(pick(account, {"account_no", "accountNo"}));
    result.accountNo = accountNo.isEmpty() ? str(pick(*user, {"account_no", "accountNo"})) : accountNo;
    result.userId = id(pick(*user, {"user_id", "userId"}));
    result.userName = str(pick(*user, {"user_name", "username", "userName"}));
    result.fullName = str(pick(*user, {"user_full_name", "userFullName", "full_name", "fullName"}));
    if (!token.isEmpty()) result.accessToken = token;
    result.userType = str(pick(*user, {"user_type", "userType"}));
    result.rolesByLocation = rolesByLocationOf(*user);
    result.accountDomain = str(pick(account, {"account_domain", "accountDomain"}));
    result.invoiceRulesEnabled = featureOn(account, "invoice_rules");
    result.rolePermEnabled = featureOn(account, "role_perm");
    return result;
}

// Checks a password by signing in with it. Nothing is stored here: the new token goes back to the
// caller together with the ok status, and a request error becomes a status instead of an
// exception.
QCoro::Task<PasswordCheck> AuthGatewayV3::verifyPassword(QString accountDomain, QString password, QString userName) {
    auto client = _client;
    std::optional<HttpError> failure;
    QString token;
    try {
        const HttpResponse response = co_await client->post(
            QStringLiteral("auth/login"), HttpBody::json(signInBody(accountDomain, password, userName)));
        token = tokenOf(replyBody(response));
    } catch (const HttpError& error) {
        failure = error;
    }
    if (failure) {
        log::warn(log::tag::http, QStringLiteral("password check failed"), QString::fromUtf8(failure->what()));
        // Only these four statuses say something about the credentials. Anything else, such as a
        // 500 or the 0 of a request without a reply, is reported as a network problem, so the user
        // is not told that a correct password is wrong.
        switch (failure->statusCode()) {
            case 400:
            case 401:
            case 403:
            case 422:
                co_return PasswordCheck::wrong();
            default:
                co_return PasswordCheck::network();
        }
    }
    // A reply that arrives without a token has not signed anyone in, so it counts as a wrong
    // password.
    if (token.isEmpty()) co_return PasswordCheck::wrong();
    co_return PasswordCheck{PasswordCheckStatus::ok, token};
}

QCoro::Task<void> AuthGatewayV3::requestPasswordReset() {
    throw std::logic_error("API v3 chưa có endpoint đặt lại mật khẩu.");
    // Never reached, but it makes this function a coroutine: the exception is kept in the task and
    // reaches the caller at its co_await instead of at the call.
    co_return;
}

// Maps one location row for both the list and the detail call, which differ in the phone, the
// default flag and the display status.
LocationInfo AuthGatewayV3::_locationOf(const Json& row, bool detail) {
    LocationInfo info;
    info.locationId = id(pick(row, {"location_id", "locationId"}));
    info.locationName = str(pick(row, {"location_name", "locationName"}));
    info.address = str(pick(row, {"address"}));
    if (detail) {
        // The detail tries "mobile" when "phone" yields nothing and may leave the phone unset; the
        // list always assigns a text.
        info.phone = optStr(json::member(row, "phone"));
        if (!info.phone) info.phone = optStr(json::member(row, "mobile"));
    } else {
        info.phone = str(pick(row, {"phone", "mobile"}));
    }
    info.mobile = str(pick(row, {"mobile"}));
    info.mobileExt1 = str(pick(row, {"mobile_ext1", "mobileExt1"}));
    info.mobileExt2 = str(pick(row, {"mobile_ext2", "mobileExt2"}));
    info.logoImagePath = str(pick(row, {"logo_image_path", "logoImagePath"}));
    // List rows leave these two fields at the defaults of LocationInfo, so read them only from a
    // detail result.
    if (detail) {
        info.isDefault = flag(pick(row, {"is_default", "isDefault"}));
        info.dispStatus = strOr(pick(row, {"disp_status", "dispStatus"}), QStringLiteral("1"));
    }
    info.locationType = strOr(pick(row, {"location_type", "locationType"}), QStringLiteral("1"));
    info.locationTypeKey = optStr(json::member(row, "location_type_key"));
    info.locationTypeName = optStr(json::member(row, "location_type_name"));
    info.featureGroups = optStrList(row);
    return info;
}

// The account and user parameters are part of the gateway interface but are not sent.
QCoro::Task<std::vector<LocationInfo>> AuthGatewayV3::getLocations(QString, QString) {
    auto client = _client;
    const HttpQuery query{{QStringLiteral("lang"), _storeTypeLang()}};
    const HttpResponse response = co_await client->get(QStringLiteral("auth/my-locations"), query);
    std::vector<LocationInfo> locations;
    for (const Json* row : dataList(response.data())) locations.push_back(_locationOf(*row, false));
    co_return locations;
}

QCoro::Task<std::optional<LocationInfo>> AuthGatewayV3::getLocationDetail(QString locationId) {
    if (locationId.isEmpty()) co_return std::nullopt;
    auto client = _client;
    const HttpQuery query{{QStringLiteral("lang"), _storeTypeLang()}};
    const HttpResponse response = co_await client->get(QStringLiteral("location/") + pathSegment(locationId), query);
    const Json& row = dataMap(response.data());
    // An empty data object means that the location was not found, which differs from a location
    // with empty fields.
    if (row.empty()) co_return std::nullopt;
    co_return _locationOf(row, true);
}

QCoro::Task<std::vector<StoreInfo>> AuthGatewayV3::getStores(QString, QString locationId) {
    // Without a store scope the result is an empty list and no request is made.
    const QString scope = storeScopeOf(locationId);
    if (scope.isEmpty()) co_return {};
    auto client = _client;
    const HttpQuery query{{"locationId", scope}};
    const HttpResponse response = co_await client->get(QStringLiteral("inventory/store"), query);
    std::vector<StoreInfo> stores;
    for (const Json* row : dataList(response.data())) {
        // The location is checked again although the query names it: with scope "12" a row of
        // location "7" is dropped, so a store of another location cannot be picked.
        if (id(pick(*row, {"location_id", "locationId"})) != scope) continue;
        stores.push_back(StoreInfo{.storeId = id(pick(*row, {"store_id", "storeId"})),
                                   .isDefault = flag(pick(*row, {"is_default", "isDefault"}))});
    }
    co_return stores;
}

}  // namespace vyk
