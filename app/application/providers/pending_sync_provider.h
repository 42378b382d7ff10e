#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "application/container/async_cell.h"
#include "domain/date_time.h"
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
};

/// The unsent queue rows (at most 200, oldest first); goes with its last
/// listener.
extern const AsyncCell<std::vector<PendingSyncDoc>> pendingSyncProvider;

}  // namespace vyk
