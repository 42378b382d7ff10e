/*
 * Decides which base addresses may receive a password and supplies the translated refusal texts.
 * One test of scheme and host serves both the stricter check for addresses handed over by the
 * server and the guard that throws. The guard picks its user text at the moment of refusal, so a
 * later language change does not alter an exception already raised.
 */
#include "data/remote/password_origin.h"

#include <QUrl>

#include "data/remote/outbound_check.h"
#include "l10n/app_localizations.h"

namespace vyk {

bool isCredentialSafeBase(const QString& baseUrl) {
    const QUrl url(baseUrl);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A scheme without a host, which names no server, is refused even if QUrl accepts the text as
    // valid.
    if (scheme == u"https") return !url.host().isEmpty();
    if (scheme != u"http") return false;
    // Plain http to another machine is refused, even one on the local network.
    return isThisComputer(url);
}

bool isSafeServerGivenAddress(const QString& address) {
    // userInfo() is non-empty for a user name alone as well as for a name with a password, so
    // either form is refused.
    return isCredentialSafeBase(address) && QUrl(address).userInfo().isEmpty();
}

InsecurePasswordOrigin::InsecurePasswordOrigin(const QString& baseUrl, const QString& message)
    : std::runtime_error("password refused for an address that is not https: " + baseUrl.toStdString()),
      _baseUrl(baseUrl),
      _message(message) {}

void requirePasswordSafeOrigin(const QString& baseUrl) {
    if (!isCredentialSafeBase(baseUrl)) throw InsecurePasswordOrigin(baseUrl, insecureSignInAddressText());
}

QString insecureSignInAddressText() {
    return pickText(
        QStringLiteral("Không đăng nhập: địa chỉ máy chủ không an toàn (không phải https), mật khẩu chưa được gửi. "
                       "Hãy nhờ quản trị viên đặt địa chỉ https."),
        QStringLiteral("Sign-in refused: the server address is not secure (not https), so your password was not "
                       "sent. Ask your administrator for an https address."),
        QStringLiteral("Connexion refusée : l'adresse du serveur n'est pas sécurisée (pas https), votre mot de passe "
                       "n'a pas été envoyé. Demandez une adresse https à votre administrateur."));
}

QString httpsLegacyAddressText() {
    return pickText(
        QStringLiteral("Tính năng này cần địa chỉ https cho máy chủ cũ; mật khẩu không được gửi qua kết nối "
                       "không mã hoá. Hãy nhờ quản trị viên đặt địa chỉ https."),
        QStringLiteral("This feature needs an https address for the legacy server; a password is never sent over an "
                       "unencrypted connection. Ask your administrator to set an https address."),
        QStringLiteral("Cette fonction exige une adresse https pour l'ancien serveur ; un mot de passe n'est jamais "
                       "envoyé sur une connexion non chiffrée. Demandez à votre administrateur une adresse https."));
}

}  // namespace vyk
