#pragma once

#include <QtGlobal>
#include <optional>

namespace vyk {

/// Pulling the collapsed table strip past one of its ends changes the area:
/// the overscroll of one gesture adds up, and once it reaches 40 logical
/// pixels the page before (pulled past the start) or after (past the end)
/// is taken. One gesture changes the area at most once.
class StripPullSwitch {
public:
    static constexpr qreal kThreshold = 40;

    /// A scroll gesture started or ended: the pull starts again.
    void gestureBoundary();
    /// An overscroll of `amount` (positive past the end, negative past the
    /// start): +1 or −1 the first time the gesture's pull reaches the
    /// threshold, else 0.
    int overscrolled(qreal amount);

    /// The page `step` leads to from `page`; none past either end.
    static std::optional<int> target(int page, int step, int pageCount);

private:
    qreal _overscroll = 0;
    bool _switched = false;
};

}  // namespace vyk
