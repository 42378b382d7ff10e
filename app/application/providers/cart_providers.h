#pragma once

#include <memory>
#include <optional>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "core/counter/counter_operator.h"
#include "core/current_sale.h"
#include "core/default_customer.h"
#include "core/member_points_book.h"
#include "core/settling_sale_ids.h"

namespace vyk {

/// The person at the counter, or none.
extern const Cell<std::optional<CounterOperator>> counterOperatorProvider;
/// The walk-in customer of the account; rebuilt when the account changes.
extern const NotifierCell<DefaultCustomer> defaultCustomerProvider;
/// Rebuilt (its cache emptied) on every session change.
extern const Cell<std::shared_ptr<MemberPointsBook>> memberPointsBookProvider;
/// Lives as long as the process's container.
extern const Cell<std::shared_ptr<SettlingSaleIds>> settlingSaleIdsProvider;
/// The cart: one object; a change of the scope key starts a new sale.
extern const NotifierCell<CurrentSale> currentSaleProvider;

}  // namespace vyk
