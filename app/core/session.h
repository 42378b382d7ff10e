#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/permissions.h"
#include "core/pos_settings_enums.h"
#include "domain/gateway/pos_identity.h"
#include "domain/json_fwd.h"

namespace vyk {

/// How the user signed in: with a password or from a hand-off file.
enum class AuthSource { password, sso };

/// The signed-in state of the terminal: account, user and store. Immutable:
/// a change replaces the value. Server credentials are not part of it.
struct Session {
    QString accountId;
    QString accountNo;
    QString accountDomain;
    QString userId;
    QString locationId;  ///< "" before a store is chosen
    std::optional<QString> locationName;
    std::optional<QString> locationAddress;
    std::optional<QString> locationPhone;
    std::optional<QString> locationHotline;
    std::optional<QString> locationLogoUrl;
    std::optional<QByteArray> locationLogoBytes;  ///< never stored
    QString storeId;
    QString username;
    QString fullName;
    QString deviceName;
    QString locationType = QStringLiteral("1");
    std::optional<QStringList> locationFeatureGroups;
    UserRole role = UserRole::cashier;
    AuthSource authSource = AuthSource::password;
    std::optional<QString> userType;
    QMap<QString, QStringList> rolesByLocation;

    /// The device name every password or hand-off sign-in gives its session.
    static const QString kSignInDeviceName;

    PosIdentity identity() const;
    QString displayName() const { return fullName.isEmpty() ? username : fullName; }
    bool isRestaurant() const { return locationType == QLatin1String("2"); }
    QStringList featureGroups() const;
    bool hasFnb() const { return featureGroups().contains(QStringLiteral("fnb")); }
    LookupViewer lookupViewer() const;
    UserRole effectiveRole() const;
    /// The first sale route after store selection: "/restaurant" for a
    /// restaurant, "/pos" with pro mode off, else by the device's sale mode
    /// (callers pass button while the settings are not loaded, and pro mode
    /// on while the store parameters are not).
    QString defaultRoute(SaleMode saleMode, bool proModeEnabled) const;

    /// The stored form (the logo bytes are left out).
    Json toJson() const;
    /// A stored session; none unless it names an account and a store.
    static std::optional<Session> fromJson(const Json& json);

    bool operator==(const Session&) const = default;
};

QString authSourceName(AuthSource source);

/// "account|user|store" ("" signed out); the user part is the user name when
/// the user id is empty. Per-user state restarts when it changes.
QString sessionScopeOf(const std::optional<Session>& session);
/// "/pos" for "/restaurant" when a session lacks the "fnb" group; else none.
std::optional<QString> restaurantRouteRedirect(const std::optional<Session>& session);
/// The identity of a session, or the empty identity when signed out.
PosIdentity identityOf(const std::optional<Session>& session);

/// Holds the session (none: signed out). `set` tells listeners first; then a
/// sign-out drops the server credentials (through the hook it was given) and
/// the log context is set anew.
class SessionNotifier : public QObject {
    Q_OBJECT
public:
    explicit SessionNotifier(std::function<void()> dropCredentials = {}, QObject* parent = nullptr);

    const std::optional<Session>& state() const { return _session; }
    void set(const std::optional<Session>& session);

signals:
    void changed();

private:
    std::function<void()> _dropCredentials;
    std::optional<Session> _session;
};

}  // namespace vyk
