/*
 * Pings the service with one GET, judged by the shared legacy helper.
 */
#include "data/remote/modern/util_gateway_json.h"

#include "data/remote/http_client.h"
#include "data/remote/legacy/legacy_gateways.h"

namespace vyk {

UtilGatewayJson::UtilGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<bool> UtilGatewayJson::ping() {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("util/ping");
    // A local pointer keeps the client alive while the coroutine waits.
    auto client = _client;
    co_return co_await legacy::answeredOk(client, std::move(request));
}

}  // namespace vyk
