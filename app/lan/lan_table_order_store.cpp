/*
 * Reads and writes table orders on a serving terminal over HTTP and derives the table lists from
 * one polled list of open orders. Payments, joins and splits pass through postUntilAnswered, post
 * and reach, each handling its own kind of failure; an open save skips the repeating step. The
 * keys in the reply are then adopted into the document that was sent, and a paid order is also
 * written to the local database. Listeners share one Poll, whose loop number tells a running
 * coroutine whether it is still the current one.
 */
#include "lan/lan_table_order_store.h"

#include <cstdint>
#include <map>

#include <QCoro/QCoroTimer>
#include <QUuid>

#include "data/local/orders_table.h"
#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/remote/order_json_dto.h"
#include "data/remote/path_segment.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "domain/table_order/table_order_errors.h"
#include "lan/lan_http_client.h"
#include "lan/lan_save_body.h"
#include "lan/order_conflict_json.h"

namespace vyk {

namespace {

// The number 12 and the text "12" give the same table id, so sets and maps keyed by it treat them
// as one table; null gives an empty id.
QString tableIdOf(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromUtf8(json::dump(value));
}

// An empty body counts as an empty list, while text that is not a JSON array throws. Entries that
// are not objects are skipped without failing the rest.
LanOpenOrders parseOpenOrders(const QString& text) {
    auto orders = std::make_shared<std::vector<LanOpenOrder>>();
    const auto list = text.trimmed().isEmpty() ? std::optional<Json>(Json::array()) : json::parse(text);
    if (!list || !list->is_array()) throw std::runtime_error("open orders reply is not a list");
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        // Only a JSON true sets these flags; a 1 or the text "true" reads as false.
        const Json& reserved = json::member(item, "reserved");
        const Json& printed = json::member(item, "printed");
        orders->push_back({tableIdOf(json::member(item, "tableId")), reserved.is_boolean() && reserved.get<bool>(),
                           printed.is_boolean() && printed.get<bool>(), LanTableOrderStore::summaryFromLanJson(item)});
    }
    return orders;
}

/// A new id for one payment, part payment, join or split: its repeats carry
/// the same, and the serving terminal answers them from what it stored.
QString newAttemptId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

/// Adopts the keys the server replied with; absent keys leave the field.
void adoptSaveReply(SaleDocument& order, const Json& reply) {
    // The version is taken only from an integer number: a reply with the text "7" leaves the
    // order's version as it was.
    if (const auto version = json::integer(json::member(reply, "version"));
        version && json::member(reply, "version").is_number_integer())
        order.version = *version;
    // A null in the reply clears the field and a string replaces it; a value of another type
    // changes nothing.
    const auto adoptText = [&reply](const char* key, std::optional<QString>& field) {
        if (!reply.is_object() || !reply.contains(key)) return;
        const Json& value = reply[key];
        if (value.is_null()) field.reset();
        if (value.is_string()) field = QString::fromStdString(value.get<std::string>());
    };
    adoptText("code", order.code);
    adoptText("remoteId", order.remoteId);
    adoptText("refTransactionCode", order.refTransactionCode);
    adoptText("originOrderCode", order.originOrderCode);
    if (const Json& token = json::member(reply, "posToken"); token.is_number_integer())
        order.posToken = token.get<std::int64_t>();
}

}  // namespace

/// One polling loop shared by every listener of the store's sequences.
/// When the last listener leaves, the loop and its last result are dropped:
/// a later listener starts a loop of its own from a fresh poll.
struct LanTableOrderStore::Poll {
    // Keyed by ascending id, so listeners are called in the order they subscribed.
    std::map<int, Observable<LanOpenOrders>::Listener> listeners;
    // Null until the current loop has published once.
    LanOpenOrders last;
    int nextId = 0;
    bool running = false;
    /// Which loop is the current one; an older loop ends unheard.
    std::uint64_t loop = 0;

