#pragma once

#include <optional>

#include <QString>

#include "domain/decimal.h"

namespace vyk {

struct SaleDocument;

/// The customer's debt after this sale when it goes over the store's limit;
/// nullopt when the sale adds no debt, the limit is off, or the total stays
/// within it. `currentDebt` is the customer's debt from the server (0 when
/// unknown); `limitOn` and `limit` are the store parameters customerLoanLimit
/// and customerLoanLimitValue.
std::optional<Decimal> loanLimitExceededTotal(const Decimal& currentDebt, bool limitOn, const Decimal& limit,
                                              const Decimal& newDebt);

/// Whether the document puts debt on the walk-in customer (or on no customer);
/// such a sale must not be saved with debt.
bool isWalkInLoan(const SaleDocument& document, bool isWalkInCustomer, const QString& walkInCustomerId);

}  // namespace vyk
