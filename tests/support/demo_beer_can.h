#pragma once

#include <QString>

#include "domain/catalog/product.h"

namespace vyk::test {

/// A can of beer of the demo mart's "Bia" category, put in a cart as the
/// product search would: `price` for every price kind, sold by the can.
inline Product demoBeerCan(const QString& id, const QString& code, const QString& name, int price) {
    Product product;
    product.productId = id;
    product.productCode = code;
    product.productName = name;
    product.price = Decimal(price);
    product.priceBigSale = Decimal(price);
    product.wholesalePrice = Decimal(price);
    product.unitName = QStringLiteral("lon");
    product.defaultProductCategoryId = QStringLiteral("2024120500040000002");
    product.categoryName = QStringLiteral("Bia");
    return product;
}

}  // namespace vyk::test
