#pragma once

#include <optional>

#include <QHash>
#include <QString>

namespace vyk {

/// The result of signing in or of restoring a session from a token.
struct AuthResult {
    QString accountId{};
    QString accountNo{};
    QString userId{};
    QString userName{};  ///< the typed name when the server returns none
    QString fullName{};
    std::optional<QString> accessToken{};       ///< absent after a legacy sign-in
    QString userType{};                         ///< "" when unknown
    QHash<QString, QString> rolesByLocation{};  ///< role per location id
    QString accountDomain{};
    bool invoiceRulesEnabled = false;
    bool rolePermEnabled = false;  ///< role permissions (the cashier counter lock)
};

}  // namespace vyk
