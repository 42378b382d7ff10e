/*
 * Stores the selling units of products and finds a product by the barcode of one of its units.
 * Units are read by product id and sorted in memory, and they are replaced as a whole set in one
 * transaction. The barcode lookup joins units with products and maps one joined row twice, leaving
 * the product half to LocalProductRepository. The index set-up is put off until the first lookup
 * that needs it.
 */
#include "data/repositories/local_product_unit_repository.h"

#include <algorithm>

#include <QStringList>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/product_store.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/lenient_decimal.h"

namespace vyk {

namespace {

/// "SELECT "t"."c" AS "t.c", … " over the columns of a table, so that rows of
/// a join can be mapped with the table's name as prefix.
QString prefixedColumns(const db::SqlTable& table) {
    QStringList parts;
    for (const db::Column& column : table.columns()) {
        // The alias is quoted as a single identifier, so its dot is part of the name. Both joined
        // tables have a product_id, a price and a barcode, which could not be told apart by bare
        // column names.
        parts << column.sql() + QStringLiteral(" AS ") + db::quoteIdentifier(table.sqlName() + u'.' + column.sqlName());
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

std::vector<ProductUnitProduct> LocalProductUnitRepository::unitsOf(const QString& productId) {
    const auto& table = _database.productUnits();
    const auto rows =
        _database.select<db::ProductUnit>(table, {.where = table.column(u"product_id").equals(productId)});
    std::vector<ProductUnitProduct> units;
    units.reserve(rows.size());
    for (const db::ProductUnit& row : rows) units.push_back(fromRow(row));
    // The sort is stable, so units that compare as equal keep the order in which the query gave
    // them.
    std::stable_sort(units.begin(), units.end(),
                     [](const ProductUnitProduct& a, const ProductUnitProduct& b) { return compare(a, b) < 0; });
    return units;
}

void LocalProductUnitRepository::replaceUnits(const QString& productId, const std::vector<ProductUnitProduct>& units) {
    const auto& table = _database.productUnits();
    _database.transaction([&] {
        // The delete must come first, or it would remove the rows just written. With an empty list
        // only the delete happens and the product is left without units.
        _database.deleteWhere(table, table.column(u"product_id").equals(productId));
        // Every column is present, so a unit met again overwrites the whole
        // row, as a replacing insert would.
        for (const ProductUnitProduct& unit : units) _database.insertOrUpdate(table, toCompanion(unit));
    });
}

std::optional<UnitBarcodeHit> LocalProductUnitRepository::findByBarcode(const QString& locationId,
                                                                        const QString& barcode) {
    // The column is lower-cased in the query to match, so " Ab12 " becomes "ab12" and meets a
    // stored "AB12". Only the given text is trimmed, not the stored one.
    const QString key = barcode.trimmed().toLower();
    if (key.isEmpty() || locationId.isEmpty()) return std::nullopt;
    // Tried again on each lookup until ensureIndexes reports success; from then on the flag saves
    // the call.
    if (!_indexesReady) _indexesReady = db::ProductStore::ensureIndexes(_database);

    const auto& products = _database.products();
    const auto& units = _database.productUnits();
    // Built once, on the first lookup, and shared by all instances, so it relies on every database
    // having the same columns. The references captured are used only while the text is being
    // built.
    static const QString sql = [&] {
        return QStringLiteral("SELECT ") + prefixedColumns(products) + QStringLiteral(", ") + prefixedColumns(units) +
               QStringLiteral(
                   " FROM \"product_units\" INNER JOIN \"products\" "
                   "ON \"products\".\"product_id\" = \"product_units\".\"product_id\" "
                   "WHERE \"products\".\"location_id\" = ? AND \"products\".\"disp_status\" = ? "
                   "AND lower(\"product_units\".\"barcode\") = ? LIMIT 1");
    }();
    // The values are bound in the order of the question marks: location, status, barcode.
    const auto rows = _database.rawSelect(sql, {locationId, QStringLiteral("1"), key});
    if (rows.empty()) return std::nullopt;
    const db::ResultRow& row = rows.front();
    // The prefixes given to mapRow must be the table names that prefixedColumns put into the
    // aliases.
    return UnitBarcodeHit{
        .product = LocalProductRepository::fromRow(products.mapRow<db::Product>(row, products.sqlName())),
        .unit = fromRow(units.mapRow<db::ProductUnit>(row, units.sqlName())),
    };
}

// The arguments go by position and several are texts of the same type, so swapped prices would
// still compile. The factor is what fromRow reads back from `quantity`.
db::ProductUnitsCompanion LocalProductUnitRepository::toCompanion(const ProductUnitProduct& unit) {
    return db::ProductUnitsCompanion::insert(unit.productId, unit.unitId, unit.unitName, unit.factor.toString(),
                                             unit.price.toString(), unit.priceBigSale.toString(),
                                             unit.wholesalePrice.toString(), unit.barcode, unit.isDefault);
}

ProductUnitProduct LocalProductUnitRepository::fromRow(const db::ProductUnit& row) {
    return {
        .productId = row.productId,
        .unitId = row.productUnitId,
        .unitName = row.unitName,
        .factor = decimalColumnOr(row.quantity, 1),
        .price = decimalColumnOr(row.price, 0),
        .priceBigSale = decimalColumnOr(row.priceBigSale, 0),
        .wholesalePrice = decimalColumnOr(row.wholesalePrice, 0),
        .barcode = row.barcode,
        .isDefault = row.isDefault,
    };
}

// Example: a default unit of factor 1 comes before one of factor 24, which comes before one of
// factor 6. Names decide only between equal factors, and those differing just in case give 0.
int LocalProductUnitRepository::compare(const ProductUnitProduct& a, const ProductUnitProduct& b) {
    if (a.isDefault != b.isDefault) return a.isDefault ? -1 : 1;
    if (a.factor != b.factor) return a.factor > b.factor ? -1 : 1;
    return QString::compare(a.unitName.toLower(), b.unitName.toLower());
}

}  // namespace vyk
