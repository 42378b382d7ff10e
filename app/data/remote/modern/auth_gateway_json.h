#pragma once

#include <memory>

#include "domain/gateway/auth_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Sign-in and the account's locations on the intermediate JSON service. The
/// password goes only to an https base or to this computer: any other base
/// fails the sign-in with InsecurePasswordOrigin before anything is sent.
/// Restoring a token, re-checking a password and a password reset exist only
/// on the current API and fail at once.
class AuthGatewayJson : public AuthGateway {
public:
    explicit AuthGatewayJson(std::shared_ptr<HttpClient> client);

    QCoro::Task<AuthResult> login(Credentials credentials) override;
    QCoro::Task<AuthResult> restore(QString accessToken) override;
    QCoro::Task<PasswordCheck> verifyPassword(QString accountDomain, QString password, QString userName) override;
    QCoro::Task<void> requestPasswordReset() override;
    QCoro::Task<std::vector<LocationInfo>> getLocations(QString accountId, QString userId) override;
    QCoro::Task<std::optional<LocationInfo>> getLocationDetail(QString locationId) override;
    QCoro::Task<std::vector<StoreInfo>> getStores(QString accountId, QString locationId) override;

    /// One location of a list reply.
    static LocationInfo locationOf(const Json& row);
    /// A location detail object (already unwrapped from "data"); `requestedId`
    /// stands in for a missing id.
    static LocationInfo locationDetailOf(const Json& object, const QString& requestedId);

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
