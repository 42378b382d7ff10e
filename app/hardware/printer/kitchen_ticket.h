#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "domain/decimal.h"
#include "domain/sale/sale_line.h"

namespace vyk {

/// A dish to prepare (positive delta) or to stop (negative) since the last
/// kitchen print.
struct KitchenChange {
    Decimal delta;
    SaleLine line;
    /// True for a line of the kitchen-cancelled list (removed from the order).
    bool removed = false;
};

/// One ticket for one kitchen printer.
struct KitchenTicket {
    QString printerName;
    std::optional<QString> ipAddress;  ///< none for direct printing
    int width = 48;                    ///< characters: 32 on 58 mm paper
    std::vector<KitchenChange> changes;
    QString printerId;  ///< the routing printer, to remember what it printed
};

}  // namespace vyk
