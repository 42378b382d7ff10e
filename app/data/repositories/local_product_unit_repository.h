#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/unit_barcode_hit.h"
#include "domain/repository/product_unit_repository.h"

namespace vyk {

namespace db {
class PosDatabase;
struct ProductUnit;
struct ProductUnitsCompanion;
}  // namespace db

/// The selling units of products (table product_units), and the product
/// lookup by a unit's barcode.
class LocalProductUnitRepository : public ProductUnitRepository {
public:
    explicit LocalProductUnitRepository(db::PosDatabase& database) : _database(database) {}

    /// The units of a product in unit order (see compare).
    std::vector<ProductUnitProduct> unitsOf(const QString& productId) override;
    /// In one transaction: deletes every unit of `productId`, then writes
    /// `units` (each under its own product id; a unit repeated in the list
    /// ends as its last occurrence). On failure the earlier units remain.
    void replaceUnits(const QString& productId, const std::vector<ProductUnitProduct>& units) override;
    /// The product of `locationId` offered for sale that has a unit whose
    /// barcode equals `barcode` trimmed, ASCII letters compared case-blind.
    /// nullopt for a blank barcode or an empty location (without a query),
    /// or when nothing matches. The product's own barcode is not searched.
    std::optional<UnitBarcodeHit> findByBarcode(const QString& locationId, const QString& barcode) override;

    /// The change set of a unit with all nine columns present.
    static db::ProductUnitsCompanion toCompanion(const ProductUnitProduct& unit);
    /// The unit of a row; an unreadable factor reads as 1, prices as 0.
    static ProductUnitProduct fromRow(const db::ProductUnit& row);
    /// Unit order: the default unit first, then the larger factor, then the
    /// lower-cased names ascending. Negative, zero or positive.
    static int compare(const ProductUnitProduct& a, const ProductUnitProduct& b);

private:
    db::PosDatabase& _database;
    bool _indexesReady = false;
};

}  // namespace vyk
