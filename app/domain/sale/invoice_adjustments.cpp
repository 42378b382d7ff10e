/*
 * Works out again, from a document's stored totals and typed values, the invoice adjustments to
 * show. Nothing is written back, and a percentage above zero wins over the typed amount.
 */
#include "domain/sale/invoice_adjustments.h"

#include "domain/money.h"
#include "domain/sale/sale_document.h"

namespace vyk {

Decimal InvoiceAdjustments::effectiveInvoiceReduction(const SaleDocument& document) {
    if (document.reductionPercent > Decimal(0))
        return Money::roundDown(pct(document.totalAmount, document.reductionPercent), 2);
    return document.reductionAmount;
}

Decimal InvoiceAdjustments::effectiveInvoiceSurcharge(const SaleDocument& document) {
    // The surcharge base is the total after the reduction: 200 less 10% is 180, so 5% gives 9.
    if (document.surchargePercent > Decimal(0))
        return Money::roundUp(
            pct(document.totalAmount - effectiveInvoiceReduction(document), document.surchargePercent));
    return document.surchargeAmount;
}

Decimal InvoiceAdjustments::printedUnitPrice(const SaleLine& line) {
    return line.productPrice > Decimal(0) ? line.productPrice : line.price;
}

bool InvoiceAdjustments::hasLineReduction(const SaleDocument& document) {
    for (const auto& line : document.details)
        if (!line.reductionAmount.isZero()) return true;
    return false;
}

}  // namespace vyk
