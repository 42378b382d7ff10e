/*
 * Signs a user in and reads the account's locations and stores, turning JSON replies into domain
 * objects. The ids that login returns are what a caller passes to getLocations, and a location id
 * from there leads on to getLocationDetail or getStores. The gateway keeps no session, just the
 * shared client, so each call must bring its ids along. List rows and detail objects have separate
 * readers because they differ in which spelling of a key comes first and in how a missing value is
 * filled.
 */
#include "data/remote/modern/auth_gateway_json.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/modern/modern_reply.h"
#include "data/remote/password_origin.h"
#include "data/remote/path_segment.h"
#include "domain/json.h"

namespace vyk {

namespace {

// Besides being the text a flag is compared with, this stands in for a missing dispStatus or
// locationType.
const QString kTrueFlag = QStringLiteral("1");

/// The trimmed text form of a value, or nothing when that is empty.
std::optional<QString> nonEmptyTrimmed(const Json& value) {
    const QString text = modern::textForm(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// Null gives no value, but an empty text stays a present, empty value, unlike in nonEmptyTrimmed.
std::optional<QString> textOrAbsent(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return modern::textForm(value);
}

}  // namespace

AuthGatewayJson::AuthGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<AuthResult> AuthGatewayJson::login(Credentials credentials) {
    // The coroutine holds its own share of the client and touches no member after the wait, so it
    // can finish even if the gateway is gone by then. The other requests here do the same.
    auto client = _client;
    // Has to run before the password is put into a payload; if it throws, no request has been
    // built.
    requirePasswordSafeOrigin(client->baseUrl());
    Json payload = Json::object();
    payload["storeCode"] = json::fromQString(credentials.domain);
    payload["username"] = json::fromQString(credentials.userName);
    payload["password"] = json::fromQString(credentials.password);
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("auth/login");
    request.body = HttpBody::json(payload);
    // Marks the body as holding credentials; the mark travels with the request in its extra map.
    request.extra.insert(http_extra::credentialBody, true);
    const HttpResponse response = co_await client->send(std::move(request));

    const Json& reply = modern::body(response);
    if (!reply.is_object()) throw ModernReplyTypeError("auth/login: the reply is not an object");
    AuthResult result;
    result.accountId = modern::recordId(modern::at(reply, "accountId"));
    // A sign-in without an account would open a session every later call refuses.
    if (result.accountId.isEmpty() || result.accountId == u"0")
        throw HttpError(HttpErrorKind::badResponse, QStringLiteral("Login response missing accountId"),
                        response.request, response);
    const Json& accountNo = modern::at(reply, "accountNo");
    // The number must be a JSON text: 12 is refused, not turned into "12", and so is null. get_ref
    // below relies on this check.
    if (!accountNo.is_string()) throw ModernReplyTypeError("auth/login: accountNo is not a text");
    result.accountNo = QString::fromStdString(accountNo.get_ref<const std::string&>());
    result.userId = modern::recordId(modern::at(reply, "userId"));
    result.fullName = modern::optText(reply, "fullName").value_or(QString());
    result.accessToken = modern::optText(reply, "accessToken");
    // The name is the one that was typed in; none is taken from the reply.
    result.userName = credentials.userName;
    co_return result;
}

// The co_return after the throw is not reached, but it makes this function a coroutine: the
// exception is then kept in the task and comes out at co_await, not at the call. The next two
// methods work the same way.
QCoro::Task<AuthResult> AuthGatewayJson::restore(QString) {
    throw std::logic_error("restore(token) chỉ có trên API V3");
    co_return AuthResult{};
}

QCoro::Task<PasswordCheck> AuthGatewayJson::verifyPassword(QString, QString, QString) {
    throw std::logic_error("verifyPassword chỉ có trên API V3");
    co_return PasswordCheck{};
}

QCoro::Task<void> AuthGatewayJson::requestPasswordReset() {
    throw std::logic_error("Backend JSON chưa có endpoint đặt lại mật khẩu. Xem AuthGateway.requestPasswordReset.");
    co_return;
}

// Where two spellings of a key are read, the camelCase one comes first here, while
// locationDetailOf puts snake_case first.
LocationInfo AuthGatewayJson::locationOf(const Json& row) {
    modern::requireObject(row, "location");
    LocationInfo info;
    info.locationId = modern::recordId(modern::at(row, "locationId"));
    info.locationName = modern::optTextOr(row, "locationName", QString());
    info.address = modern::optText(row, "address");
    info.phone = modern::optText(row, "phone");
    info.mobile = textOrAbsent(modern::at(row, "mobile"));
    info.mobileExt1 = textOrAbsent(modern::first(row, {"mobileExt1", "mobile_ext1"}));
    info.mobileExt2 = textOrAbsent(modern::first(row, {"mobileExt2", "mobile_ext2"}));
    // The null test picks the key to read: logoImagePath null and logo_image_path "a.png" give
    // "a.png".
    info.logoImagePath =
        modern::optText(row, modern::at(row, "logoImagePath").is_null() ? "logo_image_path" : "logoImagePath");
    info.isDefault = modern::optBool(row, "isDefault").value_or(false);
    info.dispStatus = modern::textForm(modern::at(row, "dispStatus"), kTrueFlag);
    info.locationType = modern::textForm(modern::at(row, "locationType"), kTrueFlag);
    return info;
}

LocationInfo AuthGatewayJson::locationDetailOf(const Json& object, const QString& requestedId) {
    LocationInfo info;
    const Json& locationId = modern::first(object, {"location_id", "locationId"});
    // Just a null id falls back to the requested one; an id that is present goes through recordId
    // and is used whatever that gives.
    info.locationId = locationId.is_null() ? requestedId : modern::recordId(locationId);
    info.locationName = modern::textForm(modern::first(object, {"location_name", "locationName"})).trimmed();
    info.address = modern::optText(object, "address");
    info.phone = nonEmptyTrimmed(modern::at(object, "phone"));
    // A blank phone counts as missing: phone " " with mobile "555" gives phone "555". The mobile
    // field below still keeps its own text, untrimmed.
    if (!info.phone) info.phone = nonEmptyTrimmed(modern::at(object, "mobile"));
    info.mobile = textOrAbsent(modern::at(object, "mobile"));
    info.mobileExt1 = textOrAbsent(modern::first(object, {"mobile_ext1", "mobileExt1"}));
    info.mobileExt2 = textOrAbsent(modern::first(object, {"mobile_ext2", "mobileExt2"}));
    info.logoImagePath = textOrAbsent(modern::first(object, {"logo_image_path", "logoImagePath"}));
    const QString defaultText =
        modern::textForm(modern::first(object, {"is_default", "isDefault"}), QStringLiteral("0"));
    const Json& camelDefault = modern::at(object, "isDefault");
    // Two tests, so that a JSON true counts however textForm writes a boolean. The second looks at
    // isDefault by itself, so a true there wins even when is_default says "0".
    info.isDefault = defaultText == kTrueFlag || (camelDefault.is_boolean() && camelDefault.get<bool>());
    info.dispStatus = modern::textForm(modern::first(object, {"disp_status", "dispStatus"}), kTrueFlag);
    info.locationType = modern::textForm(modern::first(object, {"location_type", "locationType"}), kTrueFlag);
    return info;
}

QCoro::Task<std::vector<LocationInfo>> AuthGatewayJson::getLocations(QString accountId, QString userId) {
    QString path = QStringLiteral("main/accounts/") + pathSegment(accountId);
    // An empty or "0" user id asks for the whole account: account 7 gives
    // main/accounts/7/locations, and with user 3 it gives main/accounts/7/users/3/locations.
    if (!userId.isEmpty() && userId != u"0") path += QStringLiteral("/users/") + pathSegment(userId);
    path += QStringLiteral("/locations");
    auto client = _client;
    const HttpResponse response = co_await client->get(path);
    std::vector<LocationInfo> locations;
    for (const Json& row : modern::arrayOf(modern::body(response), "locations")) locations.push_back(locationOf(row));
    co_return locations;
}

QCoro::Task<std::optional<LocationInfo>> AuthGatewayJson::getLocationDetail(QString locationId) {
    // Without an id the path would end at "location/", so the answer is nothing and no request is
    // sent.
    if (locationId.isEmpty()) co_return std::nullopt;
    const QString path = QStringLiteral("location/") + pathSegment(locationId);
    auto client = _client;
    const HttpResponse response = co_await client->get(path);
    const Json& reply = modern::objectOf(modern::body(response), "location detail");
    const Json& data = modern::at(reply, "data");
    // The detail may come wrapped or bare: {"data":{"phone":"1"}} and {"phone":"1"} lead to the
    // same object.
    const Json& object = data.is_object() ? data : reply;
    // An empty object means there is no such location; reading it would return a record made of
    // the requested id and defaults.
    if (object.empty()) co_return std::nullopt;
    co_return locationDetailOf(object, locationId);
}

QCoro::Task<std::vector<StoreInfo>> AuthGatewayJson::getStores(QString accountId, QString locationId) {
    const QString path = QStringLiteral("main/accounts/") + pathSegment(accountId) + QStringLiteral("/locations/") +
                         pathSegment(locationId) + QStringLiteral("/stores");
    auto client = _client;
    const HttpResponse response = co_await client->get(path);
    std::vector<StoreInfo> stores;
    for (const Json& row : modern::arrayOf(modern::body(response), "stores")) {
        modern::requireObject(row, "store");
        modern::optText(row, "storeName");  // must be a text when present; not kept
        StoreInfo store;
        store.storeId = modern::recordId(modern::at(row, "storeId"));
        store.isDefault = modern::optBool(row, "isDefault").value_or(false);
        stores.push_back(std::move(store));
    }
    co_return stores;
}

}  // namespace vyk
