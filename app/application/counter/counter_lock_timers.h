#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vyk {

/// Runs `fire` once after `delay` on the UI loop; dropping the returned
/// handle cancels it. The lock screen's retry and unlock timers go through
/// one of these so tests can fire them by hand.
using CounterLockScheduler =
    std::function<std::shared_ptr<void>(std::chrono::milliseconds delay, std::function<void()> fire)>;

/// The real one: a single-shot QTimer per call.
CounterLockScheduler qtCounterLockScheduler();

}  // namespace vyk
