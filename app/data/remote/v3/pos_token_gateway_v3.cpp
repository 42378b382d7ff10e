/*
 * Enrols a terminal with the server and fetches the next invoice code for display. The two calls
 * treat refusal differently: enrolment throws, because the terminal needs its token, while the
 * preview just returns nothing.
 */
#include "data/remote/v3/pos_token_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"

namespace vyk {

using namespace v3;

PosTokenGatewayV3::PosTokenGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<std::int64_t> PosTokenGatewayV3::registerPos(PosIdentity identity, PosDevice device,
                                                         std::optional<std::int64_t> legacyTokenCode, QString) {
    Json body = Json::object();
    // The store is sent under both spellings of the key.
    body["location_id"] = identity.locationId.toStdString();
    body["locationId"] = identity.locationId.toStdString();
    body["pos_type"] = device.posType.toStdString();
    body["pos_name"] = device.posName.toStdString();
    body["pos_serial"] = device.posSerial.toStdString();
    // An earlier token is passed on only when it is a real number above 0; otherwise the key is
    // left out.
    if (legacyTokenCode && *legacyTokenCode > 0) body["legacy_token_code"] = *legacyTokenCode;
    auto client = _client;
    const HttpResponse response = co_await client->post(QStringLiteral("pos"), HttpBody::json(std::move(body)));
    const Json& reply = replyBody(response);
    if (!succeeded(reply)) throw PosRegisterFormatError("pos register failed: " + messageOf(reply).toStdString());
    bool numeric = false;
    // Accepts either key spelling, and the token as a number or as text: 42 and " 42 " both give
    // 42, whereas "abc", a missing value and 0 end in the exception below.
    const qlonglong token = str(pick(dataMap(reply), {"token_code", "tokenCode"})).trimmed().toLongLong(&numeric);
    if (!numeric || token <= 0) throw PosRegisterFormatError("pos register: missing token_code");
    co_return token;
}

// The fixed type and code select the sequence that is asked for. A refusal gives no value, so
// callers must manage without a preview.
QCoro::Task<std::optional<QString>> PosTokenGatewayV3::previewInvoiceCode(PosIdentity identity) {
    auto client = _client;
    const HttpQuery query{{QStringLiteral("transactionType"), QStringLiteral("3")},
                          {QStringLiteral("transactionCode"), QStringLiteral("BL")},
                          {QStringLiteral("locationId"), identity.locationId}};
    const HttpResponse response = co_await client->get(QStringLiteral("middle/next-transaction-code"), query);
    const Json& reply = replyBody(response);
    if (!succeeded(reply)) co_return std::nullopt;
    co_return optStr(json::member(reply, "data"));
}

}  // namespace vyk
