/*
 * Requests the one-time back office address for a store and hands it out only after checking it.
 * An HTTP error with a reply, a refused reply and an unacceptable address all end in the same
 * exception type, whose text tells them apart; only a request without a reply keeps the client's
 * own error.
 */
#include "data/remote/v3/back_office_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/password_origin.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/back_office_url_refused.h"
#include "domain/json.h"

namespace vyk {

using namespace v3;

namespace {

// Gives an empty text for a body that is not an object, such as an HTML error page, so the caller
// can fall back to the status.
QString messageText(const Json& body) {
    return body.is_object() ? str(json::member(body, "message")).trimmed() : QString();
}

}  // namespace

BackOfficeGatewayV3::BackOfficeGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<std::optional<QString>> BackOfficeGatewayV3::backOfficeUrl(QString locationId) {
    const QString path = QStringLiteral("pos/back-office-url");
    const QString store = requireStoreScope(locationId, path);
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    request.query = {{QStringLiteral("locationId"), store}};
    // The reply holds a one-time sign-in token: no request-log line.
    request.extra.insert(http_extra::logQuiet, true);
    auto client = _client;
    HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    std::optional<HttpResponse> response = std::move(outcome.response);
    std::optional<HttpError> failure = std::move(outcome.failure);
    if (failure) {
        // Status 0 means that no reply came, so this check must precede the reading of the
        // response below.
        if (failure->statusCode() == 0) throw *failure;
        QString message = messageText(failure->response()->data());
        if (message.isEmpty()) message = QStringLiteral("HTTP ") + QString::number(failure->statusCode());
        throw BackOfficeUrlRefused(message);
    }
    const Json& body = response->data();
    const QString url = str(json::member(dataMap(body), "url")).trimmed();
    if (!url.isEmpty()) {
        if (!isSafeServerGivenAddress(url))
            throw BackOfficeUrlRefused(QStringLiteral("back_office_url_insecure"));
        co_return url;
    }
    // An accepted reply without an address gets its own code, while a refusal passes on the
    // server's message.
    if (succeeded(body)) throw BackOfficeUrlRefused(QStringLiteral("back_office_url_endpoint_missing"));
    throw BackOfficeUrlRefused(messageText(body));
}

}  // namespace vyk