    // Runs over a copy because a listener may subscribe or leave while it is called; the lookup
    // then skips one that left during this round. The result is kept first, so a listener added
    // from within a callback gets it from openOrders and not a second time here.
    void publish(const LanOpenOrders& orders) {
        last = orders;
        const auto copy = listeners;
        for (const auto& [id, listener] : copy)
            if (listeners.contains(id)) listener(orders);
    }
};

namespace {

QCoro::Task<void> pollLoop(std::weak_ptr<LanTableOrderStore::Poll> weakPoll, std::shared_ptr<LanHttpClient> http,
                           std::chrono::milliseconds interval, std::uint64_t loop);

}  // namespace

// The polling loop shares the client but holds _poll only weakly, so it can finish a request after
// this store is gone without keeping the poll state alive.
LanTableOrderStore::LanTableOrderStore(std::shared_ptr<db::PosDatabase> database, Options options)
    : _database(std::move(database)), _options(std::move(options)), _poll(std::make_shared<Poll>()) {
    _http = LanHttpClient::create({.host = _options.host,
                                   .port = _options.port,
                                   .connectTimeout = _options.connectTimeout,
                                   .receiveTimeout = _options.receiveTimeout});
}

LanTableOrderStore::~LanTableOrderStore() = default;

// Turns a failure to reach the server into LanServerUnreachable, the one error postUntilAnswered
// repeats on. Cancelled requests and other HTTP errors keep their type, so post and remove can
// still read the status code.
QCoro::Task<HttpResponse> LanTableOrderStore::reach(HttpRequest request) {
    std::exception_ptr unreachable;
    QString cause;
    try {
        co_return co_await _http->send(std::move(request));
    } catch (const HttpError& error) {
        if (!error.isOffline() || error.kind() == HttpErrorKind::cancel) throw;
        unreachable = std::current_exception();
        cause = error.description();
    }
    throw LanServerUnreachable(_options.host, cause, unreachable);
}

QCoro::Task<std::optional<SaleDocument>> LanTableOrderStore::findOpenByTable(QString tableId) {
    HttpRequest request;
    request.path = QStringLiteral("qj/orders/byTable/") + pathSegment(tableId);
    const HttpResponse response = co_await reach(std::move(request));
    const QString text = response.bodyText().trimmed();
    // An empty body and the word null both mean that the table has no open order; anything else
    // has to decode as one.
    if (text.isEmpty() || text == QLatin1String("null")) co_return std::nullopt;
    co_return OrderJsonDto::decode(text);
}

// Sends a write once and turns the statuses it knows into domain errors. loanAmount is not sent;
// it only fills WalkInLoanRejected.
QCoro::Task<Json> LanTableOrderStore::post(QString path, HttpBody body, Decimal loanAmount) {
    HttpRequest request;
    request.method = "POST";
    // Copied rather than moved, because the 404 branch still needs the path after the request has
    // been given away.
    request.path = path;
    request.body = std::move(body);
    std::optional<HttpResponse> response;
    try {
        response = co_await reach(std::move(request));
    } catch (const HttpError& error) {
        const int status = error.statusCode();
        const QString text = error.response() ? error.response()->bodyText() : QString();
        // The server routes every write it knows: one it does not know comes
        // from a newer terminal than the server.
        if (status == 404) throw LanServerOutdated(_options.host, path);
        // A 409 whose body does not parse as a conflict falls through and is raised as the plain
        // HTTP error.
        if (status == 409) {
            if (auto conflict = tryParseOrderConflict(text)) throw *conflict;
        }
        if (status == 422 && text.contains(QLatin1String("error_invoice_loan_requires_customer")))
            throw WalkInLoanRejected(loanAmount);
        throw;
    }
    const auto reply = json::parse(response->bodyText());
    // A reply that is not JSON does not fail the write: the null returned leaves the caller with
    // the keys it sent.
    if (!reply) {
        log::warn(log::tag::lan, QStringLiteral("save response not json"));
        co_return Json();
    }
    co_return *reply;
}

