#pragma once

#include <optional>
#include <utility>

#include <QString>

namespace vyk {

struct CounterOperator;
struct SaleDocument;

/// The seller written on a paid table order: the order's own `updUser` and
/// `invoiceFullName` when nobody is at the counter or the seller was picked
/// by hand; otherwise the operator's user id (its user name when the id is
/// empty) and full name (its user name when empty).
std::pair<std::optional<QString>, std::optional<QString>> counterTableSeller(
    const SaleDocument& order, const std::optional<CounterOperator>& counterOperator, bool sellerPicked);

}  // namespace vyk
