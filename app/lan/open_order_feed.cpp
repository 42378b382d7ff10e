/*
 * Reads the open orders of one account and store into shared row lists, decoding a row's text only
 * when the cache holds no document for that exact text. The first listener starts one database
 * watch, whose results reach the listeners through the hub; the last to leave stops it. Direct
 * reads, the watch and writes handed in share one cache. A patch also replaces the hub's list and
 * marks a change count, at which the watch answers with that list instead of reading.
 */
#include "lan/open_order_feed.h"

#include <algorithm>
#include <map>
#include <optional>

#include <QHash>

#include "data/local/orders_table.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "domain/log.h"

namespace vyk {

namespace {

const QString kOpenOrderStatus = QStringLiteral("OPEN");

/// A document with the stored text it was decoded from.
struct DecodedOrder {
    QString payload;
    std::shared_ptr<const SaleDocument> order;
};
using DecodedOrders = QHash<QString, DecodedOrder>;

/// The open orders; a row whose text is the one in `decoded` under its order
/// id is not decoded again. `decoded` is left holding the rows read.
OpenOrderRows readReusing(db::PosDatabase& database, const QString& accountId, const QString& locationId,
                          DecodedOrders& decoded) {
    const auto& orders = database.orders();
    const auto rows = database.select<db::Order>(orders, {.where = orders.column(u"disp_status").equals(kOpenOrderStatus) &&
                                                                   orders.column(u"account_id").equals(accountId) &&
                                                                   orders.column(u"location_id").equals(locationId)});
    auto result = std::make_shared<std::vector<OpenOrderRow>>();
    result->reserve(rows.size());
    DecodedOrders read;
    read.reserve(static_cast<qsizetype>(rows.size()));
    for (const db::Order& row : rows) {
        const auto known = decoded.find(row.orderId);
        // The whole text is compared, not the version, so a row rewritten under the same version
        // is decoded again.
        if (known != decoded.end() && known->payload == row.payload) {
            const auto kept = read.insert(row.orderId, std::move(*known));
            result->push_back({row.tableId, row.orderId, kept->order});
            continue;
        }
        // A row that fails never enters `read`: the others still come through, and the next read
        // tries it again.
        try {
            auto order = std::make_shared<const SaleDocument>(OrderJsonDto::decode(row.payload));
            result->push_back({row.tableId, row.orderId, order});
            read.insert(row.orderId, {row.payload, std::move(order)});
        } catch (const std::exception& error) {
            log::warn(QStringLiteral("lan"), QStringLiteral("open order unreadable, skipped: ") + row.orderId,
                      QString::fromUtf8(error.what()));
        }
    }
    // Only the orders still open are kept, so this never outgrows the floor.
    decoded = std::move(read);
    return result;
}

}  // namespace

struct OpenOrderFeed::Decoded {
    DecodedOrders byOrderId;
    /// The orders table's change count the patched rows stand for: the
    /// watch's run at that count reads nothing.
    std::optional<std::uint64_t> patchedAt;
};

/// Shares one database watch between every listener while any listens.
struct OpenOrderFeed::Hub {
    std::map<int, Observable<OpenOrderRows>::Listener> listeners;
    Subscription source;
    OpenOrderRows last;
    int nextId = 0;

