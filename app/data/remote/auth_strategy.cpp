/*
 * Fills the Authorization header in one of two ways: Basic from sign-in details kept in the
 * object, or Bearer from a token fetched through a callback for each request. Basic overwrites a
 * header that is already there, while Bearer gives way to it.
 */
#include "data/remote/auth_strategy.h"

#include <QCryptographicHash>

#include "data/remote/password_origin.h"

namespace vyk {

BasicAuthStrategy::BasicAuthStrategy(QString accountNo, QString userName, QString password)
    : _accountNo(std::move(accountNo)), _userName(std::move(userName)), _password(std::move(password)) {}

void BasicAuthStrategy::apply(HttpRequest& request) const {
    // The password would travel readable: fail the request before it is sent.
    const QString address = request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    // The address was stripped of user info and query above, so the exception carries neither.
    if (!isCredentialSafeBase(address)) throw InsecurePasswordOrigin(address, httpsLegacyAddressText());
    const QByteArray credentials = (_accountNo + QLatin1Char('/') + _userName + QLatin1Char(':') + _password).toUtf8();
    request.headers.set("Authorization", "Basic " + credentials.toBase64());
}

bool BasicAuthStrategy::matches(const QString& typed) const {
    // Digests of equal size, compared byte by byte without an early exit.
    const QByteArray kept = QCryptographicHash::hash(_password.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray given = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    unsigned char difference = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // XOR leaves bits set where two bytes differ and OR keeps them: 0x41 against 0x43 leaves
        // 0x02, so the result stays nonzero whatever follows.
        difference |= static_cast<unsigned char>(kept[i] ^ given[i]);
    }
    return difference == 0;
}

TokenAuthStrategy::TokenAuthStrategy(TokenReader readToken) : _readToken(std::move(readToken)) {}

void TokenAuthStrategy::apply(HttpRequest& request) const {
    if (request.headers.contains("Authorization")) return;
    // Calling an empty std::function would throw, so a missing reader counts as no token.
    const std::optional<QString> token = _readToken ? _readToken() : std::nullopt;
    if (!token) return;
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
}

}  // namespace vyk
