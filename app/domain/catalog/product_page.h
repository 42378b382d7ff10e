#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "domain/catalog/product.h"
#include "domain/date_time.h"

namespace vyk {

/// One page of a product download.
struct ProductPage {
    std::vector<Product> products{};
    std::int64_t total = 0;  ///< matching products on the server
    /// Rows the server returned, before products of other locations were
    /// dropped; the number of products when not given.
    std::int64_t fetched = static_cast<std::int64_t>(products.size());
    std::optional<DateTime> serverTime{};  ///< start of the next download
};

}  // namespace vyk