// Repeats only while no answer comes; a conflict or another refusal leaves at once. With
// unansweredRepeats at 2, the failures at repeat 0 and 1 are followed by another try and the one
// at 2 is raised, so the body goes out three times at most.
QCoro::Task<Json> LanTableOrderStore::postUntilAnswered(QString path, HttpBody body, Decimal loanAmount) {
    for (int repeat = 0;; ++repeat) {
        try {
            // The body is passed as a copy, which keeps it for the next round with the same
            // attempt id.
            co_return co_await post(path, body, loanAmount);
        } catch (const LanServerUnreachable&) {
            if (repeat >= _options.unansweredRepeats) throw;
        }
        // The pause stands outside the handler because C++ does not allow co_await inside a catch
        // block.
        log::warn(log::tag::lan, QStringLiteral("lan write unanswered, sending it again: ") + path);
        co_await QCoro::sleepFor(_options.repeatPause);
    }
}

QCoro::Task<SaleDocument> LanTableOrderStore::save(SaleDocument order, bool finalized) {
    // Encoded once, before any sending, so that repeats carry the same id. An open save passes an
    // empty id, which lanSaveBodyText leaves out.
    const QByteArray body = lanSaveBodyText(order, finalized, finalized ? newAttemptId() : QString());
    const QString path = QStringLiteral("qj/orders/save");
    HttpBody sent = HttpBody::bytes(body, "application/json");
    // An open save is not sent again: its repeat would be refused as stale.
    Json reply;
    if (finalized) {
        reply = co_await postUntilAnswered(path, std::move(sent), order.loanAmount);
    } else {
        reply = co_await post(path, std::move(sent), order.loanAmount);
    }
    // After a reply that was not JSON, the order is returned just as it was sent.
    if (!reply.is_null()) adoptSaveReply(order, reply);
    co_return order;
}

// The status goes out as the caller set it, whereas saveJoined and saveSplit force OPEN.
QCoro::Task<SaleDocument> LanTableOrderStore::saveOpen(SaleDocument order) {
    co_return co_await save(std::move(order), false);
}

QCoro::Task<SaleDocument> LanTableOrderStore::finalizePaid(SaleDocument order) {
    // An order without a code gets one from its id, so id "a1" gives "DHa1"; a code in the
    // server's reply replaces it.
    if (!order.code) order.code = QStringLiteral("DH") + order.id;
    order.dispStatus = QStringLiteral("1");
    SaleDocument paid = co_await save(std::move(order), true);
    // Written only after the server has answered, and from the document with the adopted keys; if
    // the save throws, no local copy is made.
    writePaidCopy(paid);
    co_return paid;
}

// Pays some lines of an order while the others stay open. The rest is sent even when it has no
// lines; the result then holds no rest, whatever the reply says about it. Only the paid part is
// copied to the local database.
QCoro::Task<PaidPart> LanTableOrderStore::finalizePart(SaleDocument paid, SaleDocument rest) {
    if (!paid.code) paid.code = QStringLiteral("DH") + paid.id;
    paid.dispStatus = QStringLiteral("1");
    Json body = Json::object();
    body["paid"] = OrderJsonDto::toJson(paid);
    body["rest"] = OrderJsonDto::toJson(rest);
    body["attemptId"] = json::fromQString(newAttemptId());
    // The server pays the part and stores the rest in one transaction.
    const Json reply =
        co_await postUntilAnswered(QStringLiteral("qj/orders/payPart"), HttpBody::json(std::move(body)), paid.loanAmount);
    PaidPart part{.invoice = std::move(paid), .rest = std::nullopt};
    adoptSaveReply(part.invoice, json::member(reply, "invoice"));
    if (!rest.details.empty()) {
        adoptSaveReply(rest, json::member(reply, "rest"));
        part.rest = std::move(rest);
    }
    writePaidCopy(part.invoice);
    co_return part;
}

