#pragma once

#include <functional>

#include <QString>

#include "domain/payment/payment_input.h"
#include "domain/payment/payment_refusal.h"
#include "domain/payment/payment_result.h"

namespace vyk {

struct SaleDocument;

/// Gives the user-facing text of a refusal; the application passes its
/// current language's texts.
using PaymentTexts = std::function<QString(PaymentRefusal)>;

/// How a payment may be assembled.
struct PaymentOptions {
    /// Whether this customer may take debt now (from the store's sellDebit,
    /// the customer and the walk-in customer).
    bool canSellDebit = true;
    /// The store parameter itself; only picks which refusal text is shown.
    bool sellDebit = true;
    /// Refusal texts; the Vietnamese ones when not given.
    PaymentTexts texts = {};
    /// A bank transfer received before the bill was settled, counted in the
    /// input's bank part. It may exceed the amount due (dishes removed since):
    /// the excess is change handed back, and nothing else non-cash is taken.
    Decimal receivedTransfer{};
};

/// Turns what the cashier entered into the payment fields of a document: paid
/// amount, change, debt, payment status and dominant payment kind. Returns are
/// assembled with the signs reversed. A refusal leaves the document unchanged.
class PaymentAssembler {
public:
    static PaymentResult apply(SaleDocument& document, const PaymentInput& input, const PaymentOptions& options = {});

    static PaymentResult _applyRefund(SaleDocument& document, const PaymentInput& input, const PaymentOptions& options);
    /// Largest of cash applied, bank, prepaid and debt ("1", "2", "3", "0";
    /// the listed order breaks ties); "1" when none is above zero.
    static QString _dominantType(const SaleDocument& document, const PaymentInput& input, const Decimal& loan);
    /// Largest of |cash|, |bank|, |prepaid|; "1" when none is above zero.
    static QString _dominantRefundType(const PaymentInput& input);
};

}  // namespace vyk
