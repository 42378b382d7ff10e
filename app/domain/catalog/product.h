#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "domain/catalog/product_unit_product.h"
#include "domain/decimal.h"

namespace vyk {

/// A sellable product with its default unit and, when loaded, its other
/// selling units. Build with designated initialisers; the fields marked
/// required have no meaningful default and should always be given.
struct Product {
    QString productId{};                        ///< required
    QString productCode{};                      ///< required; what scale labels and exact-code lookup match
    QString productName{};                      ///< required
    QString productType = QStringLiteral("1");  ///< required; "1" when the server sends none
    Decimal price{};                            ///< required; retail price of the default unit
    Decimal priceBigSale = price;               ///< second price level; the retail price when not given
    Decimal wholesalePrice{};                   ///< required
    QString defaultProductUnitId{};
    std::optional<QString> unitName{};      ///< required; name of the default unit
    QString defaultProductCategoryId{};     ///< required; "0" or "" for none
    std::optional<QString> categoryName{};  ///< required
    QString manufactureId{};
    std::optional<QString> manufactureName{};
    QString defaultTaxCategoryId{};
    Decimal taxPercent{};
    Decimal costPrice{};
    std::optional<QString> barcode{};
    std::optional<QString> note{};  ///< its tags are parseNoteTags of it
    /// An image address (text beginning "http") or the picture as Base64 text.
    std::optional<QString> imageData{};
    std::optional<QString> locationId{};
    std::optional<QString> productMaterialOption{};  ///< material (recipe) option code
    std::optional<QString> productBalanceOption{};   ///< stock-keeping option code
    QString dispStatus = QStringLiteral("1");        ///< "1" shown, "0" hidden or deleted
    std::optional<QString> shortDescription{};
    /// Selling units, when loaded together with the product.
    std::optional<std::vector<ProductUnitProduct>> units{};
};

}  // namespace vyk
