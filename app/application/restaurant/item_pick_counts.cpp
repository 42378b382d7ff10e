/*
 * Keeps three parallel vectors with one entry per order line, so a row number finds a line's id,
 * its quantity and its count.
 */
#include "application/restaurant/item_pick_counts.h"

#include <algorithm>

#include "domain/sale/sale_document.h"

namespace vyk {

ItemPickCounts::ItemPickCounts(const SaleDocument& order) {
    for (const auto& line : order.details) {
        _lineIds.push_back(line.id);
        _quantities.push_back(line.quantity);
        _counts.push_back(0);
    }
}

void ItemPickCounts::minus(std::size_t row) {
    if (canMinus(row)) --_counts.at(row);
}

void ItemPickCounts::plus(std::size_t row) {
    // With a quantity of 1.5 the counts 0 and 1 still pass, so the count stops at 2.
    if (canPlus(row)) ++_counts.at(row);
}

bool ItemPickCounts::canConfirm() const {
    return std::any_of(_counts.begin(), _counts.end(), [](int count) { return count > 0; });
}

std::vector<LinePick> ItemPickCounts::picks() const {
    std::vector<LinePick> picks;
    for (std::size_t row = 0; row < _counts.size(); ++row) {
        if (_counts[row] > 0) picks.push_back({_lineIds[row], Decimal(_counts[row])});
    }
    return picks;
}

}  // namespace vyk
