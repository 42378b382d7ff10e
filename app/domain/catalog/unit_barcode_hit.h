#pragma once

#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"

namespace vyk {

/// The product and the unit whose barcode was matched.
struct UnitBarcodeHit {
    Product product{};
    ProductUnitProduct unit{};
};

}  // namespace vyk
