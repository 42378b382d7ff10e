#pragma once

#include "domain/decimal.h"

namespace vyk {

/// An invoice or line adjustment typed in a discount, surcharge or keypad
/// dialog: the value, as an amount or as a percent.
struct AdjustmentValue {
    Decimal value{};
    bool isPercent = false;

    bool operator==(const AdjustmentValue&) const = default;
};

}  // namespace vyk
