#pragma once

#include <memory>

#include "domain/gateway/order_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;

/// Orders on the current JSON API: save, cancel, search. Stateless.
class OrderGatewayV3 : public OrderGateway {
public:
    explicit OrderGatewayV3(std::shared_ptr<HttpClient> client);

    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity identity, SaleDocument order) override;
    /// A document that never reached the server (no remote id, none found by
    /// its origin) counts as cancelled without a request.
    QCoro::Task<SaveResult> cancelOrder(PosIdentity identity, SaleDocument order) override;
    /// The current API has no look-up by code: fails at once (V3NotImplemented).
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity identity, QString orderCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                        OrderSearchFilter filter) override;

    /// The result of a save reply (accepted with "order_id", else refused).
    static SaveResult _saveResultOf(const Json& body);

private:
    /// The server id of the order sent with this local id ("origin_order_code").
    QCoro::Task<std::optional<QString>> _remoteIdByOrigin(PosIdentity identity, QString localId);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
