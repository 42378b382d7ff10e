/*
 * Works out a receipt's debt lines backward or forward from the customer's current debt, so that
 * before plus issued gives after.
 */
#include "domain/payment/customer_debt_block.h"

namespace vyk {

std::optional<CustomerDebtBlock> CustomerDebtBlock::from(bool alreadyIncluded, const Decimal& debtIssued,
                                                         const Decimal& currentDebt) {
    CustomerDebtBlock block;
    block.debtIssued = debtIssued;
    // With a current debt of 500 and 200 issued, an included invoice gives 300 before and 500
    // after; otherwise it is 500 before and 700 after.
    if (alreadyIncluded) {
        block.debtBefore = currentDebt - debtIssued;
        block.debtAfter = currentDebt;
    } else {
        block.debtBefore = currentDebt;
        block.debtAfter = currentDebt + debtIssued;
    }
    if (debtIssued.isZero() && block.debtAfter.isZero()) return std::nullopt;
    return block;
}

}  // namespace vyk
