#include "data/local/sync_queue.h"

#include <algorithm>

#include "data/local/sql_database.h"
#include "data/local/upload_holds.h"
#include "data/sync/sync_backoff.h"
#include "domain/ids.h"
#include "domain/json.h"

namespace vyk {

namespace {

using db::SqlValue;

/// Rows without owner: the account their payload names (text form), if the
/// payload is JSON. Rows with owner: the owner columns.
const QString kOwnerColumnsMatch = QStringLiteral(
    "((owner_account_id IS NULL AND ? <> '' AND CAST(CASE WHEN json_valid(payload) "
    "THEN json_extract(payload, '$.accountId') END AS TEXT) = ?) "
    "OR (owner_account_id = ? AND (owner_user_name = ? "
    "OR (sync_type IN ('Order', 'OrderCancel') AND owner_location_id = ?))))");

/// The ownership rule in full: a row held for a server that is no longer the
/// current one belongs to nobody until that server is set again.
const QString& ownedByRule() {
    static const QString rule =
        u'(' + kOwnerColumnsMatch + QStringLiteral(" AND ") + db::upload_holds::kQueueRowFree + u')';
    return rule;
}

std::vector<SqlValue> ownerArgs(const SyncOwner& owner) {
    return {owner.accountId, owner.accountId, owner.accountId, owner.userName, owner.locationId};
}

SqlValue seconds(const DateTime& time) {
    return db::toEpochSeconds(time);
}

SqlValue optionalTextValue(const std::optional<QString>& text) {
    return text ? SqlValue(*text) : SqlValue();
}

template <typename... Vectors>
std::vector<SqlValue> join(std::vector<SqlValue> first, const Vectors&... rest) {
    (first.insert(first.end(), rest.begin(), rest.end()), ...);
    return first;
}

}  // namespace

const QString SyncQueue::kColumns = QStringLiteral(
    "id, sync_type, entity_id, payload, sync_status, attempts, last_error, created_at, synced_at, "
    "owner_account_id, owner_user_name, owner_location_id, next_attempt_at, order_code, session_id, customer_id");

SyncQueue::SyncQueue(db::SqlDatabase& database, Clock clock) : _db(database), _clock(std::move(clock)) {
    ensureIndexes(_db);
}

void SyncQueue::ensureIndexes(db::SqlDatabase& database) {
    database.runOnce(QStringLiteral("sync_queue indexes"), [&database] { createIndexes(database); });
}

void SyncQueue::createIndexes(db::SqlDatabase& database) {
    // Waiting rows by state and schedule, with the columns of the ownership
    // rule and of the supersede test, so that those filters read the index
    // and not the rows (whose large payload comes before these columns).
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS sync_queue_due ON sync_queue (sync_status, next_attempt_at, owner_account_id, "
        "owner_user_name, owner_location_id, sync_type, entity_id)"));
    // The same rows in id order, for the drain's pages: with the state first
    // and the id next, a page reads its 20 rows from the index in order
    // instead of sorting every waiting row on each fetch, and a range of ids
    // (the current server's) starts where it starts.
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS sync_queue_pending_order ON sync_queue (sync_status, id, next_attempt_at, "
        "owner_account_id, owner_user_name, owner_location_id, sync_type)"));
    database.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS sync_queue_type_entity ON sync_queue (sync_type, entity_id)"));
    // Counts by kind and state and the last upload of a kind (the statistics
    // dialog), read from the index: the state and upload time come after the
    // payload in the row, and every sent row stays in the table.
    database.execute(QStringLiteral(
        "CREATE INDEX IF NOT EXISTS sync_queue_type_state ON sync_queue (sync_type, sync_status, synced_at)"));
    // Rows by the customer their payload names, for the member-point nets.
    // Not limited to invoices: a partial index on the kind would make SQLite
    // prepare again, on every save, each statement that binds the kind.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS sync_queue_invoice_customer ON sync_queue "
                                    "(customer_id, sync_status) WHERE customer_id IS NOT NULL"));
    // Waiting rows by the code and the work session their payload names, for
    // the drain's questions before an invoice of an order and a shift closing.
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS sync_queue_waiting_code ON sync_queue (order_code) "
                                    "WHERE sync_status = 'PENDING'"));
    database.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS sync_queue_waiting_session ON sync_queue "
                                    "(session_id) WHERE sync_status = 'PENDING'"));
}

