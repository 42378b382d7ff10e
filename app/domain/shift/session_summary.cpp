/*
 * Totals a shift in two passes, invoices first and then deposit orders. Both feed the same payment
 * sums, but deposit orders add nothing to sales, debt, discount or the invoice count.
 */
#include "domain/shift/session_summary.h"

#include "domain/sale/sale_document.h"

namespace vyk {

SessionSummary SessionSummary::compute(const std::vector<SaleDocument>& invoices, const Decimal& openingCash,
                                       const std::vector<SaleDocument>& depositOrders) {
    SessionSummary summary;
    for (const auto& invoice : invoices) {
        summary.salesAmount += invoice.amount;
        summary.cash += invoice.cashAmount;
        summary.bank += invoice.paymentByBank;
        summary.prepaid += invoice.paymentByPrepaid;
        summary.points += invoice.paymentByPoint;
        summary.debt += invoice.loanAmount;
        // With line reductions of 5, a totalAmount of 100 and a preTaxAmount of 90, this adds 5 +
        // (100 - 90) = 15.
        summary.discount += invoice.productReductionAmount + (invoice.totalAmount - invoice.preTaxAmount);
        // A return bill of -50 has already lowered salesAmount by 50; here it raises returns by
        // 50.
        if (invoice.isReturnBill()) summary.returns -= invoice.amount;
    }
    for (const auto& order : depositOrders) {
        summary.cash += order.cashAmount;
        summary.bank += order.paymentByBank;
        summary.prepaid += order.paymentByPrepaid;
        summary.points += order.paymentByPoint;
        summary.deposits += order.payAmount;
    }
    summary.invoiceCount = static_cast<std::int64_t>(invoices.size());
    summary.openingCash = openingCash;
    return summary;
}

}  // namespace vyk
