#pragma once

#include <memory>

#include "data/remote/legacy/legacy_auth_guard.h"
#include "domain/gateway/catalog_extras_gateway.h"

namespace vyk {

/// The legacy catalogue extras behind the password check: every operation
/// throws LegacyAuthRequiredException, without a request, unless the legacy
/// client signs in with a password.
class LegacyAuthGuardedCatalogExtrasGateway : public CatalogExtrasGateway {
public:
    /// `safeOrigin` empty: the address is not checked.
    LegacyAuthGuardedCatalogExtrasGateway(std::shared_ptr<CatalogExtrasGateway> inner, LegacyCredentialsCheck check,
                                          LegacyOriginCheck safeOrigin = {});

    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity identity, QString productId) override;
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity identity, QString storeId,
                                                          QString productId) override;
    QCoro::Task<SystemParams> getSystemParams(PosIdentity identity) override;
    QCoro::Task<std::vector<StaffUser>> getUsers(QString accountId) override;

private:
    void requireCredentials() const;

    std::shared_ptr<CatalogExtrasGateway> _inner;
    LegacyCredentialsCheck _check;
    LegacyOriginCheck _safeOrigin;
};

}  // namespace vyk
