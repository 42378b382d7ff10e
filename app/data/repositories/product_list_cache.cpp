#include "data/repositories/product_list_cache.h"

#include <array>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/product_store.h"
#include "data/repositories/local_product_repository.h"

namespace vyk {

namespace {

/// The stored texts of the five decimal columns, in the order fromRow reads
/// them: a row read again is compared with these rather than parsed again.
using DecimalTexts = std::array<QString, 5>;

DecimalTexts decimalTexts(const db::Product& row) {
    return {row.price, row.priceBigSale, row.wholesalePrice, row.taxPercent, row.costPrice};
}

/// Whether `product`, mapped from a row whose decimal texts were `texts`,
/// is what `row` maps to.
bool sameAsRow(const Product& product, const DecimalTexts& texts, const db::Product& row) {
    return texts == decimalTexts(row) && product.productId == row.productId && product.productCode == row.productCode &&
           product.productName == row.productName && product.productType == row.productType &&
           product.defaultProductUnitId == row.defaultProductUnitId && product.unitName == row.unitName &&
           product.defaultProductCategoryId == row.defaultProductCategoryId &&
           product.categoryName == row.categoryName && product.defaultTaxCategoryId == row.defaultTaxCategoryId &&
           product.barcode == row.barcode && product.manufactureName == row.manufactureName &&
           product.note == row.note && product.imageData == row.imageData && product.locationId == row.locationId &&
           product.dispStatus == row.dispStatus && product.shortDescription == row.shortDescription &&
           product.productBalanceOption == row.productBalanceOption &&
           product.productMaterialOption == row.productMaterialOption;
}

}  // namespace

struct ProductListCache::Entry {
    std::uint64_t generation = 0;
    std::vector<Product> all;
    std::vector<DecimalTexts> texts;
    QHash<QString, std::uint32_t> byId;
    std::vector<std::uint32_t> active;
    mutable std::optional<std::vector<std::uint32_t>> sale;  ///< filled on first use
    mutable std::optional<ProductSearchIndex> saleIndex;     ///< filled on first use
};

ProductListCache::ProductListCache(db::PosDatabase& database) : _database(database) {
    // Registered before any watch stream of the owner, so a stream that
    // re-runs after a change already finds the kept lists stale.
    _watch = _database
                 .watchQuery<int>({_database.products().sqlName()},
                                  [this] {
                                      ++_generation;
                                      return 0;
                                  })
                 .subscribe([](const int&) {});
}

ProductListCache::~ProductListCache() = default;

std::shared_ptr<ProductListCache::Entry> ProductListCache::load(const QString& locationId, const Entry* previous) {
    ++_loads;
    if (!_indexesReady) _indexesReady = db::ProductStore::ensureIndexes(_database);
    const auto& table = _database.products();
    const std::vector<db::Product> rows = _database.select<db::Product>(
        table,
        {.where = table.column(u"location_id").equals(locationId), .orderBy = {table.column(u"product_name").asc()}});
    auto entry = std::make_shared<Entry>();
    entry->generation = _generation;
    entry->all.reserve(rows.size());
    entry->texts.reserve(rows.size());
    entry->byId.reserve(static_cast<qsizetype>(rows.size()));
    for (const db::Product& row : rows) {
        const auto index = static_cast<std::uint32_t>(entry->all.size());
        const auto kept =
            previous ? previous->byId.constFind(row.productId) : QHash<QString, std::uint32_t>::const_iterator();
        if (previous && kept != previous->byId.cend() && sameAsRow(previous->all[*kept], previous->texts[*kept], row)) {
            entry->all.push_back(previous->all[*kept]);
        } else {
            entry->all.push_back(LocalProductRepository::fromRow(row));
        }
        entry->texts.push_back(decimalTexts(row));
        entry->byId.insert(row.productId, index);
        if (row.dispStatus == u"1") entry->active.push_back(index);
    }
    return entry;
}

const ProductListCache::Entry& ProductListCache::entry(const QString& locationId) {
    if (_database.inTransaction()) {
        // May see rows that are not committed yet: read afresh, keep nothing.
        _scratch = load(locationId, nullptr);
        return *_scratch;
    }
    std::shared_ptr<Entry>& slot = _entries[locationId];
    if (!slot || slot->generation != _generation) slot = load(locationId, slot.get());
    return *slot;
}

std::vector<Product> ProductListCache::pick(const Entry& entry, const std::vector<std::uint32_t>& indexes) {
    std::vector<Product> products;
    products.reserve(indexes.size());
    for (std::uint32_t index : indexes) products.push_back(entry.all[index]);
    return products;
}

std::vector<Product> ProductListCache::all(const QString& locationId) {
    return entry(locationId).all;
}

std::vector<Product> ProductListCache::active(const QString& locationId) {
    const Entry& kept = entry(locationId);
    return pick(kept, kept.active);
}

const std::vector<std::uint32_t>& ProductListCache::salePositions(const Entry& kept) {
    if (!kept.sale) {
        std::vector<const Product*> active;
        active.reserve(kept.active.size());
        for (std::uint32_t index : kept.active) active.push_back(&kept.all[index]);
        std::vector<std::uint32_t> sale;
        for (std::size_t position : LocalProductRepository::saleListPositions(active)) {
            sale.push_back(kept.active[position]);
        }
        kept.sale = std::move(sale);
    }
    return *kept.sale;
}

std::vector<Product> ProductListCache::saleList(const QString& locationId) {
    const Entry& kept = entry(locationId);
    return pick(kept, salePositions(kept));
}

ProductSearchIndex ProductListCache::saleIndex(const QString& locationId) {
    const Entry& kept = entry(locationId);
    if (!kept.saleIndex) kept.saleIndex.emplace(pick(kept, salePositions(kept)));
    return *kept.saleIndex;
}

}  // namespace vyk
