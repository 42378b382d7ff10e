#pragma once

#include <memory>

#include "domain/gateway/auth_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Sign-in, token restore, password re-check, locations and stock stores on
/// the current JSON API. Stateless; tokens that arrive are registered as log
/// secrets before anything else happens to them.
class AuthGatewayV3 : public AuthGateway {
public:
    explicit AuthGatewayV3(std::shared_ptr<HttpClient> client);

    QCoro::Task<AuthResult> login(Credentials credentials) override;
    QCoro::Task<AuthResult> restore(QString accessToken) override;
    QCoro::Task<PasswordCheck> verifyPassword(QString accountDomain, QString password, QString userName) override;
    /// The current API has no password-reset endpoint: fails at once.
    QCoro::Task<void> requestPasswordReset() override;
    QCoro::Task<std::vector<LocationInfo>> getLocations(QString accountId, QString userId) override;
    QCoro::Task<std::optional<LocationInfo>> getLocationDetail(QString locationId) override;
    QCoro::Task<std::vector<StoreInfo>> getStores(QString accountId, QString locationId) override;

    /// The "lang" query: the interface language ("vi", "en" or "fr"; any
    /// other language asks for "vi").
    static QString _storeTypeLang();
    /// The session of a token from the "auth/my-account" and "auth/me" bodies.
    static AuthResult _authResultOf(const Json& accountBody, const Json& meBody, const QString& token);
    /// One location as the list reads it (`detail` false) or as the detail does.
    static LocationInfo _locationOf(const Json& row, bool detail);

private:
    /// The token at the top level of a sign-in reply ("token", then
    /// "access_token"); "" when there is none.
    static QString tokenOf(const Json& body);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
