#include "data/remote/modern/auth_gateway_json.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/modern/modern_reply.h"
#include "data/remote/password_origin.h"
#include "data/remote/path_segment.h"
#include "domain/json.h"

namespace vyk {

using namespace modern;

namespace {

const QString kTrueFlag = QStringLiteral("1");

/// The trimmed text form of a value, or nothing when that is empty.
std::optional<QString> nonEmptyTrimmed(const Json& value) {
    const QString text = textForm(value).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

std::optional<QString> textOrAbsent(const Json& value) {
    if (value.is_null()) return std::nullopt;
    return textForm(value);
}

}  // namespace

AuthGatewayJson::AuthGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<AuthResult> AuthGatewayJson::login(Credentials credentials) {
    auto client = _client;
    requirePasswordSafeOrigin(client->baseUrl());
    Json payload = Json::object();
    payload["storeCode"] = json::fromQString(credentials.domain);
    payload["username"] = json::fromQString(credentials.userName);
    payload["password"] = json::fromQString(credentials.password);
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("auth/login");
    request.body = HttpBody::json(payload);
    request.extra.insert(http_extra::credentialBody, true);
    const HttpResponse response = co_await client->send(std::move(request));

    const Json& reply = body(response);
    if (!reply.is_object()) throw ModernReplyTypeError("auth/login: the reply is not an object");
    AuthResult result;
    result.accountId = recordId(at(reply, "accountId"));
    // A sign-in without an account would open a session every later call refuses.
    if (result.accountId.isEmpty() || result.accountId == u"0")
        throw HttpError(HttpErrorKind::badResponse, QStringLiteral("Login response missing accountId"),
                        response.request, response);
    const Json& accountNo = at(reply, "accountNo");
    if (!accountNo.is_string()) throw ModernReplyTypeError("auth/login: accountNo is not a text");
    result.accountNo = QString::fromStdString(accountNo.get_ref<const std::string&>());
    result.userId = recordId(at(reply, "userId"));
    result.fullName = optText(reply, "fullName").value_or(QString());
    result.accessToken = optText(reply, "accessToken");
    result.userName = credentials.userName;
    co_return result;
}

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

LocationInfo AuthGatewayJson::locationOf(const Json& row) {
    requireObject(row, "location");
    LocationInfo info;
    info.locationId = recordId(at(row, "locationId"));
    info.locationName = optTextOr(row, "locationName", QString());
    info.address = optText(row, "address");
    info.phone = optText(row, "phone");
    info.mobile = textOrAbsent(at(row, "mobile"));
    info.mobileExt1 = textOrAbsent(first(row, {"mobileExt1", "mobile_ext1"}));
    info.mobileExt2 = textOrAbsent(first(row, {"mobileExt2", "mobile_ext2"}));
    info.logoImagePath = optText(row, at(row, "logoImagePath").is_null() ? "logo_image_path" : "logoImagePath");
    info.isDefault = optBool(row, "isDefault").value_or(false);
    info.dispStatus = textForm(at(row, "dispStatus"), kTrueFlag);
    info.locationType = textForm(at(row, "locationType"), kTrueFlag);
    return info;
}

LocationInfo AuthGatewayJson::locationDetailOf(const Json& object, const QString& requestedId) {
    LocationInfo info;
    const Json& locationId = first(object, {"location_id", "locationId"});
    info.locationId = locationId.is_null() ? requestedId : recordId(locationId);
    info.locationName = textForm(first(object, {"location_name", "locationName"})).trimmed();
    info.address = optText(object, "address");
    info.phone = nonEmptyTrimmed(at(object, "phone"));
    if (!info.phone) info.phone = nonEmptyTrimmed(at(object, "mobile"));
    info.mobile = textOrAbsent(at(object, "mobile"));
    info.mobileExt1 = textOrAbsent(first(object, {"mobile_ext1", "mobileExt1"}));
    info.mobileExt2 = textOrAbsent(first(object, {"mobile_ext2", "mobileExt2"}));
    info.logoImagePath = textOrAbsent(first(object, {"logo_image_path", "logoImagePath"}));
    const QString defaultText = textForm(first(object, {"is_default", "isDefault"}), QStringLiteral("0"));
    const Json& camelDefault = at(object, "isDefault");
    info.isDefault = defaultText == kTrueFlag || (camelDefault.is_boolean() && camelDefault.get<bool>());
    info.dispStatus = textForm(first(object, {"disp_status", "dispStatus"}), kTrueFlag);
    info.locationType = textForm(first(object, {"location_type", "locationType"}), kTrueFlag);
    return info;
}

QCoro::Task<std::vector<LocationInfo>> AuthGatewayJson::getLocations(QString accountId, QString userId) {
    QString path = QStringLiteral("main/accounts/") + pathSegment(accountId);
    if (!userId.isEmpty() && userId != u"0") path += QStringLiteral("/users/") + pathSegment(userId);
    path += QStringLiteral("/locations");
    auto client = _client;
    const HttpResponse response = co_await client->get(path);
    std::vector<LocationInfo> locations;
    for (const Json& row : arrayOf(body(response), "locations")) locations.push_back(locationOf(row));
    co_return locations;
}

QCoro::Task<std::optional<LocationInfo>> AuthGatewayJson::getLocationDetail(QString locationId) {
    if (locationId.isEmpty()) co_return std::nullopt;
    const QString path = QStringLiteral("location/") + pathSegment(locationId);
    auto client = _client;
    const HttpResponse response = co_await client->get(path);
    const Json& reply = objectOf(body(response), "location detail");
    const Json& data = at(reply, "data");
    const Json& object = data.is_object() ? data : reply;
    if (object.empty()) co_return std::nullopt;
    co_return locationDetailOf(object, locationId);
}

QCoro::Task<std::vector<StoreInfo>> AuthGatewayJson::getStores(QString accountId, QString locationId) {
    const QString path = QStringLiteral("main/accounts/") + pathSegment(accountId) + QStringLiteral("/locations/") +
                         pathSegment(locationId) + QStringLiteral("/stores");
    auto client = _client;
    const HttpResponse response = co_await client->get(path);
    std::vector<StoreInfo> stores;
    for (const Json& row : arrayOf(body(response), "stores")) {
        requireObject(row, "store");
        optText(row, "storeName");  // must be a text when present; not kept
        StoreInfo store;
        store.storeId = recordId(at(row, "storeId"));
        store.isDefault = optBool(row, "isDefault").value_or(false);
        stores.push_back(std::move(store));
    }
    co_return stores;
}

}  // namespace vyk
