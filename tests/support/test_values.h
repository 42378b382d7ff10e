#pragma once

// Literals the tests write values with.
#include <string_view>

#include "domain/decimal.h"

namespace vyk::test {

/// A decimal from the test's own text; a typo fails the test loudly.
inline Decimal dec(const char* text) {
    return Decimal::parse(std::string_view(text));
}

/// `thousands` thousand đồng, as the payment tests write amounts.
inline Decimal k(int thousands) {
    return Decimal(thousands * 1000);
}

}  // namespace vyk::test
