/*
 * Computes lockout states without storing them: each function copies the given state, changes the
 * copy and returns it. Attempts collect in pending, nextReport moves a batch to the outbox, and
 * acknowledge empties the outbox, so only one report is under way at a time.
 */
#include "core/counter/offline_counter_lockout.h"

#include <algorithm>

namespace vyk {
namespace {

constexpr std::int64_t kStreakWindowMicros = 24LL * 3600 * 1000000;

}  // namespace

bool OfflineCounterLockout::isLocked(const OfflineLockoutState& state, const DateTime& now) {
    // The end itself is no longer locked: at now == lockedUntil an attempt counts again.
    return state.lockedUntil && now < *state.lockedUntil;
}

int OfflineCounterLockout::remaining(const OfflineLockoutState& state) {
    return std::clamp(kMaxFailures - state.failCount, 0, kMaxFailures);
}

std::int64_t OfflineCounterLockout::lockSeconds(int streak) {
    // Streak 1 gives 300 s, 2 gives 600 s, 9 gives 76,800 s; 10 would give 153,600 s and is cut to
    // 86,400 s. The clamp keeps the shift within range for any streak.
    const int doublings = std::clamp(streak - 1, 0, 16);
    return std::min(kFirstLockSeconds << doublings, kLongestLockSeconds);
}

OfflineLockoutState OfflineCounterLockout::apply(const OfflineLockoutState& state, const QString& kind,
                                                 const DateTime& now) {
    if (isLocked(state, now)) return state;
    OfflineLockoutState next = state;
    // A lock still set here has run out, so counting restarts at zero. lastLockEnd and lockStreak
    // stay, as the next lock's length depends on them.
    if (next.lockedUntil) {
        next.lockedUntil.reset();
        next.failCount = 0;
    }
    if (kind == QLatin1String("success")) {
        next.pending.append(CounterOfflineEvent{QStringLiteral("success"), now});
        next.failCount = 0;
        return next;
    }
    next.pending.append(CounterOfflineEvent{QStringLiteral("fail"), now});
    next.failCount += 1;
    if (next.failCount < kMaxFailures) return next;
    const bool soonAfterLast =
        next.lastLockEnd &&
        now.microsecondsSinceEpoch() - next.lastLockEnd->microsecondsSinceEpoch() < kStreakWindowMicros;
    next.lockStreak = soonAfterLast ? next.lockStreak + 1 : 1;
    next.lockedUntil = now.addSeconds(lockSeconds(next.lockStreak));
    next.lastLockEnd = next.lockedUntil;
    next.pending.append(CounterOfflineEvent{QStringLiteral("lock"), now});
    return next;
}

OfflineLockoutState OfflineCounterLockout::mirror(const OfflineLockoutState& state, int failCount,
                                                  const std::optional<DateTime>& lockedUntil) {
    // The local streak, its last end and the waiting events are kept; only count and lock are
    // replaced.
    OfflineLockoutState next = state;
    next.failCount = std::max(failCount, 0);
    next.lockedUntil = lockedUntil;
    return next;
}

std::optional<OfflineCounterLockout::Next> OfflineCounterLockout::nextReport(const OfflineLockoutState& state,
                                                                             const std::function<QString()>& newId) {
    // An unacknowledged report goes out again unchanged, before newer events.
    if (state.outbox) return Next{*state.outbox, state};
    if (state.pending.isEmpty()) return std::nullopt;
    const qsizetype count = std::min<qsizetype>(kReportEvents, state.pending.size());
    // With 70 events waiting, the report takes the oldest 50 and 20 stay pending.
    Next next{OfflineCounterReport{newId(), state.pending.first(count)}, state};
    next.state.pending = state.pending.sliced(count);
    next.state.outbox = next.report;
    return next;
}

OfflineLockoutState OfflineCounterLockout::acknowledge(const OfflineLockoutState& state, const QString& reportId) {
    if (!state.outbox || state.outbox->reportId != reportId) return state;
    OfflineLockoutState next = state;
    next.outbox.reset();
    return next;
}

}  // namespace vyk
