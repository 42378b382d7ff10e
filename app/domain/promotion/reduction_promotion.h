#pragma once

#include "domain/decimal.h"

namespace vyk {

/// The reduction a promotion lookup found. Both zero: the zero promotion.
struct ReductionPromotion {
    Decimal amount{};
    Decimal percent{};

    static ReductionPromotion zero() { return {}; }
    bool isZero() const { return amount.isZero() && percent.isZero(); }
};

}  // namespace vyk
