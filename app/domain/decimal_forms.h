#pragma once

#include "domain/decimal.h"

namespace vyk {

/// Which form holds a Decimal's unscaled value, and the same value moved into
/// GMP, so the word arithmetic can be checked against the GMP arithmetic.
struct DecimalForms {
    enum class Held { Small, Wide, Gmp };
    static Held heldAs(const Decimal& value);
    /// The same value held in a GMP integer; every operation that meets it
    /// takes the GMP path.
    static Decimal inGmp(const Decimal& value);
};

}  // namespace vyk
