#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "core/counter/offline_lockout_state.h"

namespace vyk {

/// The pure rules of the offline PIN lockout: each takes a state and gives
/// the next one.
class OfflineCounterLockout {
public:
    static constexpr int kMaxFailures = 5;
    static constexpr std::int64_t kFirstLockSeconds = 300;
    static constexpr std::int64_t kLongestLockSeconds = 24 * 3600;
    /// Events per report and reports per flush.
    static constexpr int kReportEvents = 50;

    static bool isLocked(const OfflineLockoutState& state, const DateTime& now);
    /// 5 minus the failures, between 0 and 5.
    static int remaining(const OfflineLockoutState& state);
    /// Records one offline attempt ("success", anything else a failure). Not
    /// recorded while locked. The fifth failure locks PIN entry for 300 s; each
    /// further lockout begun within 24 h after the last one ended doubles that,
    /// up to 24 h (a fixed 300 s would allow about 1 400 guesses a day).
    static OfflineLockoutState apply(const OfflineLockoutState& state, const QString& kind, const DateTime& now);
    /// Takes over the server's count and lock; no lock time drops the local one.
    static OfflineLockoutState mirror(const OfflineLockoutState& state, int failCount,
                                      const std::optional<DateTime>& lockedUntil);

    struct Next {
        OfflineCounterReport report;
        OfflineLockoutState state;
    };
    /// The report to send: the outbox again (same id), else up to 50 pending
    /// events under a new id, moved to the outbox. None when nothing waits.
    static std::optional<Next> nextReport(const OfflineLockoutState& state, const std::function<QString()>& newId);
    /// Drops the outbox when it has this id.
    static OfflineLockoutState acknowledge(const OfflineLockoutState& state, const QString& reportId);

    /// How long the n-th lockout in a row lasts.
    static std::int64_t lockSeconds(int streak);
};

}  // namespace vyk
