#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>

#include "data/local/queue_payload_keys.h"
#include "data/local/sql_expr.h"
#include "data/local/sync_queue_table.h"
#include "domain/date_time.h"

namespace vyk {

namespace db {
class SqlDatabase;
}

/// Kinds of upload-queue rows.
namespace SyncType {
inline const QString kOrder = QStringLiteral("Order");
inline const QString kInvoice = QStringLiteral("Invoice");
inline const QString kOrderCancel = QStringLiteral("OrderCancel");
inline const QString kInvoiceDelete = QStringLiteral("InvoiceDelete");
inline const QString kSessionOpen = QStringLiteral("SessionOpen");
inline const QString kSessionClose = QStringLiteral("SessionClose");
}  // namespace SyncType

/// States of upload-queue rows.
namespace SyncStatus {
inline const QString kPending = QStringLiteral("PENDING");
inline const QString kFailed = QStringLiteral("FAILED");
inline const QString kSuccess = QStringLiteral("SUCCESS");
}  // namespace SyncStatus

/// The identity in whose name rows are queued and pushed.
struct SyncOwner {
    QString accountId;
    QString userName;
    QString locationId;

    /// Account id and user name are both given.
    bool isComplete() const { return !accountId.isEmpty() && !userName.isEmpty(); }
};

/// Raised by enqueueSync for an owner without account id or user name: a row
/// that nobody owns could be pushed with another account's credentials.
class SyncOwnerMissing : public std::invalid_argument {
public:
    SyncOwnerMissing() : std::invalid_argument("upload queue: a row needs an owner with account id and user name") {}
};

/// The upload queue (table sync_queue): enqueue, pick-up by owner, failure
/// recording with back-off and parking, and the requeue rules. Synchronous;
/// every operation runs on the caller's thread.
///
/// Ownership: a row belongs to an owner when its owner account equals the
/// owner's account and either its user name equals the owner's, or it is an
/// "Order"/"OrderCancel" of the owner's location. A row stored without owner
/// (by older builds) belongs to the identity whose account its payload names.
class SyncQueue {
public:
    using Clock = std::function<DateTime()>;

    /// Pick-up page size.
    static constexpr int kPageSize = 20;
    /// Every column of a queue row, in the order the row readers expect.
    static const QString kColumns;

    /// `clock` stamps created_at and synced_at; the local time by default.
    explicit SyncQueue(db::SqlDatabase& database, Clock clock = {});

    /// The ownership rule on a loaded row.
    static bool isOwnedBy(const db::SyncQueueData& row, const SyncOwner& owner);
    /// The ownership rule as a filter on sync_queue's columns; a row held
    /// for a server that is not the current one is nobody's.
    static db::SqlExpr ownedBy(const SyncOwner& owner);

    /// In one transaction (a savepoint inside the caller's): deletes the
    /// unsent rows of this kind and entity, inserts the new row "PENDING" and
    /// gives its id. Throws SyncOwnerMissing for an incomplete owner.
    /// `keys` are what the payload names; without any, the database reads
    /// them from the payload.
    std::int64_t enqueueSync(const QString& syncType, const QString& entityId, const QString& payload,
                             const SyncOwner& owner, const QueuePayloadKeys& keys = {});

    /// Due "PENDING" rows of the owner (next attempt unset or not after
    /// `now`) that are not held for another server, oldest first, at most
    /// 20, with ids above `afterId` when given.
    std::vector<db::SyncQueueData> pendingSync(const DateTime& now, const SyncOwner& owner,
                                               std::optional<std::int64_t> afterId = std::nullopt);
    /// The filter on sync_queue that picks a page of the owner's due rows
    /// with ids in (afterId, upToId] (either end open when not given), at
    /// most `limit`; holds are left to the caller's choice of range.
    static db::SqlExpr pendingPage(const DateTime& now, const SyncOwner& owner,
                                   std::optional<std::int64_t> afterId = std::nullopt,
                                   std::optional<std::int64_t> upToId = std::nullopt, int limit = kPageSize);
    /// The owner's "PENDING" rows scheduled after `now`, by id.
    std::vector<db::SyncQueueData> scheduledPending(const DateTime& now, const SyncOwner& owner);
    /// Whether the owner has a "PENDING" or "FAILED" row with a schedule.
    bool hasScheduledRows(const SyncOwner& owner);
    /// Brings the owner's future schedules ("PENDING" and "FAILED") to `now`.
    std::int64_t expediteScheduledRows(const DateTime& now, const SyncOwner& owner);

    /// "SUCCESS", synced now.
    std::int64_t markSynced(std::int64_t rowId);
    /// Records a failed push; true when the row has just been rejected and
    /// the user should be told.
    bool markSyncFailed(std::int64_t rowId, const std::optional<QString>& error, const DateTime& now, bool retryable,
                        bool transient, double spread);
    /// Sets last_error only.
    std::int64_t noteSyncError(std::int64_t rowId, const std::optional<QString>& text);

    /// Every "FAILED" row back to "PENDING" with at most 4 attempts, and every
    /// pending schedule cleared; gives the number of "FAILED" rows found.
    std::int64_t requeueFailed();
    /// The owner's "FAILED" rows whose next attempt has come → "PENDING".
    std::int64_t requeueDueFailed(const DateTime& now, const SyncOwner& owner);
    /// Parked rows with a schedule or a transient last error become due now
    /// (they stay "FAILED").
    std::int64_t resumeTransientParked(const DateTime& now);
    /// Rows parked on an authorisation failure → "PENDING" with 0 attempts.
    std::int64_t requeueAuthParked();
    /// Rows parked on a permission refusal → "PENDING" with 4 attempts.
    std::int64_t requeuePermissionParked();
    /// Deletes every unsent row that has a newer row of the same kind and entity.
    std::int64_t dropSupersededRows();
    /// Deletes the entity's "Invoice" rows that are "PENDING" or "FAILED".
    std::int64_t dropUnsentInvoiceRows(const QString& entityId);
    /// Deletes the entity's "Order" rows that are "PENDING" or "FAILED".
    std::int64_t dropUnsentOrderRows(const QString& entityId);

    /// Creates the indexes the queue's queries need, once per database object.
    static void ensureIndexes(db::SqlDatabase& database);

private:
    static void createIndexes(db::SqlDatabase& database);
    std::vector<db::SyncQueueData> selectRows(const QString& where, const std::vector<db::SqlValue>& args,
                                              const QString& tail = QString());
    std::int64_t dropUnsentRows(const QString& syncType, const QString& entityId);
    DateTime now() const;

    db::SqlDatabase& _db;
    Clock _clock;
};

}  // namespace vyk
