#include "data/remote/legacy/util_gateway_legacy.h"

#include "data/remote/http_client.h"

namespace vyk {

UtilGatewayLegacy::UtilGatewayLegacy(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<bool> UtilGatewayLegacy::ping() {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("util/ping");
    request.receiveTimeout = std::chrono::seconds(1);
    request.replyType = HttpReplyType::text;
    request.extra.insert(http_extra::logQuiet, true);
    auto client = _client;
    bool answered = false;
    try {
        const HttpOutcome outcome = co_await client->sendCatching(std::move(request));
        answered = outcome.response && outcome.response->statusCode == 200;
    } catch (...) {
        answered = false;
    }
    co_return answered;
}

}  // namespace vyk
