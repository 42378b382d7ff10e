/*
 * Supplies the message the guarded legacy gateways throw when no password sign-in is in use, in
 * Vietnamese, English or French through pickText.
 */
#include "data/remote/legacy/legacy_auth_guard.h"

#include "l10n/app_localizations.h"

namespace vyk {

QString legacyPasswordSignInText() {
    return pickText(QStringLiteral("Cần đăng nhập bằng mật khẩu để dùng tính năng này"),
                    QStringLiteral("Sign in with your password to use this feature"),
                    QStringLiteral("Connectez-vous avec votre mot de passe pour utiliser cette fonction"));
}

}  // namespace vyk
