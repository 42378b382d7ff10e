#include "data/local/product_store.h"

#include "data/local/pos_database.h"

namespace vyk::db {

std::int64_t ProductStore::upsertProduct(const ProductsCompanion& companion) {
    return _database.insertOrUpdate(_database.products(), companion);
}

std::int64_t ProductStore::deleteProduct(const QString& productId) {
    const auto& products = _database.products();
    return _database.deleteWhere(products, products.column(u"product_id").equals(productId));
}

bool ProductStore::ensureIndexes(PosDatabase& database) {
    if (database.inTransaction()) return false;
    // The barcode lookup compares lower("barcode") with its key: an index on
    // that very expression serves it.
    database.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"product_units_barcode_lower\" "
                       "ON \"product_units\" (lower(\"barcode\"))"));
    // The product lists read a location's products by name, then id.
    database.execute(QStringLiteral("DROP INDEX IF EXISTS \"products_location_name\""));
    database.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS \"products_location_name_id\" "
                       "ON \"products\" (\"location_id\", \"product_name\", \"product_id\")"));
    return true;
}

}  // namespace vyk::db
