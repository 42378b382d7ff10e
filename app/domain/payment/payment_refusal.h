#pragma once

#include <QString>

namespace vyk {

/// Why a payment was refused.
enum class PaymentRefusal {
    loanNotAllowedForCustomer,   ///< this customer may not take debt
    sellDebitNotAllowed,         ///< the store does not sell on debt
    debtNeedsCustomer,           ///< nothing paid and no customer to put the debt on
    nonCashExceedsDue,           ///< transfer, card and points above the amount due
    underpaidNeedsCustomer,      ///< underpaid and no customer for the rest
    returnMustRefund,            ///< a return with money entered toward the store
    nonCashExceedsRefund,        ///< transfer, card and points above the refund
    underRefundedNeedsCustomer,  ///< under-refunded and no customer for the rest
};

enum class TextLanguage { vietnamese, english, french };

/// The user-facing text of a refusal in one of the three languages.
QString paymentRefusalText(PaymentRefusal refusal, TextLanguage language);

}  // namespace vyk
