#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "domain/decimal.h"

namespace vyk {

struct SaleLine;
struct SystemParams;

/// Whether stock is checked for a product: never while the store sells below
/// zero; else a line's non-empty balance option decides ("1" checks, any
/// other value does not); else the store's default.
bool stockCheckEnabledFor(const std::optional<QString>& balanceOption, const SystemParams& params);

/// `start` plus the base quantity of every line of the product, leaving out
/// the changed line (by id; an empty id leaves out nothing).
Decimal projectedProductBaseQuantity(const std::vector<SaleLine>& lines, const QString& productId,
                                     const QString& changedLineId, const Decimal& start);

/// `quantity` of the line's unit in base units: base quantity × quantity ÷
/// the line's quantity, multiplied first so whole units stay whole; exact
/// where the division ends, else cut toward zero at 10 places. A line of
/// quantity zero counts one base unit per unit.
Decimal lineBaseQuantityFor(const SaleLine& line, const Decimal& quantity);

}  // namespace vyk
