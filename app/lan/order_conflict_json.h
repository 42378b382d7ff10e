#pragma once

#include <optional>

#include "domain/json_fwd.h"
#include "domain/table_order/order_conflict.h"

namespace vyk {

/// {"conflict": kind name, "order": the stored order or null}.
Json orderConflictToJson(const OrderConflict& conflict);
/// The conflict a reply body holds (JSON value or text), or none.
std::optional<OrderConflict> tryParseOrderConflict(const Json& body);
std::optional<OrderConflict> tryParseOrderConflict(const QString& body);

}  // namespace vyk
