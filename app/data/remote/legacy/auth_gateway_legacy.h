#pragma once

#include <memory>

#include "domain/gateway/auth_gateway.h"

namespace vyk {

class HttpClient;

/// Sign-in and the account's locations and stores on the legacy XML service.
/// The sign-in sends the password as Basic credentials, so it is refused
/// unsent (InsecurePasswordOrigin) unless the service's address is https or
/// this computer. Ids in paths go through pathSegment; a refused one sends
/// nothing.
class AuthGatewayLegacy : public AuthGateway {
public:
    explicit AuthGatewayLegacy(std::shared_ptr<HttpClient> client);

    /// Fails with the client's HttpError: its own for a refused status, one
    /// with "Login response missing accountId" or "Login failed (HTTP n)" for
    /// a reply that signs nobody in.
    QCoro::Task<AuthResult> login(Credentials credentials) override;
    /// Current API only: fail at once.
    QCoro::Task<AuthResult> restore(QString accessToken) override;
    QCoro::Task<PasswordCheck> verifyPassword(QString accountDomain, QString password, QString userName) override;
    QCoro::Task<void> requestPasswordReset() override;
    QCoro::Task<std::vector<LocationInfo>> getLocations(QString accountId, QString userId) override;
    /// The detail as JSON; nothing for an empty id (unsent) or an empty reply.
    QCoro::Task<std::optional<LocationInfo>> getLocationDetail(QString locationId) override;
    QCoro::Task<std::vector<StoreInfo>> getStores(QString accountId, QString locationId) override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
