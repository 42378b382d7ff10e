/*
 * Holds two checks for a sale that adds debt: whether the new total passes the store's limit, and
 * whether the debt has no real customer to carry it.
 */
#include "domain/payment/debt_checks.h"

#include "domain/sale/sale_document.h"

namespace vyk {

std::optional<Decimal> loanLimitExceededTotal(const Decimal& currentDebt, bool limitOn, const Decimal& limit,
                                              const Decimal& newDebt) {
    if (newDebt > Decimal(0) && limitOn) {
        Decimal total = currentDebt + newDebt;
        // Reaching the limit exactly is allowed: with 800 owed and a limit of 1000, new debt of
        // 200 passes and 201 returns 1001.
        if (total > limit) return total;
    }
    return std::nullopt;
}

bool isWalkInLoan(const SaleDocument& document, bool isWalkInCustomer, const QString& walkInCustomerId) {
    if (document.loanAmount <= Decimal(0)) return false;
    const QString customerId = document.customerId.trimmed();
    if (customerId.isEmpty() || document.isDefaultCustomer || isWalkInCustomer) return true;
    const QString walkIn = walkInCustomerId.trimmed();
    return !walkIn.isEmpty() && walkIn == customerId;
}

}  // namespace vyk
