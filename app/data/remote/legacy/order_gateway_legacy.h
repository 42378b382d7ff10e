#pragma once

#include <functional>
#include <memory>

#include "domain/gateway/order_gateway.h"

namespace vyk {

class HttpClient;

namespace legacy {
struct HeldDocument;
}

/// Orders on the legacy XML service: save, cancel, look up by code, search.
class OrderGatewayLegacy : public OrderGateway {
public:
    using Clock = std::function<DateTime()>;

    /// `clock` stamps orders that carry no change time (the local time when empty).
    explicit OrderGatewayLegacy(std::shared_ptr<HttpClient> client, Clock clock = {});

    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity identity, SaleDocument order) override;
    /// A booking being cancelled (status "7") is saved as it is; any other
    /// order goes to the delete route with status "9" in what is sent.
    QCoro::Task<SaveResult> cancelOrder(PosIdentity identity, SaleDocument order) override;
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity identity, QString orderCode) override;
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                        OrderSearchFilter filter) override;

private:
    QCoro::Task<std::optional<legacy::HeldDocument>> lookUp(PosIdentity identity, QString orderCode);
    static SaveResult cancelResult(const QString& replyText);

    std::shared_ptr<HttpClient> _client;
    Clock _clock;
};

}  // namespace vyk
