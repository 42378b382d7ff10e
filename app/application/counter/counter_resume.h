#pragma once

#include <QString>
#include <chrono>
#include <optional>

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

class ProviderContainer;

/// Reopens a counter device session kept from an earlier run, waiting at most
/// `limit` for it: starts the upload queue and the pull for it and gives the
/// sale route to open. None when there is nothing to resume, it failed, or it
/// took too long; a restore that ends after the limit sets nothing.
QCoro::Task<std::optional<QString>> resumeCounterDevice(ProviderContainer& container, std::chrono::milliseconds limit);

}  // namespace vyk
