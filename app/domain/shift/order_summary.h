#pragma once

#include <optional>

#include <QString>

#include "domain/date_time.h"
#include "domain/decimal.h"

namespace vyk {

/// One row of the local orders list, filled by the order store from a stored
/// document.
struct OrderSummary {
    std::optional<QString> orderCode{};
    std::optional<QString> customerName{};
    std::optional<DateTime> updDttm{};
    Decimal amount{};   ///< read from the stored JSON; 0 when unreadable
    QString payload{};  ///< the stored JSON of the document
};

}  // namespace vyk
