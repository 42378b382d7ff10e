#include "data/remote/modern/pos_token_gateway_json.h"

#include "data/remote/http_client.h"
#include "data/remote/modern/modern_reply.h"
#include "data/remote/v3/pos_token_gateway_v3.h"
#include "domain/json.h"

namespace vyk {

PosTokenGatewayJson::PosTokenGatewayJson(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

std::optional<std::int64_t> PosTokenGatewayJson::tokenOf(const Json& reply) {
    // Qualified: the batch's other gateways read replies of other back ends.
    const Json& value = modern::first(reply, {"tokenCode", "token_code", "data"});
    bool ok = false;
    const qlonglong token = modern::textForm(value).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return token;
}

QCoro::Task<std::int64_t> PosTokenGatewayJson::registerPos(PosIdentity identity, PosDevice device,
                                                           std::optional<std::int64_t>, QString userName) {
    Json payload = Json::object();
    payload["accountId"] = json::fromQString(identity.accountId);
    payload["locationId"] = json::fromQString(identity.locationId);
    if (!userName.isEmpty()) payload["userName"] = json::fromQString(userName);
    // The terminal's own serial: the device name is the same on every terminal.
    if (!device.posSerial.isEmpty()) payload["posSerial"] = json::fromQString(device.posSerial);
    auto client = _client;
    const QString path = QStringLiteral("pos/create-token");
    HttpBody body = HttpBody::json(std::move(payload));
    const HttpResponse response = co_await client->post(path, std::move(body));
    const Json& reply = modern::body(response);
    const std::optional<std::int64_t> token = reply.is_object() ? tokenOf(reply) : std::nullopt;
    // A made-up token would give every such terminal the same document codes.
    if (!token || *token <= 0) throw PosRegisterFormatError("pos register: missing token_code");
    co_return *token;
}

QCoro::Task<std::optional<QString>> PosTokenGatewayJson::previewInvoiceCode(PosIdentity) {
    co_return std::nullopt;
}

}  // namespace vyk
