/*
 * Derives routes, roles, feature groups and identity from the signed-in state, and turns that
 * state into stored JSON and back. toJson and fromJson use the same keys, so a key renamed in one
 * must be renamed in the other or the field falls back to its default on the next load. Reading is
 * lenient: apart from the account and location ids, a missing field gets a default instead of
 * failing the session. SessionNotifier keeps the current value, and its set method fixes the order
 * in which listeners, the credentials hook and the log context learn of a change.
 */
#include "core/session.h"

#include "core/app_log.h"
#include "domain/json.h"

namespace vyk {
namespace {

// The type is trimmed before the lookup, so " 2 " still gives "fnb". A type without an entry, such
// as the default "1", gives an empty list, and "9" gives two groups.
QStringList groupsForType(const QString& type) {
    static const QMap<QString, QStringList> table{
        {QStringLiteral("2"), {QStringLiteral("fnb")}},
        {QStringLiteral("3"), {QStringLiteral("appointment")}},
        {QStringLiteral("5"), {QStringLiteral("timed")}},
        {QStringLiteral("6"), {QStringLiteral("rental")}},
        {QStringLiteral("7"), {QStringLiteral("wholesale")}},
        {QStringLiteral("8"), {QStringLiteral("pharmacy")}},
        {QStringLiteral("9"), {QStringLiteral("appointment"), QStringLiteral("clinic")}},
        {QStringLiteral("10"), {QStringLiteral("canteen")}},
    };
    return table.value(type.trimmed());
}

// A missing or null member gives an empty string. A value that json::text does not turn into text
// is returned as its JSON dump, so an unexpected type does not fail the caller.
QString plainText(const Json& json, std::string_view key) {
    const Json& value = json::member(json, key);
    if (value.is_null()) return {};
    if (auto text = json::text(value)) return *text;
    return QString::fromStdString(value.dump());
}

// Keeps "no value" apart from "empty value": null or missing gives none, while a stored "" stays a
// present, empty string.
std::optional<QString> optionalText(const Json& json, std::string_view key) {
    const Json& value = json::member(json, key);
    if (value.is_null()) return std::nullopt;
    return plainText(json, key);
}

// Unlike plainText, a null item becomes the word "null" and not an empty string, and the list
// built from the items keeps its length.
QString itemText(const Json& item) {
    if (auto text = json::text(item)) return *text;
    return item.is_null() ? QStringLiteral("null") : QString::fromStdString(item.dump());
}

QStringList textList(const Json& list) {
    QStringList items;
    for (const Json& item : list) items.push_back(itemText(item));
    return items;
}

// Starts from an explicit array so that an empty list is written as [] and not as null; fromJson
// tells the two apart for the feature groups.
Json textArray(const QStringList& items) {
    Json array = Json::array();
    for (const QString& item : items) array.push_back(json::fromQString(item));
    return array;
}

}  // namespace

const QString Session::kSignInDeviceName = QStringLiteral("Vyk POS");

PosIdentity Session::identity() const {
    return PosIdentity{accountId, accountNo, locationId, deviceName};
}

// A list given for the location wins even when it is empty; the table by type is consulted only
// when there is no list at all.
QStringList Session::featureGroups() const {
    if (locationFeatureGroups) return *locationFeatureGroups;
    return groupsForType(locationType);
}

// The roles are narrowed to the current location, so the result changes with locationId. A missing
// user type is passed on as an empty string.
LookupViewer Session::lookupViewer() const {
    return LookupViewer{userType.value_or(QString()), rolesForLocation(rolesByLocation, locationId)};
}

// The stored role is just the fallback: a role that posRoleFor finds for the user type and
// location roles takes precedence.
UserRole Session::effectiveRole() const {
    return posRoleFor(lookupViewer()).value_or(role);
}

// The order of the tests matters: a restaurant goes to its own screen whatever the pro mode, and
// the sale mode counts only once pro mode is on.
QString Session::defaultRoute(SaleMode saleMode, bool proModeEnabled) const {
    if (isRestaurant()) return QStringLiteral("/restaurant");
    if (!proModeEnabled) return QStringLiteral("/pos");
    switch (saleMode) {
        case SaleMode::order:
            return QStringLiteral("/pos/order");
        case SaleMode::normal:
            return QStringLiteral("/pos/normal");
        case SaleMode::button:
            return QStringLiteral("/pos");
    }
    // Reached only by a value outside the listed modes. The switch has no default, so a compiler
    // can warn when a new mode is not handled.
    return QStringLiteral("/pos");
}

// fromJson reads any name other than "sso" as a password sign-in, so a new source needs a branch
// here and one there.
QString authSourceName(AuthSource source) {
    return source == AuthSource::sso ? QStringLiteral("sso") : QStringLiteral("password");
}

Json Session::toJson() const {
    Json json = Json::object();
    json["account_id"] = json::fromQString(accountId);
    json["account_no"] = json::fromQString(accountNo);
    json["account_domain"] = json::fromQString(accountDomain);
    json["user_id"] = json::fromQString(userId);
    json["location_id"] = json::fromQString(locationId);
    json["location_name"] = json::optionalText(locationName);
    json["location_address"] = json::optionalText(locationAddress);
    json["location_phone"] = json::optionalText(locationPhone);
    json["location_hotline"] = json::optionalText(locationHotline);
    json["location_logo_url"] = json::optionalText(locationLogoUrl);
    json["store_id"] = json::fromQString(storeId);
    json["username"] = json::fromQString(username);
    json["full_name"] = json::fromQString(fullName);
    json["device_name"] = json::fromQString(deviceName);
    json["location_type"] = json::fromQString(locationType);
    // No list is written as null and an empty list as [], which lets featureGroups make the same
    // choice after a reload.
    json["location_feature_groups"] = locationFeatureGroups ? textArray(*locationFeatureGroups) : Json();
    json["role"] = json::fromQString(userRoleName(role));
    json["auth_source"] = json::fromQString(authSourceName(authSource));
    json["user_type"] = userType ? json::fromQString(*userType) : Json();
    Json roles = Json::object();
    for (auto it = rolesByLocation.begin(); it != rolesByLocation.end(); ++it) {
        roles[it.key().toStdString()] = textArray(it.value());
    }
    json["roles_by_location"] = std::move(roles);
    return json;
}

std::optional<Session> Session::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    Session session;
    session.accountId = plainText(json, "account_id");
    session.locationId = plainText(json, "location_id");
    // Both ids are checked before the remaining fields are read; a session saved while no store
    // was chosen therefore does not come back.
    if (session.accountId.isEmpty() || session.locationId.isEmpty()) return std::nullopt;
    session.accountNo = plainText(json, "account_no");
    session.accountDomain = plainText(json, "account_domain");
    session.userId = plainText(json, "user_id");
    session.storeId = plainText(json, "store_id");
    session.username = plainText(json, "username");
    session.fullName = plainText(json, "full_name");
    session.deviceName = plainText(json, "device_name");
    session.userType = plainText(json, "user_type");
    session.locationName = optionalText(json, "location_name");
    session.locationAddress = optionalText(json, "location_address");
    session.locationPhone = optionalText(json, "location_phone");
    session.locationHotline = optionalText(json, "location_hotline");
    session.locationLogoUrl = optionalText(json, "location_logo_url");
    session.locationType = plainText(json, "location_type");
    // An empty or missing type becomes "1", the same value a new Session starts with.
    if (session.locationType.isEmpty()) session.locationType = QStringLiteral("1");
    const Json& groups = json::member(json, "location_feature_groups");
    // Anything but an array leaves the list unset, so featureGroups goes back to the table by
    // type.
    if (groups.is_array()) session.locationFeatureGroups = textList(groups);
    // A missing or unknown role name falls back to cashier.
    session.role = userRoleFromName(plainText(json, "role")).value_or(UserRole::cashier);
    session.authSource =
        plainText(json, "auth_source") == QLatin1String("sso") ? AuthSource::sso : AuthSource::password;
    const Json& roles = json::member(json, "roles_by_location");
    if (roles.is_object()) {
        for (auto it = roles.begin(); it != roles.end(); ++it) {
            // A location whose value is not an array keeps its key with an empty role list.
            session.rolesByLocation.insert(QString::fromStdString(it.key()),
                                           it.value().is_array() ? textList(it.value()) : QStringList());
        }
    }
    return session;
}

