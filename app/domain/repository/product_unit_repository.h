#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/unit_barcode_hit.h"

namespace vyk {

/// The selling units of products.
class ProductUnitRepository {
public:
    virtual ~ProductUnitRepository() = default;

    virtual std::vector<ProductUnitProduct> unitsOf(const QString& productId) = 0;
    /// The product's units become exactly `units`.
    virtual void replaceUnits(const QString& productId, const std::vector<ProductUnitProduct>& units) = 0;
    /// The displayed product of the location with a unit whose barcode equals
    /// the trimmed barcode, ignoring case; nullopt for an empty barcode or
    /// location.
    virtual std::optional<UnitBarcodeHit> findByBarcode(const QString& locationId, const QString& barcode) = 0;
};

}  // namespace vyk
