#pragma once

#include <optional>

#include "domain/sale/sale_document.h"

namespace vyk {

// A write whose reply was lost (the serving terminal stopped or killed after
// its commit, a dropped connection, a late reply) is sent again as it was. Its
// repeat finds what the first one stored and answers as the first did.

/// Whether `invoice`, a stored paid order, is the payment that finalising
/// `paying` made: same order, its next version, made from the same order
/// code, in the same work session by the same seller, for the same lines,
/// totals and payments. A payment of the same table taken elsewhere differs.
bool isStoredPaymentOf(const SaleDocument& invoice, const SaleDocument& paying);

/// Whether `stored`, an open order, is what a save of `saving` stored: same
/// order on the same table, its next version, with the same lines.
bool isStoredSaveOf(const SaleDocument& stored, const SaleDocument& saving);

/// `sent` as its write stored it, for the reply a repeat gives: the next
/// version, and the code, terminal number and remote id the row holds
/// (`stored`, when it still has one; a later write keeps them).
SaleDocument asWrittenBefore(SaleDocument sent, const std::optional<SaleDocument>& stored);

}  // namespace vyk
