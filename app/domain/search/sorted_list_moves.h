#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace vyk {

/// Where `value` goes in the sorted `list` once the element at `leaving`
/// (if any) has left it: after every element it does not come `before`.
template <typename List, typename T, typename Before>
std::size_t sortedPlaceAfterLeaving(const List& list, const T& value, std::optional<std::size_t> leaving, Before before) {
    auto at = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), value, before) - list.begin());
    if (leaving && *leaving < at) --at;
    return at;
}

/// Moves the element at `from` to `to`, shifting only the elements between
/// (a rewritten product mostly keeps its place, so little moves).
template <typename T>
void moveWithinList(std::vector<T>& list, std::size_t from, std::size_t to) {
    const auto begin = list.begin();
    if (from < to) {
        std::rotate(begin + static_cast<std::ptrdiff_t>(from), begin + static_cast<std::ptrdiff_t>(from + 1),
                    begin + static_cast<std::ptrdiff_t>(to + 1));
    } else if (to < from) {
        std::rotate(begin + static_cast<std::ptrdiff_t>(to), begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from + 1));
    }
}

}  // namespace vyk
