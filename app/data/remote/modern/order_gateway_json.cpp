/*
 * Sends order requests under the store's base path and leaves reply handling to the shared save,
 * look-up and search readers. Cancelling is a save with a changed status, so it takes the same
 * route as any other save, including the adoption step.
 */
#include "data/remote/modern/order_gateway_json.h"

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_gateways.h"
#include "data/remote/modern/modern_gateways.h"

namespace vyk {

OrderGatewayJson::OrderGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QString OrderGatewayJson::_base(const PosIdentity& identity) {
    return legacy::_base(identity);
}

QCoro::Task<SaveResult> OrderGatewayJson::saveOrderWithLog(PosIdentity identity, SaleDocument order) {
    const QString base = _base(identity);
    // The look-up path is the one getOrderByCode uses, so adoption finds an order just as a
    // look-up by code does.
    co_return co_await modern::saveDocument(_client, base + QStringLiteral("/orders/saveOrderEntityWithLog"),
                                            base + QStringLiteral("/orders"), std::move(order), SaveEntityKind::order);
}

QCoro::Task<SaveResult> OrderGatewayJson::cancelOrder(PosIdentity identity, SaleDocument order) {
    // The caller's document keeps its status; only what is sent changes.
    if (order.dispStatus != u"7") order.dispStatus = QStringLiteral("9");
    co_return co_await saveOrderWithLog(std::move(identity), std::move(order));
}

QCoro::Task<std::optional<SaleDocument>> OrderGatewayJson::getOrderByCode(PosIdentity identity, QString orderCode) {
    co_return co_await modern::lookUpDocument(_client, _base(identity) + QStringLiteral("/orders"), orderCode);
}

QCoro::Task<std::vector<SaleDocument>> OrderGatewayJson::searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                                      OrderSearchFilter filter) {
    HttpRequest request;
    request.path = _base(identity) + QStringLiteral("/orders/search");
    request.query = legacy::searchQuery(filter.search, filter.user, from.toIso8601(), to.toIso8601(), filter.status,
                                        filter.customerId);
    // The local copy keeps the client alive while the coroutine is suspended, even if the gateway
    // is destroyed meanwhile.
    auto client = _client;
    const HttpResponse reply = co_await client->send(std::move(request));
    co_return modern::documentsOf(reply);
}

}  // namespace vyk
