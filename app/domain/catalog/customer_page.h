#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/catalog/customer.h"
#include "domain/date_time.h"

namespace vyk {

/// One page of a customer download.
struct CustomerPage {
    std::vector<Customer> items{};
    std::int64_t total = 0;
    std::optional<DateTime> serverTime{};
};

}  // namespace vyk
