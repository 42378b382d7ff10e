/*
 * Decides whether stock is checked for a product and counts, in base units, what a sale's lines
 * take of it. The sum can leave out a line being edited, so `start` can carry that line's new
 * quantity as converted by the last function.
 */
#include "domain/sale/stock_rules.h"

#include "domain/params/system_params.h"
#include "domain/sale/sale_line.h"

namespace vyk {

bool stockCheckEnabledFor(const std::optional<QString>& balanceOption, const SystemParams& params) {
    if (params.inventorySellNegative) return false;
    // An empty option counts as absent and falls through to the store default.
    if (balanceOption && !balanceOption->isEmpty()) return *balanceOption == QLatin1String("1");
    return params.inventoryProductBalance;
}

Decimal projectedProductBaseQuantity(const std::vector<SaleLine>& lines, const QString& productId,
                                     const QString& changedLineId, const Decimal& start) {
    Decimal total = start;
    for (const auto& line : lines) {
        if (line.productId != productId) continue;
        if (!changedLineId.isEmpty() && line.id == changedLineId) continue;
        total += line.baseQuantity;
    }
    return total;
}

Decimal lineBaseQuantityFor(const SaleLine& line, const Decimal& quantity) {
    if (line.quantity.isZero()) return quantity;
    // For 3 units holding 36 base units, 2 units give 72 / 3 = 24.
    const Decimal product = quantity * line.baseQuantity;
    const Decimal quotient = product / line.quantity;
    // Division cuts a quotient that does not end at 20 places; such a one is
    // cut at 10 places instead.
    if (quotient * line.quantity == product) return quotient;
    // For 1 of 3 units holding 1 base unit, multiplying back misses 1, so the result is
    // 0.3333333333.
    return quotient.truncate(10);
}

}  // namespace vyk
