/*
 * Sends sale orders to the JSON API as coroutines and turns the replies into results for the
 * caller. A save goes out as a create or an update depending on the remote id the document
 * carries, and _saveResultOf judges the reply. A cancel needs the server's id, so it first asks
 * _remoteIdByOrigin when the document has none. A search collects the rows of the result pages
 * before mapping them to documents. Exceptions from the client are not caught here, so they reach
 * whoever awaits the task.
 */
#include "data/remote/v3/order_gateway_v3.h"

#include "data/remote/http_client.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/invoice_v3_dto.h"
#include "data/remote/v3/sale_document_v3_dto.h"
#include "data/remote/v3/v3_reply.h"
#include "data/remote/v3/v3_wire.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

using namespace v3;

namespace {


/// The server's message ("unknown" when missing), with a text "data" appended.
QString refusalMessage(const Json& body) {
    // The server's code stays at the front and the detail goes behind it; _saveResultOf relies on
    // this when it tests the start of the message.
    QString message = messageOf(body, QStringLiteral("unknown"));
    const Json& data = json::member(body, "data");
    if (data.is_string()) message += QStringLiteral(" — ") + str(data);
    return message;
}

}  // namespace

OrderGatewayV3::OrderGatewayV3(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

// Acceptance needs three things: a success reply, an object under "data" and a non-null
// "order_id". A success reply without the id therefore takes the refusal path below, because later
// updates and cancels address the order by that id.
SaveResult OrderGatewayV3::_saveResultOf(const Json& body) {
    const Json& data = json::member(body, "data");
    const Json& orderId = json::member(data, "order_id");
    if (succeeded(body) && data.is_object() && !orderId.is_null()) {
        // The id is kept in two forms: as text for building paths, and as the whole number read
        // from that text for entityId.
        const QString remoteId = id(orderId);
        const Json& code = json::member(data, "order_code");
        // A code that is not a text must not turn an accepted order into a
        // failure: the queue would post it again and the server would hold it
        // twice. A number reads as its digits; anything else as no code.
        std::optional<QString> serverCode;
        if (code.is_string() || code.is_number()) serverCode = str(code);
        return SaveResult{.ok = true,
                          .entityId = wholeNumberOf(remoteId),
                          .retriable = true,
                          .remoteId = remoteId,
                          .remoteCode = serverCode};
    }
    // Refusals stay retriable except those whose code starts with the prepaid prefix. For example
    // "error_pay_by_prepaid_x" gives retriable = false, while "unknown" gives true.
    const QString message = refusalMessage(body);
    return SaveResult{
        .ok = false, .message = message, .retriable = !message.startsWith(QLatin1String("error_pay_by_prepaid_"))};
}

QCoro::Task<SaveResult> OrderGatewayV3::saveOrderWithLog(PosIdentity identity, SaleDocument order) {
    Json body = OrderV3Body::toJson(identity, order);
    const QString remoteId = order.remoteId.value_or(QString());
    // One request built first: a co_await inside a conditional expression
    // is miscompiled by g++ 12.
    HttpRequest request;
    // The remote id picks both verb and path, so the two lines must agree: no id gives POST order,
    // id 15 gives PUT order/15.
    request.method = remoteId.isEmpty() ? "POST" : "PUT";
    request.path = remoteId.isEmpty() ? QStringLiteral("order") : QStringLiteral("order/") + pathSegment(remoteId);
    request.body = HttpBody::json(std::move(body));
    // The copy lives in the coroutine frame and keeps the client alive while the request is
    // suspended, even if the gateway is released meanwhile. The other requests here do the same.
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    co_return _saveResultOf(replyBody(response));
}

QCoro::Task<SaveResult> OrderGatewayV3::cancelOrder(PosIdentity identity, SaleDocument order) {
    // A blank id counts as no id, since it would leave the path without an order to address.
    QString serverId = order.remoteId.value_or(QString()).trimmed();
    if (serverId.isEmpty()) {
        const auto found = co_await _remoteIdByOrigin(identity, order.id);
        if (!found) co_return SaveResult{.ok = true, .retriable = true};
        serverId = *found;
        log::info(log::tag::sync, QStringLiteral("order cancel found server order by origin id=") + serverId);
    }
    HttpRequest request;
    request.query = {{QStringLiteral("locationId"), identity.locationId}};
    // Status "7" is cancelled through its own POST endpoint, which also gets the store in its
    // body; any other status is a DELETE of the order itself. The store is in the query both ways.
    if (order.dispStatus == u"7") {
        request.method = "POST";
        request.path = QStringLiteral("order/") + pathSegment(serverId) + QStringLiteral("/cancel");
        Json body = Json::object();
        body["locationId"] = identity.locationId.toStdString();
        request.body = HttpBody::json(std::move(body));
    } else {
        request.method = "DELETE";
        request.path = QStringLiteral("order/") + pathSegment(serverId);
    }
    auto client = _client;
    const HttpResponse response = co_await client->send(std::move(request));
    const Json& reply = replyBody(response);
    const QString message = messageOf(reply, QStringLiteral("unknown"));
    // These two refusals end the cancel as done, so a repeated cancel of an order that is already
    // gone does not fail again. The message is still passed on, which lets the caller tell them
    // from a plain success.
    if (succeeded(reply) || message == u"order_not_found" || message == u"order_status_invalid")
        co_return SaveResult{.ok = true, .message = message, .retriable = true, .remoteId = serverId};
    co_return SaveResult{.ok = false, .message = message, .retriable = true};
}

QCoro::Task<std::optional<QString>> OrderGatewayV3::_remoteIdByOrigin(PosIdentity identity, QString localId) {
    // Without this guard the filter below would ask for orders with a blank origin code and could
    // return an unrelated one.
    if (localId.trimmed().isEmpty()) co_return std::nullopt;
    Json body = Json::object();
    body["locationId"] = identity.locationId.toStdString();
    Json params = Json::object();
    // Indexing a missing key creates the nested objects on the way, giving
    // {"filter":{"origin_order_code":{"equal":...}}}.
    params["filter"]["origin_order_code"]["equal"] = localId.toStdString();
    params["paging"] = {{"pageSize", 5}, {"pageNumber", 1}};
    body["params"] = std::move(params);
    auto client = _client;
    const HttpResponse response =
        co_await client->post(QStringLiteral("order/search"), HttpBody::json(std::move(body)));
    const Json& reply = replyBody(response);
    const Json& success = json::member(reply, "success");
    // Only an explicit boolean false is a rejection here. A reply without the flag goes on and is
    // judged by its "data".
    if (success.is_boolean() && !success.get<bool>()) {
        log::warn(log::tag::sync, QStringLiteral("order lookup by origin rejected: ") + v3::messageOf(reply));
        co_return std::nullopt;
    }
    const Json& data = json::member(reply, "data");
    if (!data.is_array()) co_return std::nullopt;
    // The first row with a usable id wins, in the order the server sent them; malformed rows and
    // rows without an id are passed over.
    for (const Json& row : data) {
        if (!row.is_object()) continue;
        const QString serverId = id(json::member(row, "order_id"));
        if (!serverId.isEmpty()) co_return serverId;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<SaleDocument>> OrderGatewayV3::getOrderByCode(PosIdentity, QString) {
    // The co_return after this call makes the function a coroutine, so the exception is held in
    // the task and surfaces when the caller awaits it.
    todo();
    co_return std::nullopt;
}

QCoro::Task<std::vector<SaleDocument>> OrderGatewayV3::searchOrders(PosIdentity identity, DateTime from, DateTime to,
                                                                    OrderSearchFilter filter) {
    const QString path = QStringLiteral("order/search");
    // Runs before the first page is requested, so a failed check sends nothing.
    requireStoreScope(identity.locationId, path);
    Json extra = Json::object();
    if (!filter.status.isEmpty()) extra["disp_status"]["equal"] = filter.status.toStdString();
    // Captures by value, so each page is asked for with the same dates, customer, text and status;
    // only the page number changes between calls.
    auto bodyOf = [identity, from, to, filter, extra](int page) {
        return searchBody(identity, filter.customerId, QStringLiteral("order_date"), from, page, filter.search, to,
                          filter.user, extra);
    };
    const Json rows = co_await searchAllPages(_client, path, bodyOf);
    std::vector<SaleDocument> orders;
    orders.reserve(rows.size());
    for (const Json& row : rows) orders.push_back(SaleDocumentV3Dto::orderOf(row));
    co_return orders;
}

}  // namespace vyk
