/*
 * Tells whether the legacy service can be reached by sending one small text request and leaving
 * the verdict on its reply to a shared helper.
 */
#include "data/remote/legacy/util_gateway_legacy.h"

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_gateways.h"

namespace vyk {

UtilGatewayLegacy::UtilGatewayLegacy(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<bool> UtilGatewayLegacy::ping() {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("util/ping");
    request.receiveTimeout = std::chrono::seconds(1);
    request.replyType = HttpReplyType::text;
    // This copy lives in the coroutine frame, so the client outlasts the wait even if the gateway
    // is destroyed.
    auto client = _client;
    co_return co_await legacy::answeredOk(client, std::move(request));
}

}  // namespace vyk