DateTime SyncQueue::now() const {
    return _clock ? _clock() : DateTime::now();
}

bool SyncQueue::isOwnedBy(const db::SyncQueueData& row, const SyncOwner& owner) {
    if (!row.ownerAccountId) {
        if (owner.accountId.isEmpty()) return false;
        const std::optional<Json> payload = json::parse(row.payload);
        if (!payload || !payload->is_object()) return false;
        const Json& account = json::member(*payload, "accountId");
        return !account.is_null() && asId(account) == owner.accountId;
    }
    if (*row.ownerAccountId != owner.accountId) return false;
    if (row.ownerUserName && *row.ownerUserName == owner.userName) return true;
    return (row.syncType == SyncType::kOrder || row.syncType == SyncType::kOrderCancel) && row.ownerLocationId &&
           *row.ownerLocationId == owner.locationId;
}

db::SqlExpr SyncQueue::ownedBy(const SyncOwner& owner) {
    return db::SqlExpr(ownedByRule(), ownerArgs(owner));
}

std::vector<db::SyncQueueData> SyncQueue::selectRows(const QString& where, const std::vector<SqlValue>& args,
                                                     const QString& tail) {
    const QString sql = QStringLiteral("SELECT ") + SyncQueue::kColumns + QStringLiteral(" FROM sync_queue WHERE ") +
                        where + (tail.isEmpty() ? QString() : u' ' + tail);
    const db::SqlTable table(_db, db::SyncQueueData::schema());
    std::vector<db::SyncQueueData> rows;
    for (const db::ResultRow& result : _db.rawSelect(sql, args))
        rows.push_back(table.mapRow<db::SyncQueueData>(result));
    return rows;
}

std::int64_t SyncQueue::enqueueSync(const QString& syncType, const QString& entityId, const QString& payload,
                                    const SyncOwner& owner, const QueuePayloadKeys& keys) {
    if (!owner.isComplete()) throw SyncOwnerMissing();
    return _db.transaction([&] {
        _db.rawUpdate(QStringLiteral("DELETE FROM sync_queue WHERE sync_type = ? AND entity_id = ? "
                                     "AND sync_status IN ('PENDING', 'FAILED')"),
                      {syncType, entityId}, {QStringLiteral("sync_queue")}, db::UpdateKind::Delete);
        db::SyncQueueCompanion row = db::SyncQueueCompanion::insert(syncType, entityId, payload, now());
        row.ownerAccountId = std::optional<QString>(owner.accountId);
        row.ownerUserName = std::optional<QString>(owner.userName);
        row.ownerLocationId = std::optional<QString>(owner.locationId);
        row.orderCode = keys.orderCode;
        row.sessionId = keys.sessionId;
        row.customerId = keys.customerId;
        return _db.insert(db::SqlTable(_db, db::SyncQueueData::schema()), row);
    });
}

namespace {

/// The select of a page's ids: the owner's due rows with ids in (afterId,
/// upToId], at most `limit`, from the index alone, in id order. The index
/// named: without statistics the planner may take the one by schedule and
/// sort. Which server a row belongs to is the range's business.
db::SqlExpr pageIdsSelect(const DateTime& now, const SyncOwner& owner, std::optional<std::int64_t> afterId,
                          std::optional<std::int64_t> upToId, int limit) {
    QString where = QStringLiteral("sync_status = 'PENDING' AND (next_attempt_at IS NULL OR next_attempt_at <= ?)");
    std::vector<SqlValue> args{seconds(now)};
    if (afterId) {
        where += QStringLiteral(" AND id > ?");
        args.emplace_back(*afterId);
    }
    if (upToId) {
        where += QStringLiteral(" AND id <= ?");
        args.emplace_back(*upToId);
    }
    where += QStringLiteral(" AND ") + kOwnerColumnsMatch;
    return db::SqlExpr(QStringLiteral("SELECT id FROM sync_queue INDEXED BY sync_queue_pending_order WHERE ") + where +
                           QStringLiteral(" ORDER BY id ASC LIMIT %1").arg(limit),
                       join(args, ownerArgs(owner)));
}

}  // namespace

db::SqlExpr SyncQueue::pendingPage(const DateTime& now, const SyncOwner& owner, std::optional<std::int64_t> afterId,
                                   std::optional<std::int64_t> upToId, int limit) {
    // The page's ids come from the index alone; only those rows are read whole.
    const db::SqlExpr ids = pageIdsSelect(now, owner, afterId, upToId, limit);
    return db::SqlExpr(QStringLiteral("id IN (") + ids.sql() + u')', ids.args());
}

