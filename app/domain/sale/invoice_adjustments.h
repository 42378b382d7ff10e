#pragma once

#include "domain/decimal.h"

namespace vyk {

struct SaleDocument;
struct SaleLine;

/// Read-only views of the invoice adjustments for receipts and screens. They
/// give what the order calculator used, as long as the document has been
/// recalculated.
class InvoiceAdjustments {
public:
    /// The invoice reduction taken: by percent rounded down at 2 places, else the typed amount.
    static Decimal effectiveInvoiceReduction(const SaleDocument& document);
    /// The invoice surcharge taken: by percent (on the total less the
    /// reduction) rounded away from zero, else the typed amount.
    static Decimal effectiveInvoiceSurcharge(const SaleDocument& document);
    /// The list price when above zero, else the price.
    static Decimal printedUnitPrice(const SaleLine& line);
    /// Some line has a reduction.
    static bool hasLineReduction(const SaleDocument& document);
};

}  // namespace vyk