    void publish(const OpenOrderRows& rows) {
        // Compares pointers, not contents: a database read builds a new list and is told even when
        // its rows are equal, while a patched list coming back from the watch is dropped.
        if (rows && rows == last) return;  // the rows patched in already
        last = rows;
        // A listener may cancel itself (or another) while being told.
        const auto copy = listeners;
        // Ids are not reused, so the check in the live map skips just those cancelled during this
        // round. One added meanwhile is not in the copy and gets `last` when it subscribes.
        for (const auto& [id, listener] : copy)
            if (listeners.contains(id)) listener(rows);
    }
};

OpenOrderFeed::OpenOrderFeed(std::shared_ptr<db::PosDatabase> database, QString accountId, QString locationId)
    : _database(std::move(database)),
      _accountId(std::move(accountId)),
      _locationId(std::move(locationId)),
      _hub(std::make_shared<Hub>()),
      _decoded(std::make_shared<Decoded>()) {}

// Refreshes the shared cache but tells no listener and leaves the hub's list as it was.
OpenOrderRows OpenOrderFeed::readNow() const {
    return readReusing(*_database, _accountId, _locationId, _decoded->byOrderId);
}

std::shared_ptr<const SaleDocument> OpenOrderFeed::decodedAs(const QString& orderId, const QString& payload) const {
    const auto known = _decoded->byOrderId.constFind(orderId);
    if (known == _decoded->byOrderId.cend() || known->payload != payload) return nullptr;
    return known->order;
}

void OpenOrderFeed::patch(const std::vector<StoredElsewhere>& stored) {
    // The cache is filled even when nobody listens. A removed order's entry may stay, since the
    // next read keeps only the rows it finds.
    for (const StoredElsewhere& write : stored) {
        if (write.order) _decoded->byOrderId.insert(write.orderId, {write.payload, write.order});
    }
    if (!_hub->source.active() || !_hub->last) return;  // nobody listens: the next read reads
    // Listeners may still hold the published list, so a copy is changed; the documents are shared.
    auto rows = std::make_shared<std::vector<OpenOrderRow>>(*_hub->last);
    for (const StoredElsewhere& write : stored) {
        const auto at = std::find_if(rows->begin(), rows->end(),
                                     [&](const OpenOrderRow& row) { return row.orderId == write.orderId; });
        // Must match the query in readReusing, so that a patched list holds what a read would
        // give: an order whose status is no longer OPEN leaves the list.
        const bool shown = write.order && write.order->dispStatus == kOpenOrderStatus &&
                           write.order->accountId == _accountId && write.order->locationId == _locationId;
        if (!shown) {
            if (at != rows->end()) rows->erase(at);
            continue;
        }
        OpenOrderRow row{write.order->tableId, write.orderId, write.order};
        // With version 5 in the list, a write of version 4 is passed over, and one of 5 or 6
        // replaces the row in place.
        if (at != rows->end()) {
            // A read since the write may already hold a later save of it.
            if (at->order->version <= write.order->version) *at = std::move(row);
        } else {
            rows->push_back(std::move(row));  // a new row comes last, as a read gives it
        }
    }
    // Counts on the caller's notice raising the count by one: at 7 the mark is 8, and a watch run
    // that finds 8 returns the patched list. After a further change it finds 9 and reads the
    // table.
    _decoded->patchedAt = _database->changeCount(_database->orders().sqlName()) + 1;
    _hub->publish(rows);
}

void OpenOrderFeed::remember(const QString& orderId, const QString& payload,
                             std::shared_ptr<const SaleDocument> order) {
    if (order) _decoded->byOrderId.insert(orderId, {payload, std::move(order)});
}

OpenOrderRows readOpenOrders(db::PosDatabase& database, const QString& accountId, const QString& locationId) {
    DecodedOrders none;
    return readReusing(database, accountId, locationId, none);
}

Observable<OpenOrderRows> OpenOrderFeed::rows() const {
    // Held weakly because the hub owns the watch whose callbacks use it; a strong pointer would
    // keep both alive in a circle.
    std::weak_ptr<Hub> weakHub = _hub;
    auto database = _database;
    return Observable<OpenOrderRows>([weakHub, database, decoded = _decoded, accountId = _accountId,
                                      locationId = _locationId](Observable<OpenOrderRows>::Listener listener) {
        auto hub = weakHub.lock();
        if (!hub) return Subscription();
        const int id = hub->nextId++;
        if (!hub->source.active()) {
            hub->source = database
                              ->watchQuery<OpenOrderRows>({database->orders().sqlName()},
                                                          [database, decoded, accountId, locationId, weakHub] {
                                                              const auto live = weakHub.lock();
                                                              // Cleared whether or not it matches, so a mark
                                                              // serves one run at most.
                                                              const std::optional<std::uint64_t> patched =
                                                                  std::exchange(decoded->patchedAt, std::nullopt);
                                                              if (live && live->last && patched &&
                                                                  *patched == database->changeCount(
                                                                                  database->orders().sqlName()))
                                                                  return live->last;
                                                              return readReusing(*database, accountId, locationId,
                                                                                 decoded->byOrderId);
                                                          })
                              .subscribe([weakHub](const OpenOrderRows& rows) {
                                  if (auto live = weakHub.lock()) live->publish(rows);
                              });
        }
        // Added after the watch starts: a result that came during the start is in `last` and is
        // given below, and a later one comes through publish.
        hub->listeners.emplace(id, listener);
        if (hub->last) listener(hub->last);
        return Subscription([weakHub, id] {
            auto live = weakHub.lock();
            if (!live) return;
            live->listeners.erase(id);
            // Clearing `last` keeps a later first listener from getting rows that no watch kept
            // current. The decoded documents stay for the next read.
            if (live->listeners.empty()) {
                live->source.cancel();
                live->last.reset();
            }
        });
    });
}

}  // namespace vyk
