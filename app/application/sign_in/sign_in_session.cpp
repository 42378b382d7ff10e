/*
 * Maps the server's sign-in answer onto a new Session value and splits each store's comma-joined
 * role codes into a list. It only builds the value; the caller has to set it.
 */
#include "application/sign_in/sign_in_session.h"

#include "domain/catalog/auth_result.h"

namespace vyk {
namespace {

/// "QLCH, NV" per store as lists of trimmed role codes.
QMap<QString, QStringList> rolesOf(const QHash<QString, QString>& joined) {
    QMap<QString, QStringList> roles;
    for (auto it = joined.begin(); it != joined.end(); ++it) {
        QStringList names;
        // Empty parts go here and blank ones in the test below: "QLCH, ,NV" gives [QLCH, NV].
        for (const QString& name : it.value().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!name.trimmed().isEmpty()) names.append(name.trimmed());
        }
        // A store without any code still gets an entry, with an empty list.
        roles.insert(it.key(), names);
    }
    return roles;
}

}  // namespace

Session signedInSession(const AuthResult& result, const QString& accountDomain, AuthSource source) {
    Session session;
    session.accountId = result.accountId;
    session.accountNo = result.accountNo;
    session.accountDomain = accountDomain;
    session.userId = result.userId;
    session.locationId = QString();
    session.locationPhone = QString();
    session.locationLogoUrl = QString();
    session.storeId = QString();
    session.username = result.userName;
    session.fullName = result.fullName;
    session.deviceName = Session::kSignInDeviceName;
    session.locationType = QStringLiteral("1");
    // The same for each user; store selection decides by userType and rolesByLocation instead.
    session.role = UserRole::admin;
    session.authSource = source;
    session.userType = result.userType;
    session.rolesByLocation = rolesOf(result.rolesByLocation);
    return session;
}

}  // namespace vyk
