#pragma once

#include <optional>

#include <QString>

#include "domain/decimal.h"

namespace vyk {

/// One selling unit of a product.
struct ProductUnitProduct {
    QString productId{};
    QString unitId{};  ///< the product unit id
    QString unitName{};
    Decimal factor{1};  ///< base units one of this unit holds; 1 when unknown
    Decimal price{};
    Decimal priceBigSale{};
    Decimal wholesalePrice{};
    std::optional<QString> barcode{};
    bool isDefault = false;  ///< the product's default unit
};

}  // namespace vyk
