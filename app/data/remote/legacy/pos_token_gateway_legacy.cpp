/*
 * Registers a terminal by posting an XML document of its identity and serial, then reading a token
 * number out of the XML reply. The request goes through the shared HttpClient, while QjXmlMap and
 * QjXml build the body and read the answer. An invoice code preview answers empty at once.
 */
#include "data/remote/legacy/pos_token_gateway_legacy.h"

#include "data/remote/http_client.h"
#include "data/remote/legacy/master_data_gateway_legacy.h"
#include "data/remote/legacy/qj_xml.h"
#include "data/remote/v3/pos_token_gateway_v3.h"

namespace vyk {

PosTokenGatewayLegacy::PosTokenGatewayLegacy(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

QCoro::Task<std::int64_t> PosTokenGatewayLegacy::registerPos(PosIdentity identity, PosDevice device,
                                                             std::optional<std::int64_t>, QString) {
    QjXmlMap fields;
    fields.add(QStringLiteral("AccountId"), identity.accountId)
        .add(QStringLiteral("AccountNo"), identity.accountNo)
        .add(QStringLiteral("LocationId"), identity.locationId)
        .add(QStringLiteral("PosName"), identity.deviceName)
        .add(QStringLiteral("PosSerial"), device.posSerial)
        .add(QStringLiteral("PosType"), "4");
    HttpRequest request;
    request.method = "POST";
    request.path = legacyStorePrefix(identity) + QStringLiteral("/pos/new");
    request.body = HttpBody::text(QjXml::serialize(QStringLiteral("Pos"), fields), "application/xml");
    request.replyType = HttpReplyType::text;
    // The copy lives in the coroutine frame, so the client outlasts the suspension even if the
    // gateway is destroyed meanwhile.
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    const QString reply = response.bodyText().trimmed();
    std::int64_t token = 0;
    // Parsing empty text would throw QjXmlParseError. Skipping it leaves the token at 0, which
    // ends in PosRegisterFormatError just like a missing or non-numeric TokenCode.
    if (!reply.isEmpty()) {
        const QjXmlNode document = QjXml::parse(reply);
        if (const QjXmlNode* root = document.firstElement()) token = QjXml::intOf(*root, QStringLiteral("TokenCode"));
    }
    if (token <= 0) throw PosRegisterFormatError("pos register: missing token_code");
    co_return token;
}

QCoro::Task<std::optional<QString>> PosTokenGatewayLegacy::previewInvoiceCode(PosIdentity) {
    co_return std::nullopt;
}

}  // namespace vyk
