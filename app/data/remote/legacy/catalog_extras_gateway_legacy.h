#pragma once

#include <memory>

#include "domain/gateway/catalog_extras_gateway.h"

namespace vyk {

class HttpClient;

/// Staff, units, stock and store parameters on the legacy XML service (JSON
/// asked for, XML read as well). Failures reach the caller.
class CatalogExtrasGatewayLegacy : public CatalogExtrasGateway {
public:
    explicit CatalogExtrasGatewayLegacy(std::shared_ptr<HttpClient> client);

    /// Active users (status "1" or empty) by type, then full name.
    QCoro::Task<std::vector<StaffUser>> getUsers(QString accountId) override;
    QCoro::Task<std::vector<ProductUnitProduct>> getProductUnits(PosIdentity identity, QString productId) override;
    /// Nothing for an empty store id (unsent) or a reply without a figure.
    QCoro::Task<std::optional<Decimal>> getProductBalance(PosIdentity identity, QString storeId,
                                                          QString productId) override;
    /// The later of two equal parameter names wins.
    QCoro::Task<SystemParams> getSystemParams(PosIdentity identity) override;

private:
    QCoro::Task<QString> _getJson(QString path);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
