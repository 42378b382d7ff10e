/*
 * Turns one request of a terminal into one reply. route() checks the peer and the body size,
 * handle() picks the action by method and path, and the action reads the JSON body, calls the
 * store and reports what was stored. Bad input and refusals are thrown from wherever they are
 * found, and route() alone turns them into a status. A save is the one action whose body may be
 * read beforehand, on another thread: readSaveBody() then keeps its error in the result, and
 * save() throws it again when the request's turn comes.
 */
#include "lan/lan_router.h"

#include <QUrl>

#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"
#include "lan/local_table_order_store.h"
#include "lan/order_conflict_json.h"

namespace vyk {

namespace {

const QByteArray kJsonType = QByteArrayLiteral("application/json; charset=utf-8");
const QByteArray kTextType = QByteArrayLiteral("text/plain; charset=utf-8");
const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

/// A request that breaks the protocol; answered 500 like any other failure.
class BadLanRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

LanReply jsonReply(const Json& value, int status = 200) {
    return {status, json::dump(value), kJsonType};
}
LanReply empty(int status) {
    return {status, {}, {}};
}

/// The id after the last "/" of a path, percent-decoded.
QString lastSegment(const QByteArray& path) {
    // The path is cut before it is decoded, so an id may hold an encoded slash:
    // "/qj/orders/byTable/A%2F1" gives "A/1".
    return QUrl::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
}

Json optionalJsonText(const std::optional<QString>& text) {
    return text ? json::fromQString(*text) : Json();
}

/// The id the writer drew for this write ("attemptId"); empty when the body
/// names none, as an older terminal's does.
QString attemptIdOf(const Json& body) {
    const Json& attempt = json::member(body, "attemptId");
    // A null counts as no id, but a value of another type, such as a number, is refused rather
    // than taken as none.
    if (attempt.is_null()) return {};
    if (!attempt.is_string()) throw BadLanRequest("attemptId is not a text");
    return QString::fromStdString(attempt.get<std::string>());
}

}  // namespace

LanRouter::LanRouter(std::shared_ptr<LocalTableOrderStore> store, LanPeerPolicy policy, std::function<DateTime()> clock)
    : _store(std::move(store)), _policy(std::move(policy)), _clock(std::move(clock)) {}

// The status matters beyond the peer: LanRequestWorker commits a write's savepoint only on 2xx. A
// 4xx rolls back that one request and its transaction goes on, while 500 and above also stops the
// transaction from taking more writes. A new refusal that leaves the database usable therefore
// needs a 4xx handler here.
LanReply LanRouter::route(const LanRequest& request, std::int64_t posToken, LanSaveBody* saveBody) const {
    if (!_policy.allows(request.peer)) return empty(403);
    if (request.body.size() > kBodyLimit) return empty(413);
    try {
        // Handlers are tried from the top, so the particular refusals stand before std::exception;
        // below it, those derived from it would be answered 500 and lose their own status.
        return handle(request, posToken, saveBody);
    } catch (const WalkInLoanRejected& rejected) {
        log::warn(log::tag::lan, QStringLiteral("walk-in loan rejected"));
        Json body = Json::object();
        body["success"] = false;
        body["message"] = "error_invoice_loan_requires_customer";
        return jsonReply(body, 422);
    } catch (const OrderConflict& conflict) {
        log::warn(log::tag::lan, QStringLiteral("order conflict rejected: ") + orderConflictKindName(conflict.kind()));
        return jsonReply(orderConflictToJson(conflict), 409);
    } catch (const ForeignTableOrder& foreign) {
        log::warn(log::tag::lan, QStringLiteral("lan request of another account or store refused"),
                  QString::fromUtf8(foreign.what()));
        return empty(403);
    } catch (const std::exception& error) {
        // The detail stays in the log: a peer learns nothing of the database.
        log::error(log::tag::lan, QStringLiteral("lan request failed"), QString::fromUtf8(error.what()));
    } catch (...) {
        log::error(log::tag::lan, QStringLiteral("lan request failed"));
    }
    // Reached from the last two handlers only, which log and fall through. BadLanRequest ends here
    // too, so its text goes to the log and not to the peer.
    return {500, QByteArrayLiteral("lan request failed"), kTextType};
}

LanReply LanRouter::handle(const LanRequest& request, std::int64_t posToken, LanSaveBody* saveBody) const {
    const QByteArray& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    // Answered for any method, unlike the paths below, which also test for GET or POST.
    if (path == "/qj/ping") {
        Json body = Json::object();
        body["ok"] = true;
        body["accountId"] = json::fromQString(_store->accountId());
        body["locationId"] = json::fromQString(_store->locationId());
        return jsonReply(body);
    }
    if (get && path == "/qj/orders/open") return openOrders();
    if (get && path.startsWith("/qj/orders/byTable/")) {
        const auto order = _store->findOpenByTableNow(lastSegment(path));
        // A table without an open order is answered 200 with a JSON null, not 404.
        return jsonReply(order ? OrderJsonDto::toJson(*order) : Json());
    }
    if (post && path == "/qj/orders/save") return save(request, posToken, saveBody);
    if (post && path == "/qj/orders/payPart") return payPart(request, posToken);
    if (post && path == "/qj/orders/join") return join(request, posToken);
    if (post && path == "/qj/orders/split") return split(request, posToken);
    if (post && path.startsWith("/qj/orders/remove/")) {
        // Stays unset when the query names no version, and the store is then called without one.
        // If the key is repeated the last value wins; text such as "12x" is refused before
        // anything is removed.
        std::optional<std::int64_t> version;
        for (const auto& [key, value] : request.query) {
            if (key != QLatin1String("version")) continue;
            bool ok = false;
            version = value.toLongLong(&ok);
            if (!ok) throw BadLanRequest("version is not a whole number");
        }
        _store->removeNow(lastSegment(path), version);
        Json body = Json::object();
        body["ok"] = true;
        return jsonReply(body);
    }
    return empty(404);
}

LanReply LanRouter::openOrders() const {
    // Read once, so that every row of the list is judged against the same moment.
    const DateTime now = _clock();
    Json list = Json::array();
    const OpenOrderRows rows = _store->openOrdersNow();
    for (const OpenOrderRow& row : *rows) {
        const SaleDocument& order = *row.order;
        Json item = Json::object();
        item["tableId"] = json::fromQString(row.tableId);
        item["orderId"] = json::fromQString(row.orderId);
        // True only for a check-in still to come: at 18:00 an order with check-in at 19:00 is
        // reserved, while one at 18:00 sharp or without a date is not.
        item["reserved"] = order.checkinDate && *order.checkinDate > now;
        item["printed"] = order.provisionalPrintedAt.has_value();
        item["amount"] = json::decimalText(order.amount);
        item["checkinDate"] = order.checkinDate ? json::fromQString(order.checkinDate->toLocal().toIso8601()) : Json();
        item["numOfGuest"] = order.numOfGuest;
        list.push_back(std::move(item));
    }
    return jsonReply(list);
}

Json LanRouter::bodyOf(const LanRequest& request) {
    // Checked in place, not by a round trip through QString (which also
    // drops a leading byte-order mark, so that one stays refused).
    if (!request.body.isValidUtf8() || request.body.startsWith(kByteOrderMark))
        throw BadLanRequest("body is not UTF-8");
    std::optional<Json> body = json::parse(request.body);
    // Valid JSON that is an array or a bare value is refused as well, so callers can look up
    // members without checking the type again.
    if (!body || !body->is_object()) throw BadLanRequest("body is not a JSON object");
    return std::move(*body);
}

// What the writer gets back about its stored order. Texts the order lacks are sent as null, so
// their keys are present either way.
Json LanRouter::storedReply(const SaleDocument& stored, bool finalized) {
    Json reply = Json::object();
    reply["ok"] = true;
    reply["version"] = stored.version;
    reply["code"] = optionalJsonText(stored.code);
    reply["posToken"] = stored.posToken;
    reply["remoteId"] = optionalJsonText(stored.remoteId);
    // These two keys are left out for an order that stays open, rather than sent as null.
    if (finalized) {
        reply["refTransactionCode"] = optionalJsonText(stored.refTransactionCode);
        reply["originOrderCode"] = optionalJsonText(stored.originOrderCode);
    }
    return reply;
}

// Must accept the same requests as the save line in handle(): the worker uses it to decide whose
// body is read ahead and passed to route().
bool LanRouter::isSave(const LanRequest& request) {
    return request.method == "POST" && request.path == "/qj/orders/save";
}

// Static and without the store, so the reading thread can run it while the request thread is using
// the connection.
LanSaveBody LanRouter::readSaveBody(const LanRequest& request) {
    // The encoded form is tried first; the JSON reading below runs only when this yields nothing.
    if (std::optional<LanSaveBody> encoded = readEncodedLanSaveBody(request.body)) return std::move(*encoded);
    LanSaveBody read;
    try {
        const Json body = bodyOf(request);
        const Json& orderJson = json::member(body, "order");
        if (!orderJson.is_object()) throw BadLanRequest("order is not a JSON object");
        const Json& finalizedJson = json::member(body, "finalized");
        // Missing or null means false, but a text such as "true" is refused, so a payment is not
        // quietly saved as an open order.
        if (!finalizedJson.is_null() && !finalizedJson.is_boolean()) throw BadLanRequest("finalized is not a boolean");
        read.finalized = finalizedJson.is_boolean() && finalizedJson.get<bool>();
        read.attemptId = attemptIdOf(body);
        read.order = OrderJsonDto::fromJson(orderJson);
        // The body as a terminal of this system writes it: then the order
        // reads back from its own text exactly as it was read here.
        read.readsBackSame = request.body == lanSaveBodyText(read.order, read.finalized, read.attemptId);
    } catch (...) {
        // Kept instead of thrown, since this may run on the reading thread. The worker sees it and
        // answers such a save without opening a transaction for it.
        read.unreadable = std::current_exception();
    }
    return read;
}

LanReply LanRouter::save(const LanRequest& request, std::int64_t posToken, LanSaveBody* saveBody) const {
    // A body read ahead is moved from, so it serves one call only; without one the body is read
    // here.
    LanSaveBody read = saveBody ? std::move(*saveBody) : readSaveBody(request);
    // Thrown inside route()'s try block, so the reply is the same as if the body had been read
    // just now.
    if (read.unreadable) std::rethrow_exception(read.unreadable);
    const bool finalized = read.finalized;
    SaleDocument order = std::move(read.order);
    if (finalized)
        return jsonReply(storedReply(_store->finalizePaidWith(std::move(order), posToken, read.attemptId), true));
    // Set here whatever the terminal sent, so the status of an order saved as open does not depend
    // on the body.
    order.dispStatus = QStringLiteral("OPEN");
    const SaleDocument stored =
        _store->saveOpenWith(std::move(order), posToken,
                             read.readsBackSame ? LocalTableOrderStore::TextForm::readsBackSame
                                                : LocalTableOrderStore::TextForm::unknown);
    return jsonReply(storedReply(stored, false));
}

LanReply LanRouter::join(const LanRequest& request, std::int64_t posToken) const {
    const Json body = bodyOf(request);
    const Json& orderJson = json::member(body, "order");
    const Json& sourceId = json::member(body, "sourceId");
    const Json& sourceVersion = json::member(body, "sourceVersion");
    if (!orderJson.is_object()) throw BadLanRequest("order is not a JSON object");
    // The version must be written as an integer: 3 passes, while 3.0 and "3" are refused.
    if (!sourceId.is_string() || !sourceVersion.is_number_integer())
        throw BadLanRequest("the joined order's id or version is missing");
    SaleDocument order = OrderJsonDto::fromJson(orderJson);
    order.dispStatus = QStringLiteral("OPEN");
    // The joined order and its source's id and version go to the store in one call. attemptIdOf()
    // runs as an argument, so a bad attemptId throws before the store is entered.
    const SaleDocument stored = _store->saveJoinedWith(
        std::move(order), QString::fromStdString(sourceId.get<std::string>()), sourceVersion.get<std::int64_t>(),
        posToken, attemptIdOf(body));
    return jsonReply(storedReply(stored, false));
}

LanReply LanRouter::split(const LanRequest& request, std::int64_t posToken) const {
    const Json body = bodyOf(request);
    const Json& movedJson = json::member(body, "moved");
    const Json& restJson = json::member(body, "rest");
    if (!movedJson.is_object() || !restJson.is_object()) throw BadLanRequest("moved or rest is not a JSON object");
    SaleDocument moved = OrderJsonDto::fromJson(movedJson);
    moved.dispStatus = QStringLiteral("OPEN");
    SaleDocument rest = OrderJsonDto::fromJson(restJson);
    rest.dispStatus = QStringLiteral("OPEN");
    // Both parts are handed over together, after both have been read, so an unreadable rest stops
    // the split before the moved part is stored.
    const SplitOrders stored = _store->saveSplitWith(std::move(moved), std::move(rest), posToken, attemptIdOf(body));

    Json reply = Json::object();
    reply["ok"] = true;
    reply["moved"] = storedReply(stored.moved, false);
    // The store may return no rest; the key is then null while "moved" is still reported.
    reply["rest"] = stored.rest ? storedReply(*stored.rest, false) : Json();
    return jsonReply(reply);
}

LanReply LanRouter::payPart(const LanRequest& request, std::int64_t posToken) const {
    const Json body = bodyOf(request);
    const Json& paidJson = json::member(body, "paid");
    const Json& restJson = json::member(body, "rest");
    if (!paidJson.is_object() || !restJson.is_object()) throw BadLanRequest("paid or rest is not a JSON object");
    SaleDocument rest = OrderJsonDto::fromJson(restJson);
    // Only the rest is marked open; the paid part goes to the store with the status it was read
    // with.
    rest.dispStatus = QStringLiteral("OPEN");
    const PaidPart part =
        _store->finalizePartWith(OrderJsonDto::fromJson(paidJson), std::move(rest), posToken, attemptIdOf(body));

    Json reply = Json::object();
    reply["ok"] = true;
    // The paid part is reported as finalized, with its two extra codes, and the rest as an order
    // still open.
    reply["invoice"] = storedReply(part.invoice, true);
    reply["rest"] = part.rest ? storedReply(*part.rest, false) : Json();
    return jsonReply(reply);
}

}  // namespace vyk
