/*
 * Asks the service for the back office address with one GET and accepts the answer in two shapes.
 */
#include "data/remote/modern/back_office_gateway_json.h"

#include "data/remote/http_client.h"
#include "data/remote/modern/modern_reply.h"
#include "domain/json.h"

namespace vyk {

BackOfficeGatewayJson::BackOfficeGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<std::optional<QString>> BackOfficeGatewayJson::backOfficeUrl(QString) {
    auto client = _client;
    const QString path = QStringLiteral("pos/back-office-url");
    const HttpResponse response = co_await client->get(path);
    const Json& data = modern::at(modern::body(response), "data");
    // "data" may be {"url":"x"} or plain "x"; both give "x".
    const Json& value = data.is_object() ? modern::at(data, "url") : data;
    const QString url = modern::textForm(value).trimmed();
    // A missing or blank address becomes nothing, so an empty text is never returned.
    if (url.isEmpty()) co_return std::nullopt;
    co_return url;
}

}  // namespace vyk
