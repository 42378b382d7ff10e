#pragma once

#include <vector>

#include "core/restaurant/restaurant_controller.h"

namespace vyk {

struct SaleDocument;

/// The counts of the item quantity picker: one whole count per order line,
/// from 0 up to the line's quantity (a fractional line may be given the next
/// whole count; the controller then takes the whole line).
class ItemPickCounts {
public:
    explicit ItemPickCounts(const SaleDocument& order);

    std::size_t size() const { return _counts.size(); }
    int count(std::size_t row) const { return _counts.at(row); }
    bool canMinus(std::size_t row) const { return _counts.at(row) >= 1; }
    bool canPlus(std::size_t row) const { return Decimal(_counts.at(row)) < _quantities.at(row); }
    void minus(std::size_t row);
    void plus(std::size_t row);
    /// At least one count above 0.
    bool canConfirm() const;
    /// Every line with a count above 0, in line order.
    std::vector<LinePick> picks() const;

private:
    std::vector<QString> _lineIds;
    std::vector<Decimal> _quantities;
    std::vector<int> _counts;
};

}  // namespace vyk
