/*
 * Signs a user in and reads locations and stores through a shared HttpClient. The calls that reach
 * the server build a path with pathSegment(), ask for the reply as text and decode it here: the
 * login as XML, the lists through _listOfMaps() and a single location through decodeJson(). The
 * operations without an endpoint here fail with a logic_error and send nothing.
 */
#include "data/remote/legacy/auth_gateway_legacy.h"

#include <stdexcept>

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_record.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/password_origin.h"
#include "data/remote/path_segment.h"
#include "domain/ids.h"
#include "domain/json.h"

namespace vyk {

using legacy::firstOf;
using legacy::idOf;
using legacy::textOr;
using legacy::textOrAbsent;

namespace {

/// "True" in any case, or "1".
bool isDefaultText(const Json* value) {
    // An absent value reads as empty text and so counts as not default.
    const QString text = textOr(value, QString());
    return text.toLower() == QLatin1String("true") || text == QLatin1String("1");
}

/// The first of the exact keys present with a value.
const Json* firstExact(const Json& object, std::initializer_list<std::string_view> keys) {
    // The order of the keys is their priority, and a key holding null is passed over so that a
    // later spelling can still supply the value. The returned pointer refers into the object,
    // which must outlive it unchanged.
    for (const std::string_view key : keys) {
        const auto found = object.find(key);
        if (found != object.end() && !found->is_null()) return &*found;
    }
    return nullptr;
}

// Builds a location from one list record, looking most fields up with _ci(). Phone is tried before
// Mobile for the phone field, while mobile is filled from Mobile alone. The display status and
// location type fall back to "1".
LocationInfo locationOf(const Json& record) {
    const auto at = [&record](std::string_view key) { return MasterDataGatewayLegacy::_ci(record, key); };
    return LocationInfo{.locationId = idOf(at("LocationId")),
                        .locationName = textOr(at("LocationName"), QString()),
                        .address = textOrAbsent(at("Address")),
                        .phone = textOrAbsent(firstOf(record, {"Phone", "Mobile"})),
                        .mobile = textOrAbsent(at("Mobile")),
                        .mobileExt1 = textOrAbsent(at("MobileExt1")),
                        .mobileExt2 = textOrAbsent(at("MobileExt2")),
                        .logoImagePath = textOrAbsent(firstOf(record, {"LogoImagePath", "Logo_Image_Path"})),
                        .isDefault = isDefaultText(at("IsDefault")),
                        .dispStatus = textOr(at("DispStatus"), QStringLiteral("1")),
                        .locationType = textOr(at("LocationType"), QStringLiteral("1"))};
}

}  // namespace

AuthGatewayLegacy::AuthGatewayLegacy(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<AuthResult> AuthGatewayLegacy::login(Credentials credentials) {
    // The local copy lives in the coroutine frame and keeps the client alive across the co_await,
    // even if the gateway is destroyed meanwhile. After that point no member of the gateway is
    // used.
    auto client = _client;
    // The password travels in the header: never to a plain-text address.
    requirePasswordSafeOrigin(client->baseUrl());
    HttpRequest request;
    request.method = "GET";
    request.path =
        QStringLiteral("loginWithDomain/") + pathSegment(credentials.domain) + u'/' + pathSegment(credentials.userName);
    // The user part of the Basic credentials carries the domain too: domain "acme" and user "ann"
    // give "domain/acme/ann:" followed by the password, turned into UTF-8 and then Base64.
    const QByteArray basic =
        (QStringLiteral("domain/") + credentials.domain + u'/' + credentials.userName + u':' + credentials.password)
            .toUtf8()
            .toBase64();
    request.headers.set("Authorization", "Basic " + basic);
    request.replyType = HttpReplyType::text;
    const HttpResponse response = co_await client->send(request);
    const QString reply = response.bodyText().trimmed();
    // Only status 200 with a non-blank body counts; another 2xx status, such as 204, is a failed
    // login as well.
    if (response.statusCode != 200 || reply.isEmpty())
        throw HttpError(HttpErrorKind::badResponse,
                        QStringLiteral("Login failed (HTTP ") + QString::number(response.statusCode) + u')',
                        response.request, response);
    const QjXmlNode document = QjXml::parse(reply);
    const QjXmlNode* root = document.firstElement();
    // A document without a root element gives an empty id, so it is refused by the same check as a
    // missing id or the id "0".
    const QString accountId = root ? QjXml::idOf(*root, QStringLiteral("AccountId")) : QString();
    if (accountId.isEmpty() || accountId == QLatin1String("0"))
        throw HttpError(HttpErrorKind::badResponse, QStringLiteral("Login response missing accountId"),
                        response.request, response);
    // root can't be null from here on, because a null root left accountId empty and that has
    // already thrown.
    const std::optional<QString> fullName = QjXml::text(*root, QStringLiteral("UserFullName"));
    // The account number and user name fall back to what the user typed when the reply leaves them
    // out. No access token comes from this login, so the field is set absent.
    co_return AuthResult{.accountId = accountId,
                         .accountNo = QjXml::text(*root, QStringLiteral("AccountNo")).value_or(credentials.domain),
                         .userId = QjXml::idOf(*root, QStringLiteral("UserId")),
                         .userName = QjXml::text(*root, QStringLiteral("UserName")).value_or(credentials.userName),
                         .fullName = fullName.value_or(QString()),
                         .accessToken = std::nullopt};
}

QCoro::Task<AuthResult> AuthGatewayLegacy::restore(QString) {
    throw std::logic_error("restore(token) chỉ có trên API V3");
    // Never reached, but the co_return makes this function a coroutine: the exception is kept in
    // the task and reaches the caller at its co_await instead of at the call. The two functions
    // below rely on the same arrangement.
    co_return AuthResult{};
}

QCoro::Task<PasswordCheck> AuthGatewayLegacy::verifyPassword(QString, QString, QString) {
    throw std::logic_error("verifyPassword chỉ có trên API V3");
    co_return PasswordCheck{};
}

QCoro::Task<void> AuthGatewayLegacy::requestPasswordReset() {
    throw std::logic_error("API legacy chưa có endpoint đặt lại mật khẩu. Xem AuthGateway.requestPasswordReset.");
    co_return;
}

QCoro::Task<std::vector<LocationInfo>> AuthGatewayLegacy::getLocations(QString accountId, QString userId) {
    QString path = QStringLiteral("main/accounts/") + pathSegment(accountId);
    // A user id that is empty or "0" asks for the locations of the whole account:
    // main/accounts/7/locations instead of main/accounts/7/users/3/locations.
    if (!userId.isEmpty() && userId != QLatin1String("0")) path += QStringLiteral("/users/") + pathSegment(userId);
    path += QStringLiteral("/locations");
    auto client = _client;
    HttpRequest request;
    // The method is left at the request's default, GET.
    request.path = path;
    request.replyType = HttpReplyType::text;
    const HttpResponse response = co_await client->send(request);
    std::vector<LocationInfo> locations;
    for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(response.bodyText()))
        locations.push_back(locationOf(record));
    co_return locations;
}

QCoro::Task<std::vector<StoreInfo>> AuthGatewayLegacy::getStores(QString accountId, QString locationId) {
    auto client = _client;
    HttpRequest request;
    request.path = QStringLiteral("main/accounts/") + pathSegment(accountId) + QStringLiteral("/locations/") +
                   pathSegment(locationId) + QStringLiteral("/stores");
    request.replyType = HttpReplyType::text;
    const HttpResponse response = co_await client->send(request);
    std::vector<StoreInfo> stores;
    // Stores keep the order of the reply, and just the id and the default flag are taken from each
    // record.
    for (const Json& record : MasterDataGatewayLegacy::_listOfMaps(response.bodyText())) {
        stores.push_back(StoreInfo{.storeId = idOf(MasterDataGatewayLegacy::_ci(record, "StoreId")),
                                   .isDefault = isDefaultText(MasterDataGatewayLegacy::_ci(record, "IsDefault"))});
    }
    co_return stores;
}

QCoro::Task<std::optional<LocationInfo>> AuthGatewayLegacy::getLocationDetail(QString locationId) {
    // Without an id there is nothing to look up, so no request is sent.
    if (locationId.isEmpty()) co_return std::nullopt;
    auto client = _client;
    HttpRequest request;
    request.path = QStringLiteral("location/") + pathSegment(locationId);
    request.replyType = HttpReplyType::text;
    const HttpResponse response = co_await client->send(request);
    const QString reply = response.bodyText().trimmed();
    // An empty reply and JSON that is not an object, such as a list, both turn into an empty
    // object, which ends below as "no location" instead of an error.
    Json object = reply.isEmpty() ? Json::object() : legacy::decodeJson(reply);
    if (!object.is_object()) object = Json::object();
    if (const auto data = object.find("data"); data != object.end() && data->is_object()) {
        // The record may be wrapped in "data". It is copied out first because it lives inside the
        // very object that is then replaced. This must happen before the lookups below, whose
        // pointers refer into the object.
        Json inner = *data;
        object = std::move(inner);
    }
    if (object.empty()) co_return std::nullopt;

    const auto text = [&object](std::initializer_list<std::string_view> keys) {
        return textOrAbsent(firstExact(object, keys));
    };
    // Either sign is enough: the first spelling with a value reads "1", or the exact key isDefault
    // holds a JSON true. With is_default "0" and isDefault true the location is still the default.
    const Json* defaultValue = firstExact(object, {"is_default", "isDefault", "IsDefault"});
    const auto flagged = object.find("isDefault");
    const bool isDefault = textOr(defaultValue, QStringLiteral("0")) == QLatin1String("1") ||
                           (flagged != object.end() && flagged->is_boolean() && flagged->get<bool>());
    // When the record carries no id, the requested one is used in the result, so the caller still
    // gets a usable location id.
    const QString id = idOf(firstExact(object, {"location_id", "locationId", "LocationId"}));
    co_return LocationInfo{
        .locationId = id.isEmpty() ? locationId : id,
        .locationName = text({"location_name", "locationName", "LocationName"}).value_or(QString()).trimmed(),
        .address = text({"address", "Address"}),
        .phone = text({"phone", "Phone", "mobile", "Mobile"}),
        .mobile = text({"mobile", "Mobile"}),
        .mobileExt1 = text({"mobile_ext1", "mobileExt1", "MobileExt1"}),
        .mobileExt2 = text({"mobile_ext2", "mobileExt2", "MobileExt2"}),
        .logoImagePath = text({"logo_image_path", "logoImagePath", "LogoImagePath"}),
        .isDefault = isDefault,
        .dispStatus = text({"disp_status", "dispStatus", "DispStatus"}).value_or(QStringLiteral("1")),
        .locationType = text({"location_type", "locationType", "LocationType"}).value_or(QStringLiteral("1"))};
}

}  // namespace vyk
