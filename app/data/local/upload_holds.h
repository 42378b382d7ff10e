#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace vyk {

struct ApiConfig;

/// The server an upload goes to: the current API's origin when orders go
/// there, else the legacy service's ("scheme://host:port", lower case).
QString uploadServerOf(const ApiConfig& config);

namespace db {

class SqlDatabase;

/// Uploads held back for a server that is no longer the current one. A
/// server change is recorded as one row of upload_spans, not as a mark on
/// every waiting item: a queue row belongs to the server that was current
/// when it was queued (its id falls in that span), a customer to the one
/// current when it was marked for upload. The queue and the customer upload
/// skip an item whose server is not the current one, as they skip another
/// account's, until that server is set again.
namespace upload_holds {

/// SQL true for a sync_queue row that is not held (reads `sync_queue.id`).
extern const QString kQueueRowFree;
/// SQL true for a customers row that is not held (reads its `upload_span`).
extern const QString kCustomerFree;
/// SQL giving the server a held sync_queue row waits for, null for a row
/// that is not held (reads `sync_queue.id`).
extern const QString kQueueRowHeldFor;

/// Queue ids in (after, upTo], or above `after` when upTo is none.
struct QueueIdRange {
    std::int64_t after = 0;
    std::optional<std::int64_t> upTo;
};

/// The ranges of queue ids above `after` that belong to the current server,
/// in id order: what the drain may send, read range by range so that held
/// rows between them are never stepped over.
std::vector<QueueIdRange> currentQueueRanges(SqlDatabase& database, std::int64_t after);

/// The waiting queue rows and marked customers not held: what a change of
/// server would hold back.
std::int64_t countHoldable(SqlDatabase& database);

/// The server moved from `left` to `current`: what was queued or marked
/// until now and is not held for another server stays with `left`; what was
/// made for `current` goes again; what comes next is `current`'s. One row
/// written and one closed, whatever the number of waiting uploads. Nothing
/// when both are the same.
void onServerChange(SqlDatabase& database, const QString& left, const QString& current);

/// Upgrade of a file whose holds were kept one row per item (table
/// upload_holds, and its copy in sync_queue.held): the same holds as spans,
/// then the old table and the drain's index over the old mark are dropped.
/// Nothing when the file has no such table.
void spanItemHolds(SqlDatabase& database);

/// The triggers that stamp a customer with the current span when it is
/// marked for upload, however it is written.
void createCustomerMarkTriggers(SqlDatabase& database);

}  // namespace upload_holds
}  // namespace db
}  // namespace vyk
