#include "data/remote/v3/support_chat_gateway_v3.h"

#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/errors/support_chat_unavailable.h"
#include "domain/json.h"


namespace vyk {

using namespace v3;

namespace {

const QString kNetwork = QStringLiteral("network");
const QString kInvalid = QStringLiteral("invalid_response");

// A list or plain text body gives an empty text, which issueToken replaces with a reason of its
// own.
QString chatReplyMessage(const Json& body) {
    return body.is_object() ? str(json::member(body, "message")).trimmed() : QString();
}

// A text must be a whole number: "3600" gives 3600, "3600.5" gives 0. A missing value also ends up
// as 0.
std::int64_t wholeSeconds(const Json& value) {
    if (value.is_number()) return json::truncatedInteger(value).value_or(0);
    bool ok = false;
    const qlonglong parsed = str(value).trimmed().toLongLong(&ok);
    return ok ? parsed : 0;
}

}  // namespace

QString SupportChatGatewayV3::defaultBaseUrl() {
    return QStringLiteral(VYK_SUPPORT_CHAT_BASE_URL);
}

// Trailing slashes go because isAvailable appends a path that starts with "/": "host/chat//" is
// kept as "host/chat".
SupportChatGatewayV3::SupportChatGatewayV3(std::shared_ptr<HttpClient> client, std::shared_ptr<HttpClient> publicClient,
                                           QString baseUrl)
    : _client(std::move(client)), _publicClient(std::move(publicClient)), _baseUrl(baseUrl.trimmed()) {
    while (_baseUrl.endsWith(QLatin1Char('/'))) _baseUrl.chop(1);
}

QCoro::Task<bool> SupportChatGatewayV3::isAvailable(QString widgetKey) {
    HttpRequest request;
    request.method = "GET";
    request.path = _baseUrl + QStringLiteral("/api/v1/public/chat/availability");
    request.query = {{QStringLiteral("widget_key"), widgetKey}};
    // The copy lives in the coroutine frame and keeps the client alive across the suspension even
    // if the gateway is destroyed meanwhile, so read no member after the co_await.
    auto client = _publicClient;
    HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    std::optional<HttpResponse> response = std::move(outcome.response);
    std::optional<HttpError> failure = std::move(outcome.failure);
    if (failure) {
        if (failure->statusCode() == 0) throw SupportChatUnavailable(kNetwork);
        co_return false;
    }
    const Json& body = response->data();
    if (!body.is_object()) co_return false;
    const Json* available = &json::member(body, "available");
    // The nested flag is consulted only when the top-level one is null, so a top-level false wins.
    if (available->is_null()) available = &json::member(json::member(body, "data"), "available");
    co_return available->is_boolean() && available->get<bool>();
}

QCoro::Task<SupportChatTicket> SupportChatGatewayV3::issueToken(QString deviceName, QString locationId) {
    Json body = Json::object();
    body["locationId"] = locationId.toStdString();
    body["deviceName"] = deviceName.toStdString();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("auth/chat-token");
    request.body = HttpBody::json(std::move(body));
    // The reply carries the chat token: no request-log line for it.
    request.extra.insert(http_extra::logQuiet, true);
    auto client = _client;
    HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    std::optional<HttpResponse> response = std::move(outcome.response);
    std::optional<HttpError> failure = std::move(outcome.failure);
    if (failure) {
        const int status = failure->statusCode();
        if (status == 0) throw SupportChatUnavailable(kNetwork);
        // The status 0 case has to be handled before this, because response() is dereferenced
        // here.
        QString reason = chatReplyMessage(failure->response()->data());
        if (reason.isEmpty()) reason = QStringLiteral("HTTP ") + QString::number(status);
        throw SupportChatUnavailable(reason, status);
    }
    const Json& reply = response->data();
    if (succeeded(reply)) {
        const Json& data = json::member(reply, "data");
        const QString token = str(json::member(data, "token")).trimmed();
        // Registered before the completeness check, so a token that comes without a widget key is
        // covered too, although that reply is then refused.
        if (!token.isEmpty()) AuthTokenNotifier::registerSecret(token);
        const QString widgetKey = str(json::member(data, "widget_key")).trimmed();
        if (data.is_object() && !token.isEmpty() && !widgetKey.isEmpty())
            co_return SupportChatTicket{
                .token = token, .expiresIn = wholeSeconds(json::member(data, "expires_in")), .widgetKey = widgetKey};
        throw SupportChatUnavailable(kInvalid, response->statusCode);
    }
    const QString reason = chatReplyMessage(reply);
    throw SupportChatUnavailable(reason.isEmpty() ? kInvalid : reason, response->statusCode);
}

}  // namespace vyk
