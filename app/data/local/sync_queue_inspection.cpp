/*
 * Answers questions about the upload queue with plain SELECTs on the one database object passed to
 * the constructor. The checks that take an owner append the filter from SyncQueue::ownedBy to
 * their own conditions and bind its values last; the remaining queries look at the rows of every
 * owner. Look-ups by order code or work session work in two steps: a column narrows the
 * candidates, then the payload text of each decides. Full rows are selected with
 * SyncQueue::kColumns and mapped through the SyncQueueData schema.
 */
#include "data/local/sync_queue_inspection.h"

#include "data/local/order_adoption.h"
#include "data/local/sql_database.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {

using db::SqlValue;

// Appends the ownership filter's values after the query's own, because `?` placeholders are filled
// in order. The filter's SQL must therefore stand last in the statement: for a code and row id 7
// the list becomes code, 7, then the owner values.
std::vector<SqlValue> withOwner(std::vector<SqlValue> args, const SyncOwner& owner) {
    const db::SqlExpr owned = SyncQueue::ownedBy(owner);
    args.insert(args.end(), owned.args().begin(), owned.args().end());
    return args;
}

}  // namespace

// Keeps only a reference, so the database object must outlive this one. The indexes are requested
// here so that they exist before the first look-up.
SyncQueueInspection::SyncQueueInspection(db::SqlDatabase& database) : _db(database) {
    SyncQueue::ensureIndexes(_db);
}

// The highest id counts as the newest, not the latest created_at.
std::optional<db::SyncQueueData> SyncQueueInspection::latestSyncRow(const QString& entityId) {
    const auto rows = _db.rawSelect(QStringLiteral("SELECT ") + SyncQueue::kColumns +
                                        QStringLiteral(" FROM sync_queue WHERE sync_type = 'Invoice' "
                                                       "AND entity_id = ? ORDER BY id DESC LIMIT 1"),
                                    {entityId});
    if (rows.empty()) return std::nullopt;
    return db::SqlTable(_db, db::SyncQueueData::schema()).mapRow<db::SyncQueueData>(rows.front());
}

// Selects a constant and stops at the first hit; whether a row came back is the whole answer.
bool SyncQueueInspection::hasPendingInvoiceRow(const QString& entityId) {
    return !_db.rawSelect(QStringLiteral("SELECT 1 FROM sync_queue WHERE sync_status = 'PENDING' "
                                         "AND sync_type = 'Invoice' AND entity_id = ? LIMIT 1"),
                          {entityId})
                .empty();
}

// The kind is matched exactly, so a waiting "OrderCancel" of the same entity does not count.
bool SyncQueueInspection::hasPendingOrderRow(const QString& entityId) {
    return !_db.rawSelect(QStringLiteral("SELECT 1 FROM sync_queue WHERE sync_status = 'PENDING' "
                                         "AND sync_type = 'Order' AND entity_id = ? LIMIT 1"),
                          {entityId})
                .empty();
}

// The caller passes the id of the row it is asking about as `exceptRowId`, so that row cannot
// match itself. A row whose order_code column is NULL is not found, even if its payload names the
// code, since NULL equals nothing in SQL.
bool SyncQueueInspection::hasPendingOrderWithCode(const QString& code, std::int64_t exceptRowId,
                                                  const SyncOwner& owner) {
    // Found through the index of waiting rows by code; each payload is read again exactly.
    const auto rows = _db.rawSelect(QStringLiteral("SELECT id, payload FROM sync_queue WHERE sync_status = 'PENDING' "
                                                   "AND order_code = ? AND sync_type IN ('Order', 'Invoice') AND id <> ? AND ") +
                                        SyncQueue::ownedBy(owner).sql(),
                                    withOwner({code, exceptRowId}, owner));
    for (const db::ResultRow& row : rows) {
        // The payload has the last word: a candidate whose column matches but whose payload names
        // another code is passed over.
        if (OrderAdoption::payloadField(row.text(u"payload").value_or(QString()), "orderCode") == code) return true;
    }
    return false;
}

