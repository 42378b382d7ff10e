#pragma once

#include "domain/decimal.h"

namespace vyk {

/// Every rounding of money in the sale arithmetic goes through here, so the
/// places and directions are the same everywhere.
class Money {
public:
    /// Two places, away from zero on both sides: 1.231 → 1.24, -1.231 → -1.24.
    static Decimal roundUp(const Decimal& x) {
        // ceil for positives, floor for negatives: away from zero at 2 places.
        return x.isNegative() ? x.floor(2) : x.ceil(2);
    }
    /// Toward negative infinity at `places`: -1.231 at 2 → -1.24.
    static Decimal roundDown(const Decimal& x, int places) { return x.floor(places > 0 ? places : 0); }
    /// 10^places; 1 for zero or negative counts.
    static Decimal _factor(int places);
    /// Exact when the quotient terminates, otherwise cut toward zero at 20
    /// places. Throws DecimalDivisionByZero for a zero divisor.
    static Decimal div(const Decimal& a, const Decimal& b) { return a / b; }
};

/// x × percent / 100 (percent is a number of percent), through Money::div.
Decimal pct(const Decimal& x, const Decimal& percent);

}  // namespace vyk
