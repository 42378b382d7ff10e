/*
 * Saves, cancels, finds and searches orders on the legacy service, with OrderXmlDto turning
 * documents into XML and back. A save posts the order, reads the reply into a SaveResult and hands
 * that to adoptIfHeld together with a look-up by order code. A cancel takes either the save path
 * or the delete path, depending on the order's status. The look-up behind saving also serves
 * getOrderByCode.
 */
#include "data/remote/legacy/order_gateway_legacy.h"

#include "data/remote/http_client.h"
#include "data/remote/legacy/dto/order_xml_dto.h"
#include "data/remote/legacy/legacy_date_stamps.h"
#include "data/remote/legacy/legacy_gateways.h"
#include "data/remote/legacy/qj_xml.h"
#include "domain/exception_text.h"
#include "domain/log.h"

namespace vyk {

using legacy::HeldDocument;

namespace {

/// An order look-up answers the order as the reply's root.
const QjXmlNode* rootItself(const QjXmlNode& root) {
    return &root;
}

}  // namespace

OrderGatewayLegacy::OrderGatewayLegacy(std::shared_ptr<HttpClient> client, Clock clock)
    : _client(std::move(client)), _clock(std::move(clock)) {}

QCoro::Task<SaveResult> OrderGatewayLegacy::saveOrderWithLog(PosIdentity identity, SaleDocument order) {
    HttpRequest request;
    request.method = "POST";
    request.path = legacy::_base(identity) + QStringLiteral("/orders/saveOrderEntityWithLog");
    request.body = HttpBody::text(OrderXmlDto::toXml(order, _clock), "application/xml");
    // The local copy keeps the client alive while the request is suspended. The gateway must still
    // outlive the call, because the look-up below uses `this`.
    auto client = _client;
    const HttpResponse reply = co_await client->send(std::move(request));
    SaveResult result = legacy::_parseSaveEntity(reply, SaveEntityKind::order);
    // Kept in a named local so that it lives across the co_await below. The identity is captured
    // by copy.
    const legacy::HeldLookUp lookUpHeld = [this, identity](QString code) { return lookUp(identity, code); };
    result = co_await legacy::adoptIfHeld(result, order, lookUpHeld);
    // Logged only after adoptIfHeld has had its say, so the warning reflects the final result and
    // not the first reading of the reply.
    if (!result.ok) legacy::_logSaveFailure(QStringLiteral("Order"), reply, result);
    co_return legacy::withRemoteId(result);
}

SaveResult OrderGatewayLegacy::cancelResult(const QString& replyText) {
    const QString text = replyText.trimmed();
    std::optional<QString> dataValue;
    if (!text.isEmpty()) {
        try {
            const QjXmlNode document = QjXml::parse(text);
            if (const QjXmlNode* root = legacy::replyRoot(document)) {
                dataValue = QjXml::text(*root, QStringLiteral("DataValue"));
            }
        } catch (const std::exception& error) {
            log::warn(QStringLiteral("http"), QStringLiteral("delete order response unparseable"),
                      describeError(error));
        }
    }
    // A blank reply, unreadable XML, a missing root and a missing DataValue all end here, since
    // each leaves dataValue unset.
    if (!dataValue) return SaveResult{.ok = false, .message = QStringLiteral("pos_error_invalid_response")};
    // Only a value that trims to "0" is a success. A value of "3" fails, with the 3 added to the
    // message.
    if (dataValue->trimmed() == u"0") return SaveResult{.ok = true};
    return SaveResult{.ok = false, .message = QStringLiteral("pos_error_order_rejected — ") + *dataValue};
}

QCoro::Task<SaveResult> OrderGatewayLegacy::cancelOrder(PosIdentity identity, SaleDocument order) {
    // An order with status "7" is saved as it stands, with the held look-up and failure log of
    // that path. Any other order is sent to the delete path with its status set to "9".
    if (order.dispStatus == u"7") co_return co_await saveOrderWithLog(identity, order);
    SaleDocument sent = order;
    sent.dispStatus = QStringLiteral("9");
    HttpRequest request;
    request.method = "POST";
    request.path = legacy::_base(identity) + QStringLiteral("/orders/deleteOrderWithLog");
    request.body = HttpBody::text(OrderXmlDto::toXml(sent, _clock), "application/xml");
    auto client = _client;
    const HttpResponse reply = co_await client->send(std::move(request));
    // The outcome is judged from the reply's text alone.
    co_return cancelResult(reply.bodyText());
}

QCoro::Task<std::optional<HeldDocument>> OrderGatewayLegacy::lookUp(PosIdentity identity, QString orderCode) {
    return legacy::lookUpByCode(_client, legacy::_base(identity) + QStringLiteral("/orders"), orderCode, &rootItself,
                                &OrderXmlDto::fromXml);
}

QCoro::Task<std::optional<SaleDocument>> OrderGatewayLegacy::getOrderByCode(PosIdentity identity, QString orderCode) {
    const std::optional<HeldDocument> held = co_await lookUp(identity, orderCode);
    if (!held) co_return std::nullopt;
    // Only the document is passed on; the rest of the held record serves the save path.
    co_return held->document;
}

QCoro::Task<std::vector<SaleDocument>> OrderGatewayLegacy::searchOrders(PosIdentity identity, DateTime from,
                                                                        DateTime to, OrderSearchFilter filter) {
    HttpRequest request;
    request.path = legacy::_base(identity) + QStringLiteral("/orders/search");
    request.query = legacy::searchQuery(filter.search, filter.user, _yyyymmdd(from), _yyyymmdd(to), filter.status,
                                        filter.customerId);
    auto client = _client;
    // Nothing is caught here, so an exception from the request reaches the caller instead of
    // passing for an empty result.
    const HttpResponse reply = co_await client->send(std::move(request));
    co_return legacy::documentsUnderRoot(reply.bodyText(), u"order", &OrderXmlDto::fromXml);
}

}  // namespace vyk
