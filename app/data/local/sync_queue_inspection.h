#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QString>

#include "data/local/sync_queue.h"
#include "domain/date_time.h"

namespace vyk {

namespace db {
class SqlDatabase;
}

/// Read-only questions asked of the upload queue: is a document still
/// waiting, the rows for the pending-uploads list, counts per kind and state,
/// the newest error. Nothing here changes a row.
class SyncQueueInspection {
public:
    /// Most rows the pending-uploads list shows.
    static constexpr int kUnsyncedLimit = 200;

    explicit SyncQueueInspection(db::SqlDatabase& database);

    /// The newest "Invoice" row of the entity, whatever its state.
    std::optional<db::SyncQueueData> latestSyncRow(const QString& entityId);
    /// A "PENDING" "Invoice" row of the entity exists ("FAILED" does not count).
    bool hasPendingInvoiceRow(const QString& entityId);
    /// A "PENDING" "Order" row of the entity exists.
    bool hasPendingOrderRow(const QString& entityId);
    /// Another owned "PENDING" "Order" or "Invoice" row carries exactly this
    /// "orderCode" in its payload.
    bool hasPendingOrderWithCode(const QString& code, std::int64_t exceptRowId, const SyncOwner& owner);
    /// The payload's "sessionId" when it is non-empty text; a payload that is
    /// not a JSON object gives nothing with a warning.
    static std::optional<QString> sessionIdOfPayload(const QString& payload);
    /// An owned "PENDING" "Invoice" or "Order" row belongs to this work session.
    bool hasPendingDocsOfSession(const QString& sessionId, const SyncOwner& owner);
    /// The 200 oldest "PENDING" or "FAILED" rows of every owner.
    std::vector<db::SyncQueueData> unsyncedRows();
    /// The trimmed last error of the newest waiting row that has one; nothing
    /// when that text is blank.
    std::optional<QString> latestSyncError();
    /// When a row of this kind was last accepted.
    std::optional<DateTime> lastPushedAt(const QString& syncType);
    /// Rows of this kind and state.
    std::int64_t countSyncRows(const QString& syncType, const QString& syncStatus);

private:
    db::SqlDatabase& _db;
};

}  // namespace vyk
