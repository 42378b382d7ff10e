#pragma once

#include <stdexcept>

#include "domain/decimal.h"

namespace vyk {

/// The server or the shared table-order host refused a sale on debt for the
/// walk-in customer.
class WalkInLoanRejected : public std::runtime_error {
public:
    explicit WalkInLoanRejected(Decimal loanAmount)
        : std::runtime_error("error_invoice_loan_requires_customer"), _loanAmount(std::move(loanAmount)) {}

    const Decimal& loanAmount() const { return _loanAmount; }

private:
    Decimal _loanAmount{};
};

}  // namespace vyk
