/*
 * Supplies one shared idle value and turns download counts into a fraction.
 */
#include "domain/gateway/sync_progress.h"

#include <algorithm>

namespace vyk {

const SyncProgress& SyncProgress::idle() {
    static const SyncProgress progress;
    return progress;
}

std::optional<double> SyncProgress::fraction() const {
    if (total < 1) return std::nullopt;
    // 600 received of 500 gives 1.0.
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace vyk
