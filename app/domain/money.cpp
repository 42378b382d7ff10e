#include "domain/money.h"

namespace vyk {

Decimal Money::_factor(int places) {
    Decimal factor(1);
    for (int i = 0; i < places; ++i) factor *= 10;
    return factor;
}

Decimal pct(const Decimal& x, const Decimal& percent) {
    // x × percent / 100 always terminates, so multiplying by 0.01 gives the
    // same exact value as the division without its gcd work.
    static const Decimal hundredth = Decimal::parse(std::string_view("0.01"));
    return x * percent * hundredth;
}

}  // namespace vyk
