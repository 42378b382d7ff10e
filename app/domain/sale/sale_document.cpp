/*
 * Derives payment and point figures from the document's current fields, recognises returns by
 * their reference code, and takes lines out of the cart, keeping those the kitchen may hold.
 */
#include "domain/sale/sale_document.h"

#include "domain/sale/kitchen_printed.h"

namespace vyk {

Decimal SaleDocument::totalPayment() const {
    return paymentByBank + paymentByCash + paymentByPrepaid + paymentByVoucher + paymentByPoint;
}

Decimal SaleDocument::paidForReceipt() const {
    return totalPayment() - paymentByPoint;
}

std::int64_t SaleDocument::pointsBalanceAfterSale() const {
    // An unknown balance counts as 0. With 100 points before, 20 earned and 150 spent, the sum is
    // -30 and 0 is returned.
    const std::int64_t balance = memberCurrentPoints.value_or(0) + loyaltyPoints - paymentByPoint.toInt64();
    return balance < 0 ? 0 : balance;
}

bool SaleDocument::isReturnBill() const {
    return refTransactionCode.value_or(QString()).contains(QLatin1String("BL"));
}

bool SaleDocument::isReturnWithoutBill() const {
    return refTransactionCode.value_or(QString()) == QLatin1String("BL");
}

bool SaleDocument::removeLine(const SaleLine& line, bool onTicketPrinting) {
    for (auto it = details.begin(); it != details.end(); ++it) {
        // Matches by address, so a copy with the same id removes nothing.
        if (&*it != &line) continue;
        // Moved out first, because after the erase `line` no longer refers to the removed element.
        SaleLine removed = std::move(*it);
        details.erase(it);
        // A dish some kitchen printer holds, all of them or only some, is
        // kept to be cancelled there.
        if (mostHeldByAPrinter(removed) > Decimal(0) || onTicketPrinting) kitchenCancelled.push_back(std::move(removed));
        return true;
    }
    return false;
}

bool SaleDocument::removeLineById(const QString& lineId, bool onTicketPrinting) {
    // Must return right after the removal, since the erase invalidates this loop's iterators.
    for (const auto& line : details)
        if (line.id == lineId) return removeLine(line, onTicketPrinting);
    return false;
}

}  // namespace vyk
