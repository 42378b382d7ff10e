#include "data/remote/modern/util_gateway_json.h"

#include "data/remote/http_client.h"

namespace vyk {

UtilGatewayJson::UtilGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<bool> UtilGatewayJson::ping() {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("util/ping");
    request.extra.insert(http_extra::logQuiet, true);
    auto client = _client;
    bool answered = false;
    try {
        const HttpOutcome outcome = co_await client->sendCatching(std::move(request));
        answered = outcome.response && outcome.response->statusCode == 200;
    } catch (...) {
        answered = false;  // a ping reports, it never fails
    }
    co_return answered;
}

}  // namespace vyk
