#include "domain/money.h"

namespace vyk {

Decimal Money::_factor(int places) {
    Decimal factor(1);
    for (int i = 0; i < places; ++i) factor *= 10;
    return factor;
}

Decimal Money::roundUp(const Decimal& x) {
    // ceil for positives, floor for negatives: away from zero at 2 places.
    return x.isNegative() ? x.floor(2) : x.ceil(2);
}

Decimal Money::roundDown(const Decimal& x, int places) {
    return x.floor(std::max(places, 0));
}

Decimal Money::div(const Decimal& a, const Decimal& b) {
    return a / b;
}

Decimal pct(const Decimal& x, const Decimal& percent) {
    // x × percent / 100 always terminates, so multiplying by 0.01 gives the
    // same exact value as the division without its gcd work.
    static const Decimal hundredth = Decimal::parse(std::string_view("0.01"));
    return x * percent * hundredth;
}

}  // namespace vyk
