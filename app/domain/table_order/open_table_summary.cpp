/*
 * Copies three values out of an order unchanged; the full SaleDocument type is needed here to read
 * them.
 */
#include "domain/table_order/open_table_summary.h"

#include "domain/sale/sale_document.h"

namespace vyk {

OpenTableSummary OpenTableSummary::fromOrder(const SaleDocument& order) {
    return OpenTableSummary{.amount = order.amount, .checkinDate = order.checkinDate, .numOfGuest = order.numOfGuest};
}

}  // namespace vyk