std::vector<db::SyncQueueData> SyncQueue::pendingSync(const DateTime& now, const SyncOwner& owner,
                                                      std::optional<std::int64_t> afterId) {
    // Range by range, so rows held for another server between two ranges of
    // the current one are never stepped over: each range gives its first 20
    // ids from the index, and the page is the first 20 of those, in one query.
    const std::vector<db::upload_holds::QueueIdRange> ranges =
        db::upload_holds::currentQueueRanges(_db, afterId.value_or(0));
    if (ranges.size() == 1) {
        const db::SqlExpr page = pendingPage(now, owner, ranges.front().after, ranges.front().upTo);
        return selectRows(page.sql(), page.args(), QStringLiteral("ORDER BY id ASC"));
    }
    QStringList arms;
    std::vector<SqlValue> args;
    for (const db::upload_holds::QueueIdRange& range : ranges) {
        const db::SqlExpr ids = pageIdsSelect(now, owner, range.after, range.upTo, kPageSize);
        arms << QStringLiteral("SELECT id FROM (") + ids.sql() + u')';
        args.insert(args.end(), ids.args().begin(), ids.args().end());
    }
    return selectRows(QStringLiteral("id IN (SELECT id FROM (") + arms.join(QStringLiteral(" UNION ALL ")) +
                          QStringLiteral(") ORDER BY id ASC LIMIT %1)").arg(kPageSize),
                      args, QStringLiteral("ORDER BY id ASC"));
}

std::vector<db::SyncQueueData> SyncQueue::scheduledPending(const DateTime& now, const SyncOwner& owner) {
    return selectRows(QStringLiteral("sync_status = 'PENDING' AND next_attempt_at > ? AND ") + ownedByRule(),
                      join({seconds(now)}, ownerArgs(owner)), QStringLiteral("ORDER BY id ASC"));
}

bool SyncQueue::hasScheduledRows(const SyncOwner& owner) {
    return !_db.rawSelect(QStringLiteral("SELECT 1 FROM sync_queue WHERE sync_status IN ('PENDING', 'FAILED') "
                                         "AND next_attempt_at IS NOT NULL AND ") +
                              ownedByRule() + QStringLiteral(" LIMIT 1"),
                          ownerArgs(owner))
                .empty();
}

std::int64_t SyncQueue::expediteScheduledRows(const DateTime& now, const SyncOwner& owner) {
    return _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET next_attempt_at = ? WHERE sync_status IN "
                                        "('PENDING', 'FAILED') AND next_attempt_at > ? AND ") +
                             ownedByRule(),
                         join({seconds(now), seconds(now)}, ownerArgs(owner)), {QStringLiteral("sync_queue")});
}

std::int64_t SyncQueue::markSynced(std::int64_t rowId) {
    return _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'SUCCESS', synced_at = ? WHERE id = ?"),
                         {seconds(now()), rowId}, {QStringLiteral("sync_queue")});
}

bool SyncQueue::markSyncFailed(std::int64_t rowId, const std::optional<QString>& error, const DateTime& now,
                               bool retryable, bool transient, double spread) {
    return _db.transaction([&] {
        const auto rows =
            _db.rawSelect(QStringLiteral("SELECT attempts, last_error FROM sync_queue WHERE id = ?"), {rowId});
        if (rows.empty()) return false;
        const std::int64_t count = rows.front().integer(u"attempts").value_or(0) + 1;
        const std::optional<QString> previousError = rows.front().text(u"last_error");
        const bool parked = !retryable || count >= SyncBackoff::kRetryLimit;
        std::optional<DateTime> next;
        if (retryable && (!parked || transient)) {
            const auto wait = SyncBackoff::delay(count, spread);
            next = now.addMicroseconds(wait.count());
        }
        _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = ?, attempts = ?, last_error = ?, "
                                     "next_attempt_at = ? WHERE id = ?"),
                      {parked ? SyncStatus::kFailed : SyncStatus::kPending, count, optionalTextValue(error),
                       next ? seconds(*next) : SqlValue(), rowId},
                      {QStringLiteral("sync_queue")});
        if (!parked) return false;
        if (!retryable) return true;
        if (count == SyncBackoff::kRetryLimit) return true;  // the quick retries are used up now
        if (next) return false;                              // slow retry goes on
        // Left a run of transient failures for one that will not retry by itself.
        return SyncBackoff::isTransient(previousError);
    });
}