// The other order's id and version travel with the joined one. The reply's top level holds the
// joined order's keys, unlike the replies to a part payment or split, which nest them by order.
QCoro::Task<SaleDocument> LanTableOrderStore::saveJoined(SaleDocument order, QString sourceId,
                                                         std::int64_t sourceVersion) {
    order.dispStatus = QStringLiteral("OPEN");
    Json body = Json::object();
    body["order"] = OrderJsonDto::toJson(order);
    body["sourceId"] = json::fromQString(sourceId);
    body["sourceVersion"] = sourceVersion;
    body["attemptId"] = json::fromQString(newAttemptId());
    // The server stores the joined order and removes the other in one
    // transaction.
    const Json reply =
        co_await postUntilAnswered(QStringLiteral("qj/orders/join"), HttpBody::json(std::move(body)), order.loanAmount);
    adoptSaveReply(order, reply);
    co_return order;
}

QCoro::Task<SplitOrders> LanTableOrderStore::saveSplit(SaleDocument moved, SaleDocument rest) {
    moved.dispStatus = QStringLiteral("OPEN");
    rest.dispStatus = QStringLiteral("OPEN");
    Json body = Json::object();
    body["moved"] = OrderJsonDto::toJson(moved);
    body["rest"] = OrderJsonDto::toJson(rest);
    body["attemptId"] = json::fromQString(newAttemptId());
    // The server stores both orders (or removes the emptied one) in one
    // transaction.
    const Json reply =
        co_await postUntilAnswered(QStringLiteral("qj/orders/split"), HttpBody::json(std::move(body)), moved.loanAmount);
    SplitOrders split{.moved = std::move(moved), .rest = std::nullopt};
    adoptSaveReply(split.moved, json::member(reply, "moved"));
    // An emptied rest is left out of the result, so the caller gets only the order that took the
    // lines.
    if (!rest.details.empty()) {
        adoptSaveReply(rest, json::member(reply, "rest"));
        split.rest = std::move(rest);
    }
    co_return split;
}

// Expects the order after adoptSaveReply, so that both the encoded text and the code column carry
// the server's values.
void LanTableOrderStore::writePaidCopy(const SaleDocument& order) {
    db::OrdersCompanion row = db::OrdersCompanion::insert(order.id, order.accountId, order.accountNo, order.locationId,
                                                          OrderJsonDto::encodeToString(order));
    row.orderCode = order.code;
    row.tableId = order.tableId;
    row.dispStatus = QStringLiteral("1");
    row.paymentStatus = order.paymentStatus;
    row.paymentType = order.paymentType;
    row.updDttm = std::optional<DateTime>(DateTime::now());
    _database->insertOrUpdate(_database->orders(), row);
}

// Sent once: if no answer comes, LanServerUnreachable goes straight to the caller. Without a
// version, the request names none.
QCoro::Task<void> LanTableOrderStore::remove(QString orderId, std::optional<std::int64_t> version) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("qj/orders/remove/") + pathSegment(orderId);
    if (version) request.query.append({QStringLiteral("version"), QString::number(*version)});
    try {
        co_await reach(std::move(request));
    } catch (const HttpError& error) {
        if (error.statusCode() == 409) {
            if (auto conflict = tryParseOrderConflict(error.response()->bodyText())) throw *conflict;
        }
        throw;
    }
}

namespace {

// Polls until its loop number is no longer current or the poll state is gone. It takes a strong
// pointer only between waits, so the loop never keeps the state alive while suspended.
QCoro::Task<void> pollLoop(std::weak_ptr<LanTableOrderStore::Poll> weakPoll, std::shared_ptr<LanHttpClient> http,
                           std::chrono::milliseconds interval, std::uint64_t loop) {
    while (true) {
        LanOpenOrders orders;
        try {
            const HttpResponse response = co_await http->get(QStringLiteral("qj/orders/open"));
            orders = parseOpenOrders(response.bodyText());
        } catch (const std::exception&) {
            // A failed or unreadable poll is published as an empty list, so listeners see no open
            // tables until a later poll succeeds.
            orders = std::make_shared<std::vector<LanOpenOrder>>();
        }
        auto poll = weakPoll.lock();
        // Everyone left since this poll began: its result may predate a
        // listener that came back meanwhile, which has a loop of its own.
        if (!poll || poll->loop != loop) co_return;
        poll->publish(orders);
        // Released before the pause; held across it, the poll state would outlive the store by up
        // to one interval.
        poll.reset();
        co_await QCoro::sleepFor(interval);
        // The last listener may also leave during the pause; checking here spares one more request
        // by a loop that is over.
        poll = weakPoll.lock();
        if (!poll || poll->loop != loop) co_return;
    }
}

}  // namespace

