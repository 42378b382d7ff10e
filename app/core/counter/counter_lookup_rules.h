#pragma once

#include <QString>
#include <optional>

#include "core/access_rules.h"
#include "domain/counter/counter_operator.h"
#include "domain/counter/counter_permission_set.h"

namespace vyk {

struct SaleDocument;

/// Who may look up invoices while a counter permission set governs: every
/// invoice with "counter.view_others", else one's own when the store allows
/// it, else none.
LookupAccess counterInvoiceLookupAccess(const CounterPermissionSet& set, bool saleViewInvoice);

/// The seller (user id, name) stamped on a paid table order: the operator at
/// the counter, unless nobody is there or the seller was picked by hand.
struct CounterSeller {
    std::optional<QString> userId;
    std::optional<QString> name;
    bool operator==(const CounterSeller&) const = default;
};
CounterSeller counterTableSeller(const SaleDocument& document, const std::optional<CounterOperator>& counterOperator,
                                 bool sellerPickedByHand);

}  // namespace vyk