std::int64_t SyncQueue::noteSyncError(std::int64_t rowId, const std::optional<QString>& text) {
    return _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET last_error = ? WHERE id = ?"),
                         {optionalTextValue(text), rowId}, {QStringLiteral("sync_queue")});
}

std::int64_t SyncQueue::requeueFailed() {
    return _db.transaction([&] {
        const std::int64_t found =
            _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'PENDING', attempts = MIN(attempts, 4) "
                                         "WHERE sync_status = 'FAILED'"),
                          {}, {QStringLiteral("sync_queue")});
        _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET next_attempt_at = NULL "
                                     "WHERE sync_status = 'PENDING' AND next_attempt_at IS NOT NULL"),
                      {}, {QStringLiteral("sync_queue")});
        return found;
    });
}

std::int64_t SyncQueue::requeueDueFailed(const DateTime& now, const SyncOwner& owner) {
    return _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'PENDING', next_attempt_at = NULL "
                                        "WHERE sync_status = 'FAILED' AND next_attempt_at <= ? AND ") +
                             ownedByRule(),
                         join({seconds(now)}, ownerArgs(owner)), {QStringLiteral("sync_queue")});
}

std::int64_t SyncQueue::resumeTransientParked(const DateTime& now) {
    return _db.transaction([&] {
        std::int64_t updated = 0;
        const auto rows = _db.rawSelect(
            QStringLiteral("SELECT id, last_error, next_attempt_at FROM sync_queue WHERE sync_status = 'FAILED'"));
        for (const db::ResultRow& row : rows) {
            if (!row.integer(u"next_attempt_at") && !SyncBackoff::isTransient(row.text(u"last_error"))) continue;
            updated += _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET next_attempt_at = ? WHERE id = ?"),
                                     {seconds(now), *row.integer(u"id")}, {QStringLiteral("sync_queue")});
        }
        return updated;
    });
}

std::int64_t SyncQueue::requeueAuthParked() {
    return _db.rawUpdate(
        QStringLiteral("UPDATE sync_queue SET sync_status = 'PENDING', attempts = 0, "
                       "next_attempt_at = NULL WHERE sync_status = 'FAILED' AND "
                       "(last_error LIKE 'Unauthorized.%' OR last_error LIKE '%status code of 401 %')"),
        {}, {QStringLiteral("sync_queue")});
}

std::int64_t SyncQueue::requeuePermissionParked() {
    return _db.rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'PENDING', attempts = 4, "
                                        "next_attempt_at = NULL WHERE sync_status = 'FAILED' AND "
                                        "(last_error LIKE '%status code of 403 %' "
                                        "OR last_error = 'pos_error_order_cancel_denied' "
                                        "OR last_error = 'pos_error_permission_denied')"),
                         {}, {QStringLiteral("sync_queue")});
}

std::int64_t SyncQueue::dropSupersededRows() {
    // "sync_status <> ?" written as two ranges so the status index serves it.
    return _db.rawUpdate(QStringLiteral("DELETE FROM sync_queue WHERE (sync_status < ?1 OR sync_status > ?1) "
                                        "AND EXISTS (SELECT 1 FROM sync_queue AS newer "
                                        "WHERE newer.sync_type = sync_queue.sync_type "
                                        "AND newer.entity_id = sync_queue.entity_id AND newer.id > sync_queue.id)"),
                         {SyncStatus::kSuccess}, {QStringLiteral("sync_queue")}, db::UpdateKind::Delete);
}

std::int64_t SyncQueue::dropUnsentRows(const QString& syncType, const QString& entityId) {
    return _db.rawUpdate(QStringLiteral("DELETE FROM sync_queue WHERE sync_type = ? AND entity_id = ? "
                                        "AND sync_status IN ('PENDING', 'FAILED')"),
                         {syncType, entityId}, {QStringLiteral("sync_queue")}, db::UpdateKind::Delete);
}

std::int64_t SyncQueue::dropUnsentInvoiceRows(const QString& entityId) {
    return dropUnsentRows(SyncType::kInvoice, entityId);
}

std::int64_t SyncQueue::dropUnsentOrderRows(const QString& entityId) {
    return dropUnsentRows(SyncType::kOrder, entityId);
}

}  // namespace vyk
