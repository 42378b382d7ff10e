#pragma once

#include <QString>

#include "core/access_rules.h"
#include "domain/counter/counter_permission_set.h"

namespace vyk {

/// Who may look up invoices while a counter permission set governs: every
/// invoice with "counter.view_others", else one's own when the store allows
/// it, else none.
LookupAccess counterInvoiceLookupAccess(const CounterPermissionSet& set, bool saleViewInvoice);

}  // namespace vyk
