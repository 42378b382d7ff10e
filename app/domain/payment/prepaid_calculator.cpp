#include "domain/payment/prepaid_calculator.h"

namespace vyk {

Decimal PrepaidCalculator::dueAfterPoints(const Decimal& due, const Decimal& points) {
    const Decimal rest = due - points;
    return rest > Decimal(0) ? rest : Decimal();
}

Decimal PrepaidCalculator::prepaidAmount(const Decimal& balance, const Decimal& due, const Decimal& points) {
    const Decimal rest = dueAfterPoints(due, points);
    return balance < rest ? balance : rest;
}

}  // namespace vyk
