#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace vyk {

/// What one drain of the upload queue did.
struct SyncPushResult {
    std::int64_t pushed = 0;    ///< rows sent or settled
    std::int64_t failed = 0;    ///< rows that failed
    std::int64_t requeued = 0;  ///< rows that got a new id or code and wait for the next pass
    bool offline = false;
    bool idle = false;                   ///< nothing was due
    bool busy = false;                   ///< the engine is stopped or another drain of the database runs
    bool authRequired = false;           ///< the server refused the credentials and the pass stopped
    std::optional<QString> lastError{};  ///< the pass's last failure reason, unshortened

    static SyncPushResult busyResult() { return {.busy = true}; }
    static SyncPushResult idleResult() { return {.idle = true}; }
    static SyncPushResult offlineResult() { return {.offline = true}; }

    bool operator==(const SyncPushResult&) const = default;
};

/// What one customer upload did; the flags are informational.
struct CustomerPushResult {
    bool idle = false;     ///< nothing to upload, or nobody signed in
    bool offline = false;  ///< the server did not answer
    bool busy = false;     ///< another upload of the same database runs

    static CustomerPushResult idleResult() { return {.idle = true}; }
    static CustomerPushResult offlineResult() { return {.offline = true}; }
    static CustomerPushResult busyResult() { return {.busy = true}; }
    static CustomerPushResult doneResult() { return {}; }

    bool operator==(const CustomerPushResult&) const = default;
};

}  // namespace vyk
