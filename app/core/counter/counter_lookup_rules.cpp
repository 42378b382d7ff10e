/*
 * Decides how far an invoice lookup may reach, with the operator's counter permission outranking
 * the store's switch.
 */
#include "core/counter/counter_lookup_rules.h"

namespace vyk {

LookupAccess counterInvoiceLookupAccess(const CounterPermissionSet& set, bool saleViewInvoice) {
    if (set.can(QStringLiteral("counter.view_others"))) return LookupAccess::all;
    return saleViewInvoice ? LookupAccess::ownOnly : LookupAccess::denied;
}

}  // namespace vyk
