#pragma once

#include <QString>
#include <optional>

#include "core/counter/offline_counter_match.h"
#include "domain/date_time.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace vyk {

struct CounterStaffBundle;

/// The offline match on a worker thread (the hash is slow by design), which
/// gets its own copies of the bundle, PIN, card and time; the UI thread stays
/// free meanwhile.
QCoro::Task<OfflineCounterMatch> matchOfflineInBackground(std::optional<CounterStaffBundle> bundle,
                                                          std::optional<QString> pin, std::optional<QString> card,
                                                          DateTime now);

}  // namespace vyk
