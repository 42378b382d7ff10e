#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/session.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;

/// Keeps the sign-in of a counter-mode store in secure storage so that a
/// restart needs no password: only with a bearer token, sign-in on the
/// current API and a store. Runs in the background; a failure is logged.
void saveCounterDeviceSession(ProviderContainer& container, const Session& session);

/// Puts back a kept device session at start-up, for the same server and
/// while the store still uses counter mode; else clears it. Sets nothing once
/// `stillWanted` says no (start-up has stopped waiting), and takes back what it
/// set when that happens during the last check.
QCoro::Task<std::optional<Session>> restoreCounterDeviceSession(ProviderContainer& container, std::weak_ptr<void> alive,
                                                                std::function<bool()> stillWanted);

}  // namespace vyk
