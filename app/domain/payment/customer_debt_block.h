#pragma once

#include <optional>

#include "domain/decimal.h"

namespace vyk {

/// The three debt lines printed on a receipt: the customer's debt before the
/// sale, the debt this sale adds, and the debt after it.
struct CustomerDebtBlock {
    Decimal debtBefore{};
    Decimal debtIssued{};
    Decimal debtAfter{};

    /// `alreadyIncluded`: the server's balance already holds this invoice's
    /// debt (the document was accepted). `debtIssued` is the document's loan
    /// amount, `currentDebt` the customer's net debt. Nothing to print (no
    /// debt issued and none after) gives nullopt.
    static std::optional<CustomerDebtBlock> from(bool alreadyIncluded, const Decimal& debtIssued,
                                                 const Decimal& currentDebt);
};

}  // namespace vyk