std::optional<QString> SyncQueueInspection::sessionIdOfPayload(const QString& payload) {
    const std::optional<Json> value = json::parse(payload);
    // Text that does not parse and JSON of another shape, such as an array, both end here; the
    // logged detail tells them apart.
    if (!value || !value->is_object()) {
        log::warn(QStringLiteral("db"), QStringLiteral("queue payload sessionId unreadable"),
                  value ? QStringLiteral("payload is not a JSON object") : QStringLiteral("payload is not JSON"));
        return std::nullopt;
    }
    const Json& id = json::member(*value, "sessionId");
    // A number or an empty string counts as no session and is not logged: {"sessionId": 5} gives
    // nothing.
    if (!id.is_string() || id.get_ref<const std::string&>().empty()) return std::nullopt;
    return QString::fromStdString(id.get_ref<const std::string&>());
}

bool SyncQueueInspection::hasPendingDocsOfSession(const QString& sessionId, const SyncOwner& owner) {
    // sessionIdOfPayload never gives empty text, so no row could match an empty id; the query is
    // spared.
    if (sessionId.isEmpty()) return false;
    // Found through the index of waiting rows by work session; each payload is read again exactly.
    const auto rows = _db.rawSelect(QStringLiteral("SELECT payload FROM sync_queue WHERE sync_status = 'PENDING' "
                                                   "AND session_id = ? AND sync_type IN ('Invoice', 'Order') AND ") +
                                        SyncQueue::ownedBy(owner).sql(),
                                    withOwner({sessionId}, owner));
    for (const db::ResultRow& row : rows) {
        // An unreadable payload gives an empty optional, which never equals the id, so the loop
        // moves on to the next row.
        if (sessionIdOfPayload(row.text(u"payload").value_or(QString())) == sessionId) return true;
    }
    return false;
}

// The inner query picks the ids and applies the limit; the outer one sorts again because IN does
// not carry an order over. With 250 waiting rows, the 50 with the highest ids are left out.
std::vector<db::SyncQueueData> SyncQueueInspection::unsyncedRows() {
    // The ids come from the state index; only the rows shown are read whole.
    const auto rows = _db.rawSelect(QStringLiteral("SELECT ") + SyncQueue::kColumns +
                                    QStringLiteral(" FROM sync_queue WHERE id IN (SELECT id FROM sync_queue "
                                                   "WHERE sync_status IN ('PENDING', 'FAILED') "
                                                   "ORDER BY id ASC LIMIT %1) ORDER BY id ASC")
                                        .arg(kUnsyncedLimit));
    const db::SqlTable table(_db, db::SyncQueueData::schema());
    std::vector<db::SyncQueueData> result;
    result.reserve(rows.size());
    for (const db::ResultRow& row : rows) result.push_back(table.mapRow<db::SyncQueueData>(row));
    return result;
}

// Only the row with the highest id among those with an error is looked at. If row 9 holds blanks
// and row 5 holds a message, the result is nothing, not row 5's message.
std::optional<QString> SyncQueueInspection::latestSyncError() {
    const auto rows =
        _db.rawSelect(QStringLiteral("SELECT last_error FROM sync_queue WHERE sync_status IN ('PENDING', 'FAILED') "
                                     "AND last_error IS NOT NULL ORDER BY id DESC LIMIT 1"));
    if (rows.empty()) return std::nullopt;
    const QString text = rows.front().text(u"last_error").value_or(QString()).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// MAX without GROUP BY yields one row even when nothing matches, with NULL in `pushed`; an empty
// result is therefore not the sign of "never pushed".
std::optional<DateTime> SyncQueueInspection::lastPushedAt(const QString& syncType) {
    const auto rows = _db.rawSelect(QStringLiteral("SELECT MAX(synced_at) AS pushed FROM sync_queue "
                                                   "WHERE sync_type = ? AND sync_status = 'SUCCESS'"),
                                    {syncType});
    if (rows.empty()) return std::nullopt;
    return rows.front().dateTime(u"pushed");
}

// Both texts are compared exactly, so pass the SyncType and SyncStatus constants; an unknown
// spelling counts 0 rather than failing.
std::int64_t SyncQueueInspection::countSyncRows(const QString& syncType, const QString& syncStatus) {
    const auto rows =
        _db.rawSelect(QStringLiteral("SELECT COUNT(id) AS n FROM sync_queue WHERE sync_type = ? AND sync_status = ?"),
                      {syncType, syncStatus});
    if (rows.empty()) return 0;
    return rows.front().integer(u"n").value_or(0);
}

}  // namespace vyk
