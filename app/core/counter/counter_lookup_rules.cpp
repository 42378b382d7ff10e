#include "core/counter/counter_lookup_rules.h"

#include "domain/sale/sale_document.h"

namespace vyk {

LookupAccess counterInvoiceLookupAccess(const CounterPermissionSet& set, bool saleViewInvoice) {
    if (set.can(QStringLiteral("counter.view_others"))) return LookupAccess::all;
    return saleViewInvoice ? LookupAccess::ownOnly : LookupAccess::denied;
}

CounterSeller counterTableSeller(const SaleDocument& document, const std::optional<CounterOperator>& counterOperator,
                                 bool sellerPickedByHand) {
    if (!counterOperator || sellerPickedByHand) return CounterSeller{document.updUser, document.invoiceFullName};
    const CounterOperator& person = *counterOperator;
    return CounterSeller{person.userId.isEmpty() ? person.userName : person.userId,
                         person.fullName.isEmpty() ? person.userName : person.fullName};
}

}  // namespace vyk
