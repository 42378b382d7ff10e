#pragma once

#include <optional>

#include "domain/catalog/product.h"
#include "domain/decimal.h"

namespace vyk {

/// A scale label matched to a product: add `product` with `quantity` (the
/// weight, or 1 for a price label) and, when present, `price` as the line's
/// price override.
struct ScaleHit {
    Product product{};
    Decimal quantity{};
    std::optional<Decimal> price{};
};

}  // namespace vyk
