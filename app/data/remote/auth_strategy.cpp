#include "data/remote/auth_strategy.h"

#include "data/remote/password_origin.h"

namespace vyk {

BasicAuthStrategy::BasicAuthStrategy(QString accountNo, QString userName, QString password)
    : _accountNo(std::move(accountNo)), _userName(std::move(userName)), _password(std::move(password)) {}

void BasicAuthStrategy::apply(HttpRequest& request) const {
    // The password would travel readable: fail the request before it is sent.
    const QString address = request.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (!isCredentialSafeBase(address)) throw InsecurePasswordOrigin(address, httpsLegacyAddressText());
    const QByteArray credentials = (_accountNo + QLatin1Char('/') + _userName + QLatin1Char(':') + _password).toUtf8();
    request.headers.set("Authorization", "Basic " + credentials.toBase64());
}

TokenAuthStrategy::TokenAuthStrategy(TokenReader readToken) : _readToken(std::move(readToken)) {}

void TokenAuthStrategy::apply(HttpRequest& request) const {
    if (request.headers.contains("Authorization")) return;
    const std::optional<QString> token = _readToken ? _readToken() : std::nullopt;
    if (!token) return;
    request.headers.set("Authorization", "Bearer " + token->toUtf8());
}

}  // namespace vyk
