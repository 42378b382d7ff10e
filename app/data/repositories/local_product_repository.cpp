#include "data/repositories/local_product_repository.h"

#include <QHash>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/product_store.h"
#include "data/repositories/product_list_cache.h"
#include "domain/category/note_tags.h"
#include "domain/ids.h"

namespace vyk {

namespace {

/// A decimal column read leniently: text that is not a decimal gives `fallback`.
Decimal decimalOr(const QString& text, const Decimal& fallback) {
    return Decimal::tryParse(text).value_or(fallback);
}

}  // namespace

LocalProductRepository::LocalProductRepository(db::PosDatabase& database)
    : _database(database), _cache(std::make_shared<ProductListCache>(database)) {}

LocalProductRepository::~LocalProductRepository() = default;

std::vector<Product> LocalProductRepository::activeProducts(const QString& locationId) {
    return _cache->active(locationId);
}

Observable<std::vector<Product>> LocalProductRepository::watchAll(const QString& locationId) {
    std::shared_ptr<ProductListCache> cache = _cache;
    return _database.watchQuery<std::vector<Product>>({_database.products().sqlName()},
                                                      [cache, locationId] { return cache->all(locationId); });
}

QStringList LocalProductRepository::noteTags(const QString& productId) {
    if (productId.isEmpty()) return {};
    const auto rows = _database.rawSelect(
        QStringLiteral("SELECT \"short_description\" FROM \"products\" WHERE \"product_id\" = ? LIMIT 1"), {productId});
    if (rows.empty()) return {};
    return parseNoteTags(rows.front().text(u"short_description"));
}

void LocalProductRepository::upsert(const Product& product) {
    db::ProductStore(_database).upsertProduct(toCompanion(product));
}

std::int64_t LocalProductRepository::remove(const QString& productId) {
    return db::ProductStore(_database).deleteProduct(productId);
}

QString LocalProductRepository::newLocalId(const QString& prefix) {
    return genNextId(prefix);
}

std::vector<Product> LocalProductRepository::saleList(const QString& locationId) {
    return _cache->saleList(locationId);
}

ProductSearchIndex LocalProductRepository::saleIndex(const QString& locationId) {
    return _cache->saleIndex(locationId);
}

std::vector<std::size_t> LocalProductRepository::saleListPositions(const std::vector<const Product*>& active) {
    std::vector<std::size_t> kept;
    QHash<QString, std::size_t> slotOfKey;  // key → index into `kept`
    slotOfKey.reserve(static_cast<qsizetype>(active.size()));
    for (std::size_t position = 0; position < active.size(); ++position) {
        const Product& product = *active[position];
        const QString key = product.productName.trimmed().toLower() + u'|' + product.price.toString();
        const auto found = slotOfKey.constFind(key);
        if (found == slotOfKey.cend()) {
            slotOfKey.insert(key, kept.size());
            kept.push_back(position);
            continue;
        }
        // A listed product without a code gives way to a later one with a
        // code, which takes its place; a listed product with a code stays.
        const Product& listed = *active[kept[*found]];
        if (listed.productCode.trimmed().isEmpty() && !product.productCode.trimmed().isEmpty()) {
            kept[*found] = position;
        }
    }
    return kept;
}

std::vector<Product> LocalProductRepository::saleListOf(const std::vector<Product>& active) {
    std::vector<const Product*> pointers;
    pointers.reserve(active.size());
    for (const Product& product : active) pointers.push_back(&product);
    std::vector<Product> list;
    for (std::size_t position : saleListPositions(pointers)) list.push_back(active[position]);
    return list;
}

Product LocalProductRepository::fromRow(const db::Product& row) {
    Product product;
    product.productId = row.productId;
    product.productCode = row.productCode;
    product.productName = row.productName;
    product.productType = row.productType;
    product.price = decimalOr(row.price, 0);
    product.priceBigSale = decimalOr(row.priceBigSale, 0);
    product.wholesalePrice = decimalOr(row.wholesalePrice, 0);
    product.defaultProductUnitId = row.defaultProductUnitId;
    product.unitName = row.unitName;
    product.defaultProductCategoryId = row.defaultProductCategoryId;
    product.categoryName = row.categoryName;
    product.manufactureId = QString();  // the table has no such column
    product.manufactureName = row.manufactureName;
    product.defaultTaxCategoryId = row.defaultTaxCategoryId;
    product.taxPercent = decimalOr(row.taxPercent, 0);
    product.costPrice = decimalOr(row.costPrice, 0);
    product.barcode = row.barcode;
    product.note = row.note;
    product.imageData = row.imageData;
    product.locationId = row.locationId;
    product.productMaterialOption = row.productMaterialOption;
    product.productBalanceOption = row.productBalanceOption;
    product.dispStatus = row.dispStatus;
    product.shortDescription = row.shortDescription;
    product.units = std::nullopt;
    return product;
}

db::ProductsCompanion LocalProductRepository::toCompanion(const Product& product) {
    db::ProductsCompanion change =
        db::ProductsCompanion::insert(product.productId, product.productCode, product.productName);
    change.productType = product.productType;
    change.price = product.price.toString();
    change.priceBigSale = product.priceBigSale.toString();
    change.wholesalePrice = product.wholesalePrice.toString();
    change.defaultProductUnitId = product.defaultProductUnitId;
    change.unitName = product.unitName;
    change.defaultProductCategoryId = product.defaultProductCategoryId;
    change.categoryName = product.categoryName;
    change.defaultTaxCategoryId = product.defaultTaxCategoryId;
    change.taxPercent = product.taxPercent.toString();
    change.barcode = product.barcode;
    change.costPrice = product.costPrice.toString();
    change.manufactureName = product.manufactureName;
    change.note = product.note;
    change.imageData = product.imageData;
    change.locationId = product.locationId;
    change.dispStatus = product.dispStatus;
    change.shortDescription = product.shortDescription;
    change.productBalanceOption = product.productBalanceOption;
    change.productMaterialOption = product.productMaterialOption;
    return change;
}

}  // namespace vyk
