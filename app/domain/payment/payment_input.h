#pragma once

#include <optional>

#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// What the cashier entered in the payment dialog. For a return every amount
/// is entered as a negative number.
struct PaymentInput {
    Decimal cash{};     ///< cash tendered
    Decimal bank{};     ///< bank transfer
    Decimal prepaid{};  ///< taken from a prepaid card
    Decimal points{};   ///< money value paid with loyalty points
    std::optional<QString> cardId{};
    std::optional<QString> cardCode{};
    std::optional<QString> cardHolderName{};

    /// cash + bank + prepaid + points.
    Decimal total() const { return cash + bank + prepaid + points; }
    /// bank + prepaid + points: everything but cash.
    Decimal nonCash() const { return bank + prepaid + points; }
};

}  // namespace vyk
