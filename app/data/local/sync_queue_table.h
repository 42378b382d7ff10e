/*
 * Gives sync_queue two C++ shapes: a complete row as read, and a set of changes in which each
 * column may be left out. Both refer to the same SyncQueueTable schema and expose their members as
 * a tuple of member pointers in the same column order. A column added to the table has to be added
 * to both structs and both tuples, or the two shapes drift apart.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"
#include "domain/date_time.h"

namespace vyk::db {

/// One row of sync_queue: an upload waiting for, or done with, its push.
struct SyncQueueData {
    std::int64_t id = 0;
    // Queries compare this as exact text; the SyncType constants hold the spellings.
    QString syncType;
    QString entityId;
    // JSON text. Where a look-up column and the payload disagree, the inspection queries follow
    // the payload.
    QString payload;
    // One of the SyncStatus texts; "PENDING" and "FAILED" together make up the unsent rows.
    QString syncStatus;
    std::int64_t attempts = 0;
    // Absent means no error is recorded; blank text is possible too, and latestSyncError reports
    // both as nothing.
    std::optional<QString> lastError;
    DateTime createdAt;
    // Set once the push has succeeded; lastPushedAt takes the maximum over "SUCCESS" rows.
    std::optional<DateTime> syncedAt;
    // Absent on rows stored without an owner; the account named in the payload then decides whose
    // row it is.
    std::optional<QString> ownerAccountId;
    std::optional<QString> ownerUserName;
    // Lets "Order" and "OrderCancel" rows be picked up by another user of the same account and
    // location.
    std::optional<QString> ownerLocationId;
    // For a "PENDING" row, absent means due at once; a time after now holds it back.
    std::optional<DateTime> nextAttemptAt;
    /// What the payload names, kept beside it for the queue's look-ups.
    std::optional<QString> orderCode;
    // Used to find candidates only; a row with no value here cannot match an equality filter.
    std::optional<QString> sessionId;
    std::optional<QString> customerId;

    static const TableSchema& schema() { return SyncQueueTable::tableSchema(); }
    // Follows the declaration order, which is also the order in SyncQueueCompanion::fields(); a
    // member missing here is invisible to code that walks the tuple.
    static constexpr auto fields() {
        return std::tuple{&SyncQueueData::id,
                          &SyncQueueData::syncType,
                          &SyncQueueData::entityId,
                          &SyncQueueData::payload,
                          &SyncQueueData::syncStatus,
                          &SyncQueueData::attempts,
                          &SyncQueueData::lastError,
                          &SyncQueueData::createdAt,
                          &SyncQueueData::syncedAt,
                          &SyncQueueData::ownerAccountId,
                          &SyncQueueData::ownerUserName,
                          &SyncQueueData::ownerLocationId,
                          &SyncQueueData::nextAttemptAt,
                          &SyncQueueData::orderCode,
                          &SyncQueueData::sessionId,
                          &SyncQueueData::customerId};
    }
    bool operator==(const SyncQueueData& other) const { return rowEquals(*this, other); }
};

/// What a write to sync_queue sets (no rowid member: the id is the row id).
struct SyncQueueCompanion {
    // Left out by insert(), so the database assigns the id.
    Value<std::int64_t> id = {};
    Value<QString> syncType = {};
    Value<QString> entityId = {};
    Value<QString> payload = {};
    // May be left out of an insert although it is not nullable, because the column has a default;
    // the same holds for `attempts`.
    Value<QString> syncStatus = {};
    Value<std::int64_t> attempts = {};
    // Two layers: the outer one says whether the column is written at all, the inner one whether
    // the written value is null. Clearing an error needs a given null, not an absent value.
    Value<std::optional<QString>> lastError = {};
    Value<DateTime> createdAt = {};
    Value<std::optional<DateTime>> syncedAt = {};
    Value<std::optional<QString>> ownerAccountId = {};
    Value<std::optional<QString>> ownerUserName = {};
    Value<std::optional<QString>> ownerLocationId = {};
    Value<std::optional<DateTime>> nextAttemptAt = {};
    Value<std::optional<QString>> orderCode = {};
    Value<std::optional<QString>> sessionId = {};
    Value<std::optional<QString>> customerId = {};

    /// The four columns without a default are required; the others absent
    /// unless given.
    static SyncQueueCompanion insert(QString syncType, QString entityId, QString payload, DateTime createdAt) {
        // Starts with nothing given, so columns not set below fall back to their defaults or NULL.
        SyncQueueCompanion change;
        change.syncType = std::move(syncType);
        change.entityId = std::move(entityId);
        change.payload = std::move(payload);
        change.createdAt = createdAt;
        return change;
    }

    static const TableSchema& schema() { return SyncQueueTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&SyncQueueCompanion::id,
                          &SyncQueueCompanion::syncType,
                          &SyncQueueCompanion::entityId,
                          &SyncQueueCompanion::payload,
                          &SyncQueueCompanion::syncStatus,
                          &SyncQueueCompanion::attempts,
                          &SyncQueueCompanion::lastError,
                          &SyncQueueCompanion::createdAt,
                          &SyncQueueCompanion::syncedAt,
                          &SyncQueueCompanion::ownerAccountId,
                          &SyncQueueCompanion::ownerUserName,
                          &SyncQueueCompanion::ownerLocationId,
                          &SyncQueueCompanion::nextAttemptAt,
                          &SyncQueueCompanion::orderCode,
                          &SyncQueueCompanion::sessionId,
                          &SyncQueueCompanion::customerId};
    }
    bool operator==(const SyncQueueCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
