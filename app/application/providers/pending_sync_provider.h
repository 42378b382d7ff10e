#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "application/container/async_cell.h"
#include "domain/date_time.h"
#include "core/session.h"
#include "domain/decimal.h"

namespace vyk {

/// One unsent upload, for the pending-uploads list.
struct PendingSyncDoc {
    QString syncType;
    QString entityId;
    std::optional<QString> code;  ///< the document code from the payload
    Decimal amount;               ///< the document amount; 0 when unreadable
    QString status;               ///< "PENDING" or "FAILED"
    std::int64_t attempts = 0;
    std::optional<QString> lastError;
    std::optional<DateTime> nextAttemptAt;
    /// Whose upload waits: none when it is the signed-in user's (or has no
    /// owner); else the owner's user name ("" when unknown).
    std::optional<QString> heldFor;
    /// The server the upload waits for when it was made for one no longer
    /// current ("scheme://host:port"); none when it goes to the current one.
    std::optional<QString> heldServer;
};

/// The unsent uploads: the oldest rows (at most 200) and how many wait in all.
struct PendingSyncList {
    std::vector<PendingSyncDoc> docs;
    /// Every "PENDING" or "FAILED" row, listed or not.
    std::int64_t waitingTotal = 0;

    bool empty() const { return docs.empty(); }
    /// More rows wait than are listed.
    bool truncated() const { return waitingTotal > std::int64_t(docs.size()); }
};

/// The unsent rows and their count, read without decoding any document (code
/// and amount come from the payload through SQLite); goes with its last
/// listener.
extern const AsyncCell<PendingSyncList> pendingSyncProvider;

namespace db {
class PosDatabase;
}
/// What pendingSyncProvider reads, for a database and the signed-in session.
PendingSyncList readPendingSyncList(db::PosDatabase& database, const std::optional<Session>& session);

}  // namespace vyk
