#include "application/providers/pending_sync_provider.h"

#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/app_log.h"
#include "data/local/pos_database.h"
#include "data/local/sql_table.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/local/upload_holds.h"

namespace vyk {
namespace {

// The list reads the document code and amount straight from the stored JSON:
// decoding 200 whole documents (30 lines each) costs far more than a frame.
// The ids come from the state index one state at a time: a filter on the
// state in id order would read every row's state, which sits behind the
// payload, across the whole table of sent rows.
const QString kPendingListSql = QStringLiteral(
    "SELECT %1, "
    "CASE WHEN json_valid(payload) AND json_type(payload) = 'object' THEN "
    "COALESCE(CASE WHEN json_type(payload, '$.orderCode') = 'text' THEN json_extract(payload, '$.orderCode') END, "
    "CASE WHEN json_type(payload, '$.invoiceCode') = 'text' THEN json_extract(payload, '$.invoiceCode') END) "
    "END AS pending_code, "
    "CASE WHEN json_valid(payload) AND json_type(payload) = 'object' THEN json_type(payload, '$.amount') END "
    "AS pending_amount_type, "
    "CASE WHEN json_valid(payload) AND json_type(payload) = 'object' THEN json_extract(payload, '$.amount') END "
    "AS pending_amount, "
    "%3 AS pending_held_server "
    "FROM sync_queue WHERE id IN (SELECT id FROM (SELECT id FROM sync_queue WHERE sync_status = 'PENDING' "
    "UNION ALL SELECT id FROM sync_queue WHERE sync_status = 'FAILED') ORDER BY id ASC LIMIT %2) ORDER BY id ASC");

/// The queue's columns with the payload left out (the list never needs it).
QString pendingListColumns() {
    QString columns = SyncQueue::kColumns;
    columns.replace(QStringLiteral("payload,"), QStringLiteral("'' AS payload,"));
    return columns;
}

/// The amount as the codec reads it: a number, or text that reads as one; 0
/// otherwise (and for an unreadable payload, which is logged).
Decimal pendingAmountOf(const db::ResultRow& row) {
    const QString type = row.text(u"pending_amount_type").value_or(QString());
    const db::SqlValue& value = row.value(u"pending_amount");
    if (type == QLatin1String("integer")) {
        if (const auto* number = std::get_if<std::int64_t>(&value)) return Decimal(static_cast<long long>(*number));
    }
    if (type == QLatin1String("real")) {
        if (const auto* number = std::get_if<double>(&value)) return Decimal::fromDouble(*number).value_or(Decimal());
    }
    if (type == QLatin1String("text"))
        return Decimal::tryParse(row.text(u"pending_amount").value_or(QString()).trimmed()).value_or(Decimal());
    if (type.isEmpty())
        AppLog::warn(QStringLiteral("core"), QStringLiteral("pending sync doc payload unreadable"));
    return Decimal();
}

std::int64_t countWaitingRows(db::PosDatabase& database) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT COUNT(id) AS n FROM sync_queue WHERE sync_status IN ('PENDING', 'FAILED')"));
    return rows.empty() ? 0 : rows.front().integer(u"n").value_or(0);
}

}  // namespace

PendingSyncList readPendingSyncList(db::PosDatabase& database, const std::optional<Session>& session) {
    SyncQueue::ensureIndexes(database);
    PendingSyncList list;
    list.waitingTotal = countWaitingRows(database);
    const auto rows =
        database.rawSelect(kPendingListSql.arg(pendingListColumns())
                                                 .arg(SyncQueueInspection::kUnsyncedLimit)
                                                 .arg(db::upload_holds::kQueueRowHeldFor));
    const db::SqlTable table(database, db::SyncQueueData::schema());
    list.docs.reserve(rows.size());
    for (const db::ResultRow& result : rows) {
        const auto row = table.mapRow<db::SyncQueueData>(result);
        PendingSyncDoc doc;
        doc.syncType = row.syncType;
        doc.entityId = row.entityId;
        doc.status = row.syncStatus;
        doc.attempts = row.attempts;
        doc.lastError = row.lastError;
        doc.nextAttemptAt = row.nextAttemptAt;
        doc.code = result.text(u"pending_code");
        doc.amount = pendingAmountOf(result);
        if (row.ownerAccountId) {
            const bool owned = session && SyncQueue::isOwnedBy(row, SyncOwner{session->accountId, session->username,
                                                                              session->locationId});
            if (!owned) doc.heldFor = row.ownerUserName.value_or(QString());
        }
        doc.heldServer = result.text(u"pending_held_server");
        list.docs.push_back(std::move(doc));
    }
    // A list read between the count and the rows may hold more than counted.
    list.waitingTotal = std::max<std::int64_t>(list.waitingTotal, std::int64_t(list.docs.size()));
    return list;
}

const AsyncCell<PendingSyncList> pendingSyncProvider(
    "pendingSyncProvider",
    [](Ref ref) -> QCoro::Task<PendingSyncList> {
        auto database = ref.watch(databaseProvider);
        const auto session = ref.watch(sessionProvider).state();
        co_return readPendingSyncList(*database, session);
    },
    CellLifetime::autoDispose);

}  // namespace vyk
