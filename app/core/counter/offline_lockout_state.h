#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "domain/counter/counter_gateway.h"
#include "domain/date_time.h"
#include "domain/json_fwd.h"

namespace vyk {

/// A batch of offline events under an id the server uses to count it once.
struct OfflineCounterReport {
    QString reportId;
    QList<CounterOfflineEvent> events;
    bool operator==(const OfflineCounterReport&) const = default;
};

/// The offline PIN lockout of one store, kept across restarts.
struct OfflineLockoutState {
    /// Consecutive failed offline PINs.
    int failCount = 0;
    /// PIN entry is refused before this time.
    std::optional<DateTime> lockedUntil;
    /// Events not yet put into a report, oldest first.
    QList<CounterOfflineEvent> pending;
    /// The report being sent; kept until the server has taken it.
    std::optional<OfflineCounterReport> outbox;
    /// Lockouts in a row, each begun within a day after the one before ended:
    /// each doubles the lock.
    int lockStreak = 0;
    /// When the last lockout ended (or ends).
    std::optional<DateTime> lastLockEnd;

    bool operator==(const OfflineLockoutState&) const = default;

    /// "fail_count", "locked_until" (always written, null without a lock),
    /// "pending", "outbox" (only when there is one), "lock_streak", "last_lock_end".
    Json toJson() const;
    /// Tolerant: what cannot be read takes its empty value.
    static OfflineLockoutState fromJson(const Json& map);
};

/// "success", "fail" and "lock" events as the stored form writes them.
Json counterEventJson(const CounterOfflineEvent& event);

}  // namespace vyk
