#pragma once

#include "domain/decimal.h"

namespace vyk {

/// A customer's balance as the server reports it. The server's debt limit is
/// not kept (the store parameters hold the one that applies).
struct CustomerBalance {
    Decimal balanceAmount{};  ///< money the customer has in credit
    Decimal loanAmount{};     ///< the customer's debt

    /// loanAmount − balanceAmount.
    Decimal netDebt() const { return loanAmount - balanceAmount; }
};

}  // namespace vyk
