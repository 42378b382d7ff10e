#pragma once

#include <QString>
#include <optional>

namespace vyk {

/// How the lock screen was opened: in place of a sale screen, or over it to
/// switch the person at the counter.
enum class CounterLockMode { open, switchOperator };

/// Unlocking, then the two entries of a new PIN after a temporary one.
enum class CounterPinPhase { enter, newPin, confirmNew };

/// The prompt under the title in a new-PIN phase; none while unlocking.
std::optional<QString> setNewPinPrompt(CounterPinPhase phase);

/// The second entry confirms the first only when it is the same text.
inline bool newPinConfirmed(const QString& first, const QString& second) { return first == second; }

}  // namespace vyk
