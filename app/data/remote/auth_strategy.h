#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "data/remote/http_request.h"

namespace vyk {

/// Adds authentication to an outgoing request's headers.
class AuthStrategy {
public:
    virtual ~AuthStrategy() = default;
    virtual void apply(HttpRequest& request) const = 0;
};

/// "Authorization: Basic base64(accountNo/userName:password)", replacing any
/// value the request had. Set after a password sign-in on the legacy client.
/// A request to an address that is neither https nor this computer fails
/// unsent with InsecurePasswordOrigin.
class BasicAuthStrategy : public AuthStrategy {
public:
    BasicAuthStrategy(QString accountNo, QString userName, QString password);
    void apply(HttpRequest& request) const override;

    const QString& accountNo() const { return _accountNo; }
    const QString& userName() const { return _userName; }
    /// The typed password is the one kept from the sign-in. Compared in time
    /// that does not depend on where the two differ or on their lengths.
    bool matches(const QString& typed) const;

private:
    QString _accountNo;
    QString _userName;
    QString _password;
};

/// "Authorization: Bearer <token>" with the token current at each request. A
/// request that already has an Authorization header (any letter case) is left
/// alone; without a token nothing is added (an empty token still is).
class TokenAuthStrategy : public AuthStrategy {
public:
    using TokenReader = std::function<std::optional<QString>()>;

    explicit TokenAuthStrategy(TokenReader readToken);
    void apply(HttpRequest& request) const override;

private:
    TokenReader _readToken;
};

}  // namespace vyk
