/*
 * Works out how many points a customer's queued invoices add or take away, reading the figures
 * from the payload text in sync_queue. SQL picks candidate rows by customer, then each payload is
 * decoded, tested again and reduced to one net that is summed. A mark has to be taken when the
 * server balance is read; handed back later as `since`, it lets invoices accepted after that
 * moment count without counting those the balance already holds. A payload that cannot be decoded
 * is logged and adds nothing.
 */
#include "data/local/member_point_nets.h"

#include <cmath>
#include <limits>

#include "data/local/order_adoption.h"
#include "data/local/queue_payload.h"
#include "data/local/sql_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {

// Thrown by the two number readers below and caught in loyaltyNetOfPayload, where it discards the
// whole invoice.
class Unreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Text form of a value: a text as it is, a number or flag as JSON, else "".
QString pointNetText(const Json& value) {
    return json::textOr(value, QString());
}

// Null earns 0, but any other value that gives no integer throws, so the invoice is dropped
// instead of being counted by its spending alone.
std::int64_t earnedPoints(const Json& value) {
    if (value.is_null()) return 0;
    if (const auto number = json::truncatedInteger(value)) return *number;
    throw Unreadable("loyaltyPoints is not a number");
}

std::int64_t spentPoints(const Json& value) {
    const QString text = value.is_null() ? QStringLiteral("0") : pointNetText(value);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok && !std::isinf(number)) return 0;  // not a number: spends nothing
    if (!std::isfinite(number)) throw Unreadable("paymentByPoint is not finite");
    return json::truncatedInteger(number);
}

}  // namespace

MemberPointNets::MemberPointNets(db::SqlDatabase& database) : _db(database) {
    // invoiceRowsOf searches by customer through an index, which is therefore ensured before the
    // first query.
    SyncQueue::ensureIndexes(_db);
}

std::optional<std::int64_t> MemberPointNets::loyaltyNetOfPayload(const QString& payload, const QString& customerId,
                                                                 bool ignoreRemoteId) {
    try {
        const Json document = QueuePayload::decodeObject(payload);
        // Only the payload's side is trimmed, so `customerId` must arrive without surrounding
        // spaces.
        if (pointNetText(json::member(document, "customerId")).trimmed() != customerId) return std::nullopt;
        // Comparing the text form lets both the number 1 and the text "1" pass.
        if (pointNetText(json::member(document, "dispStatus")) != QLatin1String("1")) return std::nullopt;
        if (!ignoreRemoteId && !pointNetText(json::member(document, "remoteId")).isEmpty()) return std::nullopt;
        const std::int64_t earned = earnedPoints(json::member(document, "loyaltyPoints"));
        const std::int64_t spent = spentPoints(json::member(document, "paymentByPoint"));
        // The net can be negative: earning 30 and spending 50 gives -20.
        return earned - spent;
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("db"), QStringLiteral("queue payload loyalty unreadable"),
                  QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

std::optional<std::int64_t> MemberPointNets::postedLoyaltyNet(const QString& documentId) {
    const auto row = SyncQueueInspection(_db).latestSyncRow(documentId);
    // Only the newest row decides: a document queued again and still waiting gives nothing, even
    // if an earlier row was accepted.
    if (!row || row->syncStatus != SyncStatus::kSuccess) return std::nullopt;
    const auto customerId = OrderAdoption::payloadField(row->payload, "customerId");
    if (!customerId) return std::nullopt;
    return loyaltyNetOfPayload(row->payload, *customerId, /*ignoreRemoteId=*/true);
}

std::vector<MemberPointNets::InvoiceRow> MemberPointNets::invoiceRowsOf(const QString& trimmedCustomerId,
                                                                        const LoyaltyQueueMark* since) {
    std::vector<InvoiceRow> rows;
    if (trimmedCustomerId.isEmpty()) return rows;
    // Through the index of invoices by customer: the customer's waiting rows,
    // and with a mark the accepted ones after it or pending at it.
    QString sql = QStringLiteral(
                      "SELECT id, entity_id, sync_status, payload FROM sync_queue "
                      "WHERE sync_type = 'Invoice' AND customer_id = ?1 AND (sync_status = 'PENDING'");
    std::vector<db::SqlValue> args{trimmedCustomerId};
    if (since) {
        // The whole set is bound as one JSON array: ids 4 and 9 become "[4,9]". An empty set
        // becomes "[]", which matches no row, so the query text is the same for a set of any size.
        QString ids = QStringLiteral("[");
        for (std::int64_t id : since->pendingIds) {
            if (ids.size() > 1) ids += u',';
            ids += QString::number(id);
        }
        ids += u']';
        sql += QStringLiteral(" OR (sync_status = 'SUCCESS' AND (id > ?2 OR id IN (SELECT value FROM json_each(?3))))");
        args.emplace_back(since->lastQueueId);
        args.emplace_back(ids);
    }
    // Closes the group opened before the PENDING test. The group keeps the type and customer
    // conditions in force for the accepted rows added by OR.
    sql += u')';
    for (const db::ResultRow& row : _db.rawSelect(sql, args)) {
        rows.push_back(InvoiceRow{
            .id = row.integer(u"id").value_or(0),
            .entityId = row.text(u"entity_id").value_or(QString()),
            .syncStatus = row.text(u"sync_status").value_or(QString()),
            .payload = row.text(u"payload").value_or(QString()),
        });
    }
    return rows;
}

LoyaltyQueueMark MemberPointNets::loyaltyQueueMark(const QString& customerId) {
    LoyaltyQueueMark mark;
    const auto top = _db.rawSelect(QStringLiteral("SELECT MAX(id) AS top FROM sync_queue"));
    // MAX over an empty table gives one row holding null, so the mark stays 0 and every later row
    // counts as newer.
    if (!top.empty()) mark.lastQueueId = top.front().integer(u"top").value_or(0);
    for (const InvoiceRow& row : invoiceRowsOf(customerId.trimmed(), nullptr)) {
        if (row.syncStatus == SyncStatus::kPending) mark.pendingIds.insert(row.id);
    }
    return mark;
}

std::int64_t MemberPointNets::unsentLoyaltyNet(const QString& customerId, const std::optional<QString>& exceptDocId,
                                               const std::optional<LoyaltyQueueMark>& since) {
    const QString id = customerId.trimmed();
    if (id.isEmpty()) return 0;
    std::int64_t sum = 0;
    for (const InvoiceRow& row : invoiceRowsOf(id, since ? &*since : nullptr)) {
        if (exceptDocId && row.entityId == *exceptDocId) continue;
        if (row.syncStatus == SyncStatus::kSuccess) {
            // With lastQueueId 10 and pendingIds {8}, accepted rows 12 and 8 count because the
            // balance was read before the server took them, while accepted row 9 is skipped as
            // already included. Waiting rows count whatever the mark says.
            if (!since || !(row.id > since->lastQueueId || since->pendingIds.contains(row.id))) continue;
        } else if (row.syncStatus != SyncStatus::kPending) {
            continue;
        }
        if (const auto net = loyaltyNetOfPayload(row.payload, id)) sum += *net;
    }
    return sum;
}

}  // namespace vyk
