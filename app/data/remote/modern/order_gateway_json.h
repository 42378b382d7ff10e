#pragma once

#include <memory>

#include "domain/gateway/order_gateway.h"

namespace vyk {

class HttpClient;

/// Orders on the intermediate JSON service, which keeps the legacy resource
/// paths and speaks the sale-document JSON form.
class OrderGatewayJson : public OrderGateway {
public:
    explicit OrderGatewayJson(std::shared_ptr<HttpClient> client);

    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity identity, SaleDocument order) override;
    /// A save with status "9" in what is sent ("7", a booking, is sent as it is).
    QCoro::Task<SaveResult> cancelOrder(PosIdentity identity, SaleDocument order) override;
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity identity, QString orderCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                        OrderSearchFilter filter) override;

    /// The store path of every request.
    static QString _base(const PosIdentity& identity);

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