// With account "7", an empty user id, user name "ann" and location "3", the result is "7|ann|3".
QString sessionScopeOf(const std::optional<Session>& session) {
    if (!session) return {};
    const QString user = session->userId.isEmpty() ? session->username : session->userId;
    return session->accountId + QLatin1Char('|') + user + QLatin1Char('|') + session->locationId;
}

// A signed-out state gives no redirect; only a present session without the group is sent to
// "/pos".
std::optional<QString> restaurantRouteRedirect(const std::optional<Session>& session) {
    if (session && !session->hasFnb()) return QStringLiteral("/pos");
    return std::nullopt;
}

PosIdentity identityOf(const std::optional<Session>& session) {
    return session ? session->identity() : PosIdentity{};
}

SessionNotifier::SessionNotifier(std::function<void()> dropCredentials, QObject* parent)
    : QObject(parent), _dropCredentials(std::move(dropCredentials)) {}

// The new value is stored before the signal, so listeners that call state() already see it. On a
// sign-out they run while the credentials hook has not been called yet.
void SessionNotifier::set(const std::optional<Session>& session) {
    _session = session;
    emit changed();
    if (!session) {
        // The hook may be left empty, and calling an empty std::function throws. It runs on each
        // call without a session, even when there was none before.
        if (_dropCredentials) _dropCredentials();
        AppLog::setContext(QString(), QString(), QString());
        return;
    }
    // The context is blanked before it is filled again, and an empty location id is passed as none
    // and not as empty text.
    AppLog::setContext(QString(), QString(), QString());
    AppLog::setContext(session->accountNo,
                       session->locationId.isEmpty() ? std::nullopt : std::optional<QString>(session->locationId),
                       session->username);
}

}  // namespace vyk
