#pragma once

#include <cstdint>
#include <vector>

#include "domain/decimal.h"

namespace vyk {

struct SaleDocument;

/// The end-of-shift figures: sales, how they were paid, debt, deposits,
/// discounts and the cash expected in the drawer.
struct SessionSummary {
    std::int64_t invoiceCount = 0;
    Decimal salesAmount{};  ///< sum of the invoices' amount
    Decimal cash{};         ///< cash applied by invoices and deposit orders (change never counts)
    Decimal bank{};
    Decimal prepaid{};
    Decimal points{};
    Decimal debt{};  ///< sum of the invoices' loanAmount
    Decimal openingCash{};
    Decimal deposits{};  ///< sum of the deposit orders' payAmount
    Decimal discount{};  ///< line reductions plus invoice reductions
    Decimal returns{};   ///< money given back on the shift's return bills (their amounts negated)

    /// `invoices`: the completed documents of the shift; `depositOrders`: its
    /// open orders on which a deposit was taken. Exact sums, nothing rounded;
    /// returns (negative documents) reduce the sums.
    static SessionSummary compute(const std::vector<SaleDocument>& invoices, const Decimal& openingCash,
                                  const std::vector<SaleDocument>& depositOrders = {});

    /// openingCash + cash.
    Decimal expectedCash() const { return openingCash + cash; }
    /// counted − expectedCash.
    Decimal difference(const Decimal& countedCash) const { return countedCash - expectedCash(); }
};

}  // namespace vyk
