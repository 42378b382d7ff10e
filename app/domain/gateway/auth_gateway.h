#pragma once

#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/auth_result.h"
#include "domain/catalog/credentials.h"
#include "domain/catalog/location_info.h"
#include "domain/catalog/password_check.h"
#include "domain/catalog/store_info.h"

namespace vyk {

/// Sign-in and the account's locations.
class AuthGateway {
public:
    virtual ~AuthGateway() = default;

    virtual QCoro::Task<AuthResult> login(Credentials credentials) = 0;
    /// The session that an access token belongs to.
    virtual QCoro::Task<AuthResult> restore(QString accessToken) = 0;
    virtual QCoro::Task<PasswordCheck> verifyPassword(QString accountDomain, QString password, QString userName) = 0;
    virtual QCoro::Task<void> requestPasswordReset() = 0;
    /// `userId` "" for every location of the account.
    virtual QCoro::Task<std::vector<LocationInfo>> getLocations(QString accountId, QString userId) = 0;
    virtual QCoro::Task<std::optional<LocationInfo>> getLocationDetail(QString locationId) = 0;
    virtual QCoro::Task<std::vector<StoreInfo>> getStores(QString accountId, QString locationId) = 0;
};

}  // namespace vyk