// Each subscription joins the shared poll, and the first one starts the loop. The closures hold
// the state weakly, so subscribing or leaving after the store is gone does nothing.
Observable<LanOpenOrders> LanTableOrderStore::openOrders() const {
    std::weak_ptr<Poll> weakPoll = _poll;
    auto http = _http;
    const auto interval = _options.pollInterval;
    return Observable<LanOpenOrders>([weakPoll, http, interval](Observable<LanOpenOrders>::Listener listener) {
        auto poll = weakPoll.lock();
        if (!poll) return Subscription();
        // Ids count up and are not reused, so an old subscription cannot remove a newer listener.
        const int id = poll->nextId++;
        poll->listeners.emplace(id, listener);
        // A listener joining a running loop gets the latest result at once instead of waiting for
        // the next poll.
        if (poll->last) listener(poll->last);
        if (!poll->running) {
            // Set before the call because a QCoro task starts running immediately, up to its first
            // suspension.
            poll->running = true;
            pollLoop(weakPoll, http, interval, poll->loop);
        }
        return Subscription([weakPoll, id] {
            auto live = weakPoll.lock();
            // Leaving twice has no effect, as the second erase finds nothing. Suppose loop 0
            // awaits a reply when the last listener leaves: the number becomes 1, a new listener
            // starts loop 1, and the late reply of loop 0 is discarded because 0 is not 1.
            if (!live || live->listeners.erase(id) == 0 || !live->listeners.empty()) return;
            live->last.reset();
            live->running = false;
            ++live->loop;
        });
    });
}

Observable<std::set<QString>> LanTableOrderStore::occupiedTables() {
    return openOrders().map([](const LanOpenOrders& orders) {
        std::set<QString> tables;
        // Several open orders on one table give a single entry.
        for (const LanOpenOrder& order : *orders) tables.insert(order.tableId);
        return tables;
    });
}

Observable<std::set<QString>> LanTableOrderStore::reservedTables() {
    return openOrders().map([](const LanOpenOrders& orders) {
        std::set<QString> tables;
        // One reserved order is enough to list its table, even if others on it are not reserved.
        for (const LanOpenOrder& order : *orders)
            if (order.reserved) tables.insert(order.tableId);
        return tables;
    });
}

Observable<std::set<QString>> LanTableOrderStore::printedTables() {
    return openOrders().map([](const LanOpenOrders& orders) {
        std::set<QString> tables;
        for (const LanOpenOrder& order : *orders)
            if (order.printed) tables.insert(order.tableId);
        return tables;
    });
}

Observable<std::map<QString, OpenTableSummary>> LanTableOrderStore::openTableSummaries() {
    return openOrders().map([](const LanOpenOrders& orders) {
        std::map<QString, OpenTableSummary> summaries;
        // Where a table has several open orders, the last one in the server's list supplies the
        // summary.
        for (const LanOpenOrder& order : *orders) summaries[order.tableId] = order.summary;
        return summaries;
    });
}

// Missing fields and fields of another type keep their defaults. The amount is read only from
// text: "12.50" is parsed, the number 12.5 is passed over.
OpenTableSummary LanTableOrderStore::summaryFromLanJson(const Json& object) {
    OpenTableSummary summary;
    const Json& amount = json::member(object, "amount");
    if (amount.is_string()) summary.amount = Decimal::tryParse(QString::fromStdString(amount.get<std::string>()));
    const Json& checkin = json::member(object, "checkinDate");
    if (checkin.is_string())
        summary.checkinDate = DateTime::tryParse(QString::fromStdString(checkin.get<std::string>()));
    const Json& guests = json::member(object, "numOfGuest");
    if (guests.is_number_integer()) summary.numOfGuest = guests.get<std::int64_t>();
    return summary;
}

}  // namespace vyk
