/*
 * Sums the overscroll of one gesture into at most one step, which `target` turns into a page
 * within range.
 */
#include "application/restaurant/strip_pull_switch.h"

#include <cmath>

namespace vyk {

void StripPullSwitch::gestureBoundary() {
    _overscroll = 0;
    _switched = false;
}

// Opposite pulls cancel out: 30 then -10 leaves 20, and 20 more reaches 40 and gives 1.
int StripPullSwitch::overscrolled(qreal amount) {
    if (_switched) return 0;
    _overscroll += amount;
    if (std::abs(_overscroll) < kThreshold) return 0;
    _switched = true;
    return _overscroll > 0 ? 1 : -1;
}

std::optional<int> StripPullSwitch::target(int page, int step, int pageCount) {
    if (step == 0) return std::nullopt;
    const int next = page + step;
    if (next < 0 || next >= pageCount) return std::nullopt;
    return next;
}

}  // namespace vyk
