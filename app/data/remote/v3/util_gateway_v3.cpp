/*
 * Tests whether the server can be reached by sending one GET and folding every outcome, thrown or
 * not, into a bool.
 */
#include "data/remote/v3/util_gateway_v3.h"

#include "data/remote/http_client.h"

namespace vyk {

UtilGatewayV3::UtilGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<bool> UtilGatewayV3::ping() {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("invoice/search");
    request.receiveTimeout = std::chrono::seconds(3);
    request.extra.insert(http_extra::logQuiet, true);
    auto client = _client;
    bool answered = false;
    try {
        co_await client->send(std::move(request));
        answered = true;
    } catch (const HttpError& error) {
        // An error status still proves that something answered, so having a reply decides, not its
        // status.
        answered = error.hasReply();
    } catch (...) {
        answered = false;
    }
    co_return answered;
}

}  // namespace vyk
