#include "data/sync/product_page_write.h"

#include "data/local/local_only_rows.h"
#include "data/local/pos_database.h"

namespace vyk {

namespace {

const QString kInsertProduct = QStringLiteral(
    "INSERT OR REPLACE INTO products (product_id, product_code, product_name, product_type, price, price_big_sale, "
    "wholesale_price, tax_percent, default_product_unit_id, unit_name, default_product_category_id, category_name, "
    "default_tax_category_id, image_data, short_description, product_balance_option, product_material_option, "
    "disp_status, location_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kInsertUnit = QStringLiteral(
    "INSERT OR REPLACE INTO product_units (product_id, product_unit_id, unit_name, quantity, price, price_big_sale, "
    "wholesale_price, barcode, is_default) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kDeleteUnitsOf = QStringLiteral("DELETE FROM product_units WHERE product_id = ?");
const QString kDeleteProduct = QStringLiteral("DELETE FROM products WHERE product_id = ?");

const QStringList kProductsTable{QStringLiteral("products")};
const QStringList kUnitsTable{QStringLiteral("product_units")};

}  // namespace

const QStringList& productWriteTables() {
    static const QStringList tables{QStringLiteral("products"), QStringLiteral("product_units")};
    return tables;
}

void writeProductPage(db::PosDatabase& database, const PosIdentity& identity, const std::vector<Product>& products) {
    if (products.empty()) return;
    // The rows are the server's: a pull's pages are pulled again until its
    // marker is stored (a commit that waits for the disk, and so for these
    // pages too), a looked-up product is looked up again. Their commit need
    // not wait for the disk, which held the screens on every page when the
    // disk was busy.
    database.relaxedTransaction([&] {
        // Read inside the transaction: a product saved here meanwhile on
        // another connection is seen, or saved after this write.
        const QSet<QString> keptHere = LocalOnlyRows(database).ids(LocalOnlyRows::Kind::Product);
        std::vector<const Product*> active;
        for (const Product& product : products) {
            if (keptHere.contains(product.productId)) continue;  // this terminal's own save wins
            if (product.dispStatus == QLatin1String("1")) {
                active.push_back(&product);
                continue;
            }
            const std::vector<db::SqlValue> id{product.productId};
            database.rawUpdate(kDeleteProduct, id, kProductsTable, db::UpdateKind::Delete);
            database.rawUpdate(kDeleteUnitsOf, id, kUnitsTable, db::UpdateKind::Delete);
        }
        const db::SqlValue location(identity.locationId);
        for (const Product* product : active) {
            if (!product->units) continue;  // no unit list given: the stored units stay
            database.rawUpdate(kDeleteUnitsOf, {product->productId}, kUnitsTable, db::UpdateKind::Delete);
            for (const ProductUnitProduct& unit : *product->units) {
                database.rawUpdate(kInsertUnit,
                                   {product->productId, unit.unitId, unit.unitName, unit.factor.toString(),
                                    unit.price.toString(), unit.priceBigSale.toString(), unit.wholesalePrice.toString(),
                                    db::textOrNull(unit.barcode), std::int64_t{unit.isDefault ? 1 : 0}},
                                   kUnitsTable, db::UpdateKind::Insert);
            }
        }
        for (const Product* product : active) {
            database.rawUpdate(
                kInsertProduct,
                {product->productId, product->productCode, product->productName, product->productType,
                 product->price.toString(), product->priceBigSale.toString(), product->wholesalePrice.toString(),
                 product->taxPercent.toString(), product->defaultProductUnitId, db::textOrNull(product->unitName),
                 product->defaultProductCategoryId, db::textOrNull(product->categoryName),
                 product->defaultTaxCategoryId, db::textOrNull(product->imageData),
                 db::textOrNull(product->shortDescription), db::textOrNull(product->productBalanceOption),
                 db::textOrNull(product->productMaterialOption), product->dispStatus, location},
                kProductsTable, db::UpdateKind::Insert);
        }
    });
}

}  // namespace vyk
