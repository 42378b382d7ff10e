#pragma once

#include "domain/decimal.h"

namespace vyk {

/// How much a prepaid card pays.
class PrepaidCalculator {
public:
    /// due − points when above zero, else 0.
    static Decimal dueAfterPoints(const Decimal& due, const Decimal& points);
    /// The card balance or what is still due after points, whichever is smaller.
    static Decimal prepaidAmount(const Decimal& balance, const Decimal& due, const Decimal& points);
};

}  // namespace vyk
