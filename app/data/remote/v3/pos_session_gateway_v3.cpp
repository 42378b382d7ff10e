/*
 * Posts the start or end of a work shift for a store and turns the reply into a SaveResult. Both
 * public methods only choose a path and the refusal codes that count as done, then hand over to
 * _call.
 */
#include "data/remote/v3/pos_session_gateway_v3.h"

#include <QStringList>

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "domain/json.h"

namespace vyk {

using namespace v3;

PosSessionGatewayV3::PosSessionGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<SaveResult> PosSessionGatewayV3::startSession(PosIdentity identity, QString openingAmount) {
    // The empty list means that no refusal of an opening counts as success.
    return _call(QStringLiteral("pos/start-session"), std::move(identity), std::move(openingAmount), {});
}

QCoro::Task<SaveResult> PosSessionGatewayV3::finishSession(PosIdentity identity, QString amount) {
    return _call(QStringLiteral("pos/finish-session"), std::move(identity), std::move(amount),
                 {QStringLiteral("error_no_pos_session")});
}

// A refusal whose message is in doneCodes is reported as ok, so a repeated closing can finish.
// Other refusals stay retriable, with "unknown" standing in for an empty message.
QCoro::Task<SaveResult> PosSessionGatewayV3::_call(QString path, PosIdentity identity, QString amount,
                                                   QStringList doneCodes) {
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    body["amount"] = amount.toStdString();
    auto client = _client;
    const HttpResponse response = co_await client->post(path, HttpBody::json(std::move(body)));
    const Json& reply = replyBody(response);
    const QString message = messageOf(reply);
    if (succeeded(reply) || doneCodes.contains(message)) co_return SaveResult{.ok = true, .retriable = true};
    co_return SaveResult{
        .ok = false, .message = message.isEmpty() ? QStringLiteral("unknown") : message, .retriable = true};
}

}  // namespace vyk
