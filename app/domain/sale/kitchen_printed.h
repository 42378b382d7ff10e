#pragma once

// What the kitchen printers hold of a line while a change of it is half
// delivered (`SaleLine::kitchenPrinted`: printer key → quantity as text).

#include <algorithm>

#include <QString>

#include "domain/decimal.h"
#include "domain/sale/ordered_text_map.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// The quantity `held` gives `printer`; `otherwise` when it names none.
inline Decimal printerHolds(const OrderedTextMap& held, const QString& printer, const Decimal& otherwise = Decimal(0)) {
    const std::optional<QString> quantity = held.value(printer);
    return quantity ? Decimal::tryParse(*quantity).value_or(otherwise) : otherwise;
}

/// The most any one printer holds of `line`: its mark, or more where a
/// change was half delivered.
inline Decimal mostHeldByAPrinter(const SaleLine& line) {
    Decimal most = line.printedQuantity;
    for (const auto& [printer, quantity] : line.kitchenPrinted)
        most = std::max(most, Decimal::tryParse(quantity).value_or(Decimal(0)));
    return most;
}

/// Raises what `held` gives each printer to what `took` says it took; true
/// when anything rose.
inline bool raisePrinterHolds(OrderedTextMap& held, const OrderedTextMap& took) {
    bool raised = false;
    for (const auto& [printer, quantity] : took) {
        if (Decimal::tryParse(quantity).value_or(Decimal(0)) > printerHolds(held, printer)) {
            held.insert(printer, quantity);
            raised = true;
        }
    }
    return raised;
}

}  // namespace vyk
