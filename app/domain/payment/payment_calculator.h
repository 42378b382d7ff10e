#pragma once

namespace vyk {

struct SaleDocument;

/// Re-derives the payment fields of a saved invoice after it was edited, from
/// its stored payment status and kind: the dominant kind absorbs the change of
/// the amount, the other payment parts stay as they were.
class PaymentCalculator {
public:
    static void apply(SaleDocument& document);
};

}  // namespace vyk
