#pragma once

#include <memory>

#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Store parameters, units of one product and stock on the current JSON API;
/// the staff list comes from the gateway given at construction.
class CatalogExtrasGatewayV3 : public CatalogExtrasGateway {
public:
    CatalogExtrasGatewayV3(std::shared_ptr<HttpClient> client, std::shared_ptr<CatalogExtrasGateway> users);

    /// Throws std::runtime_error "getSystemParams: missing locationId" without
    /// a store and "config: server returned no params (…)" for a refusal.
    QCoro::Task<SystemParams> getSystemParams(PosIdentity identity) override;
    /// StoreScopeMissing("product/{id}/units") without a store.
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity identity, QString productId) override;
    /// The available quantity; the inventory search when that route has no answer.
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity identity, QString storeId,
                                                          QString productId) override;
    QCoro::Task<std::vector<StaffUser>> getUsers(QString accountId) override;

    /// An answer of the available route: `value` may be absent (a definite "no figure").
    struct Available {
        std::optional<Decimal> value;
    };
    QCoro::Task<std::optional<Available>> _availableBalance(PosIdentity identity, QString storeId, QString productId);

private:
    std::shared_ptr<HttpClient> _client;
    std::shared_ptr<CatalogExtrasGateway> _users;
};

}  // namespace vyk
