#pragma once

#include <cstdint>
#include <optional>

#include "domain/date_time.h"
#include "domain/decimal.h"

namespace vyk {

struct SaleDocument;

/// What a table tile shows of the table's open order.
struct OpenTableSummary {
    std::optional<Decimal> amount{};
    std::optional<DateTime> checkinDate{};
    std::int64_t numOfGuest = 0;

    static OpenTableSummary fromOrder(const SaleDocument& order);
    bool operator==(const OpenTableSummary&) const = default;
};

}  // namespace vyk
