/*
 * Chooses the seller's id and name from the order or from the operator; each falls back to the
 * user name on its own, so an empty id leaves the full name in use.
 */
#include "core/counter/counter_table_seller.h"

#include "domain/counter/counter_operator.h"
#include "domain/sale/sale_document.h"

namespace vyk {

std::pair<std::optional<QString>, std::optional<QString>> counterTableSeller(
    const SaleDocument& order, const std::optional<CounterOperator>& counterOperator, bool sellerPicked) {
    if (!counterOperator || sellerPicked) return {order.updUser, order.invoiceFullName};
    const QString userId = counterOperator->userId.isEmpty() ? counterOperator->userName : counterOperator->userId;
    const QString name = counterOperator->fullName.isEmpty() ? counterOperator->userName : counterOperator->fullName;
    return {userId, name};
}

}  // namespace vyk
