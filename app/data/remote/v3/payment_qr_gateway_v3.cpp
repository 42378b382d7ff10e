/*
 * Opens, reads, claims and cancels QR payment intents over HTTP. Each operation builds a request
 * and passes it to _call, which returns the reply's "data" or throws a PaymentQrException; the
 * intent operations then parse that data through _intent. createIntent records the store scope of
 * the new intent in _intentScopes, and the later calls read it back through _scopeOf. The record
 * is held in memory only, so intents opened elsewhere or before a restart use the current store.
 */
#include "data/remote/v3/payment_qr_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "domain/qr/payment_qr_exception.h"

namespace vyk {

using namespace v3;

namespace {

// The middle argument is true for HTTP 502 or the provider error code, whichever appears; an empty
// status never equals 502. Being noreturn, it lets _call end on it without a co_return.
[[noreturn]] void fail(const QString& code, std::optional<std::int64_t> status) {
    throw PaymentQrException(code, status == 502 || code == u"payment_qr_provider_error", status);
}

const QString kIntents = QStringLiteral("payment-qr/intents/");

/// Creations, claims and cancels change what the server holds and it does
/// not deduplicate them: one call is one request on the wire, whatever
/// becomes of it. A lost answer is a failure the caller handles (a new,
/// explicit attempt), never a silent repeat that could open a second intent
/// nobody knows of.
void markSentOnce(HttpRequest& request) {
    request.extra.insert(QString(http_extra::sendOnce), true);
}

}  // namespace

// The reader is kept and called at each fallback, so it gives the location of that moment, not the
// one at construction. It may be an empty function.
PaymentQrGatewayV3::PaymentQrGatewayV3(std::shared_ptr<HttpClient> client, LocationReader currentLocation)
    : _client(std::move(client)), _currentLocation(std::move(currentLocation)) {}

// The remembered scope wins over the current one. If an intent was created for store 12 and the
// session then moves to store 15, its calls still use the scope of 12; an intent not created
// through this object uses that of 15.
QString PaymentQrGatewayV3::_scopeOf(const QString& intentId) const {
    const auto remembered = _intentScopes.constFind(intentId);
    if (remembered != _intentScopes.constEnd()) return *remembered;
    return storeScopeOf(_currentLocation ? _currentLocation() : QString());
}

// Turns a success reply without an object under "data" into "invalid_response" before the parser
// sees it.
PaymentQrIntent PaymentQrGatewayV3::_intent(const Json& data) {
    if (!data.is_object()) throw PaymentQrException(QStringLiteral("invalid_response"));
    return PaymentQrIntent::fromJson(data);
}

// Maps each outcome to data or one exception. An HTTP 400 whose body has the message "x" gives
// code "x" with status 400; a timeout gives "network" without a status; a delivered reply that
// reports no success gives its message, or "unknown", with its status.
QCoro::Task<Json> PaymentQrGatewayV3::_call(HttpRequest request) {
    auto client = _client;
    HttpOutcome outcome = co_await client->sendCatching(std::move(request));
    std::optional<HttpResponse> response = std::move(outcome.response);
    std::optional<HttpError> failure = std::move(outcome.failure);
    if (failure) {
        // The status stays empty when no reply arrived, which lets the caller tell a lost
        // connection from an HTTP error.
        const std::optional<std::int64_t> status =
            failure->hasReply() ? std::optional<std::int64_t>(failure->statusCode()) : std::nullopt;
        if (failure->response()) {
            const Json& body = failure->response()->data();
            const Json& message = json::member(body, "message");
            if (body.is_object() && message.is_string()) fail(str(message), status);
        }
        // Also reached when the server did answer but without a text message, such as a 500 with
        // an HTML body: the code is then "network" and the status 500.
        throw PaymentQrException(QStringLiteral("network"), false, status);
    }
    const Json& body = replyBody(*response);
    if (succeeded(body)) co_return json::member(body, "data");
    fail(messageOf(body, QStringLiteral("unknown")), response->statusCode);
}

QCoro::Task<std::optional<PaymentQrActiveSettings>> PaymentQrGatewayV3::activeSettings(QString locationId) {
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("payment-qr/settings/active");
    request.query = {{QStringLiteral("locationId"), locationId}};
    const Json data = co_await _call(std::move(request));
    // A success reply whose data is null or otherwise not an object means there are no active
    // settings; it is not an error.
    if (!data.is_object()) co_return std::nullopt;
    co_return PaymentQrActiveSettings::fromJson(data);
}

QCoro::Task<PaymentQrIntent> PaymentQrGatewayV3::createIntent(std::int64_t amount, QString locationId, QString posToken,
                                                              QString refCode, QString refType) {
    Json body = Json::object();
    body["refType"] = refType.toStdString();
    body["refCode"] = refCode.toStdString();
    body["amount"] = amount;
    body["locationId"] = locationId.toStdString();
    body["posToken"] = posToken.toStdString();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("payment-qr/intents");
    request.body = HttpBody::json(std::move(body));
    markSentOnce(request);
    const Json data = co_await _call(std::move(request));
    PaymentQrIntent intent = _intent(data);
    const QString scope = storeScopeOf(locationId);
    // Stored only once the server has given an id. An empty id or scope is left out, so _scopeOf
    // falls back to the current location instead of finding a blank entry. The map is touched
    // after the await, so the gateway must outlive the call.
    if (!intent.intentId.isEmpty() && !scope.isEmpty()) _intentScopes.insert(intent.intentId, scope);
    co_return intent;
}

// Shared by getIntent and pollIntent. These reads change nothing on the server, so they are not
// marked as sent once. An empty scope leaves the query out altogether.
HttpRequest PaymentQrGatewayV3::_intentRequest(const QString& intentId) const {
    HttpRequest request;
    request.method = "GET";
    request.path = kIntents + pathSegment(intentId);
    const QString scope = _scopeOf(intentId);
    if (!scope.isEmpty()) request.query = {{QStringLiteral("locationId"), scope}};
    return request;
}

QCoro::Task<PaymentQrIntent> PaymentQrGatewayV3::getIntent(QString intentId) {
    HttpRequest request = _intentRequest(intentId);
    co_return _intent(co_await _call(std::move(request)));
}

QCoro::Task<PaymentQrIntent> PaymentQrGatewayV3::pollIntent(QString intentId, std::chrono::milliseconds limit) {
    HttpRequest request = _intentRequest(intentId);
    request.receiveTimeout = limit;
    co_return _intent(co_await _call(std::move(request)));
}

QCoro::Task<PaymentQrIntent> PaymentQrGatewayV3::claim(QString intentId, QString refId) {
    HttpRequest request;
    request.method = "POST";
    request.path = kIntents + pathSegment(intentId) + QStringLiteral("/claim");
    Json body = Json::object();
    const QString scope = _scopeOf(intentId);
    // Claims and cancels carry the scope in the body, whereas the reads put it in the query.
    if (!scope.isEmpty()) body["locationId"] = scope.toStdString();
    body["refId"] = refId.toStdString();
    request.body = HttpBody::json(std::move(body));
    markSentOnce(request);
    co_return _intent(co_await _call(std::move(request)));
}

QCoro::Task<PaymentQrIntent> PaymentQrGatewayV3::cancel(QString intentId) {
    HttpRequest request;
    request.method = "POST";
    request.path = kIntents + pathSegment(intentId) + QStringLiteral("/cancel");
    const QString scope = _scopeOf(intentId);
    // The double braces build an object with one pair. Without a scope the request goes out with
    // no body at all.
    if (!scope.isEmpty()) request.body = HttpBody::json(Json{{"locationId", scope.toStdString()}});
    markSentOnce(request);
    co_return _intent(co_await _call(std::move(request)));
}

}  // namespace vyk
