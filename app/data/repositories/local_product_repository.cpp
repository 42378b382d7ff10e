/*
 * Turns rows of the products table into domain products and back, and answers the product queries
 * of the application. Product lists and search indexes come from a shared ProductListCache,
 * whereas note tags are queried directly. Writes go through ProductStore while a hint obtained
 * from the cache is held. The thinning of a list to one product per name and price works on plain
 * lists without the database.
 */
#include "data/repositories/local_product_repository.h"

#include <QHash>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/product_store.h"
#include "data/repositories/product_list_cache.h"
#include "domain/category/note_tags.h"
#include "domain/ids.h"
#include "data/repositories/lenient_decimal.h"

namespace vyk {

namespace {

// Serves both fromRow overloads: with an rvalue row each forwarded member is moved out, with a
// const row it is copied. Forwarding the same row many times works because each use takes a
// different member; a second use of one member would find it moved-from.
template <typename Row>
Product productFromRow(Row&& row) {
    Product product;
    product.productId = std::forward<Row>(row).productId;
    product.productCode = std::forward<Row>(row).productCode;
    product.productName = std::forward<Row>(row).productName;
    product.productType = std::forward<Row>(row).productType;
    // The amounts are parsed into decimals and their texts not kept, so there is nothing to gain
    // from forwarding them.
    product.price = decimalColumnOr(row.price, 0);
    product.priceBigSale = decimalColumnOr(row.priceBigSale, 0);
    product.wholesalePrice = decimalColumnOr(row.wholesalePrice, 0);
    product.defaultProductUnitId = std::forward<Row>(row).defaultProductUnitId;
    product.unitName = std::forward<Row>(row).unitName;
    product.defaultProductCategoryId = std::forward<Row>(row).defaultProductCategoryId;
    product.categoryName = std::forward<Row>(row).categoryName;
    product.manufactureId = QString();  // the table has no such column
    product.manufactureName = std::forward<Row>(row).manufactureName;
    product.defaultTaxCategoryId = std::forward<Row>(row).defaultTaxCategoryId;
    product.taxPercent = decimalColumnOr(row.taxPercent, 0);
    product.costPrice = decimalColumnOr(row.costPrice, 0);
    product.barcode = std::forward<Row>(row).barcode;
    product.note = std::forward<Row>(row).note;
    product.imageData = std::forward<Row>(row).imageData;
    product.locationId = std::forward<Row>(row).locationId;
    product.productMaterialOption = std::forward<Row>(row).productMaterialOption;
    product.productBalanceOption = std::forward<Row>(row).productBalanceOption;
    product.dispStatus = std::forward<Row>(row).dispStatus;
    product.shortDescription = std::forward<Row>(row).shortDescription;
    // No units are read here, and nullopt keeps that apart from a product whose list of units is
    // empty.
    product.units = std::nullopt;
    return product;
}

}  // namespace

LocalProductRepository::LocalProductRepository(db::PosDatabase& database)
    : _database(database), _cache(std::make_shared<ProductListCache>(database)) {}

LocalProductRepository::~LocalProductRepository() = default;

std::vector<Product> LocalProductRepository::activeProducts(const QString& locationId) {
    return _cache->active(locationId);
}

Observable<std::vector<Product>> LocalProductRepository::watchAll(const QString& locationId) {
    return _cache->watchAll(locationId);
}

QStringList LocalProductRepository::noteTags(const QString& productId) {
    if (productId.isEmpty()) return {};
    // Only the description is selected, so the other columns, image data among them, are neither
    // read nor mapped.
    const auto rows = _database.rawSelect(
        QStringLiteral("SELECT \"short_description\" FROM \"products\" WHERE \"product_id\" = ? LIMIT 1"), {productId});
    if (rows.empty()) return {};
    return parseNoteTags(rows.front().text(u"short_description"));
}

void LocalProductRepository::upsert(const Product& product) {
    // The hint has a name so that it lives until the function ends and thus spans the write; an
    // unnamed result would be destroyed before the store runs.
    const auto hint = _cache->expectWrite(product.productId);
    db::ProductStore(_database).upsertProduct(toCompanion(product));
}

std::int64_t LocalProductRepository::remove(const QString& productId) {
    // Taken before the delete and still alive during it, since the returned count is computed
    // before the locals are destroyed.
    const auto hint = _cache->expectWrite(productId);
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

std::vector<Product> LocalProductRepository::allProducts(const QString& locationId) {
    return _cache->all(locationId);
}

ProductSearchIndex LocalProductRepository::allIndex(const QString& locationId) {
    return _cache->allIndex(locationId);
}

// The id is taken by value because the coroutine may suspend, and a reference to the caller's
// string could dangle by the time it resumes.
QCoro::Task<ProductSearchIndex> LocalProductRepository::allIndexOnWorker(QString locationId) {
    // The cache outlives this call even if the repository goes.
    std::shared_ptr<ProductListCache> cache = _cache;
    co_return co_await cache->allIndexOnWorker(std::move(locationId));
}

// Makes one pass, with a hash from key to slot in `kept`. Example: position 0 is "Tea" at 10
// without a code, 1 is "Cake" at 20, and 2 is " tea " at 10 with a code. `kept` grows to [0, 1]
// and then becomes [2, 1], so the positions need not ascend. Each pointer is dereferenced and must
// not be null.
std::vector<std::size_t> LocalProductRepository::saleListPositions(const std::vector<const Product*>& active) {
    std::vector<std::size_t> kept;
    QHash<QString, std::size_t> slotOfKey;  // key → index into `kept`
    slotOfKey.reserve(static_cast<qsizetype>(active.size()));
    for (std::size_t position = 0; position < active.size(); ++position) {
        const Product& product = *active[position];
        // The price takes part as text, so equal amounts share a key only if toString writes them
        // alike. Trimming removes outer spaces only; a difference in spacing between words gives
        // another key.
        const QString key = product.productName.trimmed().toLower() + u'|' + product.price.toString();
        const auto found = slotOfKey.constFind(key);
        if (found == slotOfKey.cend()) {
            // The hash holds the slot, not the position, so the entry stays right when the slot is
            // later given to another product.
            slotOfKey.insert(key, kept.size());
            kept.push_back(position);
            continue;
        }
        // A listed product without a code gives way to a later one with a
        // code, which takes its place; a listed product with a code stays.
        const Product& listed = *active[kept[*found]];
        // A code of spaces counts as blank. Once a slot holds a product with a code this test
        // fails for the rest of its key, so codes "", "A", "B" end with "A".
        if (listed.productCode.trimmed().isEmpty() && !product.productCode.trimmed().isEmpty()) {
            kept[*found] = position;
        }
    }
    return kept;
}

// The pointers refer to the elements of `active`, which stays unchanged during the call; only the
// products chosen are copied into the result.
std::vector<Product> LocalProductRepository::saleListOf(const std::vector<Product>& active) {
    std::vector<const Product*> pointers;
    pointers.reserve(active.size());
    for (const Product& product : active) pointers.push_back(&product);
    std::vector<Product> list;
    for (std::size_t position : saleListPositions(pointers)) list.push_back(active[position]);
    return list;
}

Product LocalProductRepository::fromRow(const db::Product& row) {
    return productFromRow(row);
}

Product LocalProductRepository::fromRow(db::Product&& row) {
    // The named parameter is an lvalue, so without std::move the template would copy the texts.
    return productFromRow(std::move(row));
}

// The amounts are written with toString, as text that fromRow parses again. The manufacturer id
// and the units are not carried over, so a product that goes through a row comes back with an
// empty manufacturer id and no units.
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
