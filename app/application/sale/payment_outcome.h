#pragma once

#include <cstdint>
#include <optional>

#include "domain/decimal.h"
#include "domain/payment/payment_input.h"

namespace vyk {

/// How the sale is paid; a preset one is preselected in the payment dialog.
enum class PaymentMethod { cash, loan, prepaid, bank };

/// The payment dialog's print choice.
enum class ReceiptChoice { print, noPrint };

/// What the payment dialog answered.
struct PaymentOutcome {
    PaymentInput input{};
    /// None: the dialog offered no choice (the settings decide).
    std::optional<ReceiptChoice> printChoice{};
    /// The member's point balance to show on the document.
    std::optional<std::int64_t> memberPoints{};
    /// The prepaid card's balance after this payment, for the receipt.
    std::optional<Decimal> prepaidBalance{};
};

}  // namespace vyk
