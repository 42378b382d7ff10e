#include "data/repositories/product_list_cache.h"


#include <algorithm>
#include <array>

#include <QSet>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/local/product_store.h"
#include "data/repositories/local_product_repository.h"
#include "data/worker_handover.h"
#include "domain/log.h"
#include "domain/search/sorted_list_moves.h"

namespace vyk {

namespace {

/// The stored texts of the five decimal columns: a row read again is
/// compared with these rather than parsed again.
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

/// Sort weight of a UTF-16 code unit such that code units compare like the
/// code points they belong to (surrogates stand for points above U+FFFF).
char16_t codePointWeight(char16_t unit) {
    if (unit >= 0xE000) return static_cast<char16_t>(unit - 0x800);
    if (unit >= 0xD800) return static_cast<char16_t>(unit + 0x2000);
    return unit;
}

/// The order SQLite gives text without a collation (bytes of UTF-8, which is
/// code point order).
bool beforeInDatabaseOrder(const QString& a, const QString& b) {
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y) return codePointWeight(x) < codePointWeight(y);
    }
    return a.size() < b.size();
}

/// The order the kept lists and the database share: by name, then by id,
/// so products of the same name keep one order however they were written.
bool listedBefore(const Product& a, const Product& b) {
    if (a.productName != b.productName) return beforeInDatabaseOrder(a.productName, b.productName);
    return beforeInDatabaseOrder(a.productId, b.productId);
}

/// The database side of listedBefore.
std::vector<db::OrderTerm> listedOrder(const db::SqlTable& table) {
    return {table.column(u"product_name").asc(), table.column(u"product_id").asc()};
}

/// Makes equal texts share one copy: the catalogue repeats a few values
/// (status, type, location, unit and category names, prices) in every row,
/// and shared texts cost less memory and are cheaper to copy.
class TextPool {
public:
    void share(QString& text) {
        if (text.isEmpty()) return;
        const auto found = _texts.constFind(text);
        if (found != _texts.cend()) {
            text = *found;
        } else {
            _texts.insert(text);
        }
    }
    void share(std::optional<QString>& text) {
        if (text) share(*text);
    }
    void shareRepeated(Product& product, DecimalTexts& texts) {
        share(product.productType);
        share(product.defaultProductUnitId);
        share(product.unitName);
        share(product.defaultProductCategoryId);
        share(product.categoryName);
        share(product.defaultTaxCategoryId);
        share(product.manufactureName);
        share(product.locationId);
        share(product.dispStatus);
        share(product.productBalanceOption);
        share(product.productMaterialOption);
        for (QString& text : texts) share(text);
    }

private:
    QSet<QString> _texts;
};

/// Compares products with names by name alone (the first key of the list order).
struct DatabaseNameOrder {
    bool operator()(const Product& a, const QString& b) const { return beforeInDatabaseOrder(a.productName, b); }
    bool operator()(const QString& a, const Product& b) const { return beforeInDatabaseOrder(a, b.productName); }
};

/// The place of the product `productId`, listed under `name`, in `list`
/// (in database order): looked for among the products of that name, and
/// along the whole list only should it not be there.
std::optional<std::size_t> listedPosition(const OrderedProducts& list, const QString& productId,
                                          const QString& name) {
    const auto sameName = std::equal_range(list.begin(), list.end(), name, DatabaseNameOrder{});
    for (auto it = sameName.first; it != sameName.second; ++it) {
        if (it->productId == productId) return static_cast<std::size_t>(it - list.begin());
    }
    const auto any = std::find_if(list.begin(), list.end(), [&](const Product& p) { return p.productId == productId; });
    if (any == list.end()) return std::nullopt;
    return static_cast<std::size_t>(any - list.begin());
}

bool shownForSale(const Product& product) {
    return product.dispStatus.size() == 1 && product.dispStatus.front() == u'1';
}

}  // namespace

struct ProductListCache::Entry {
    std::uint64_t changeCount = 0;
    /// Every product in list order; a write moves slot numbers, not products.
    OrderedProducts all;
    /// The decimal texts of each product, by its slot in `all`.
    std::vector<DecimalTexts> texts;
    /// The name each listed product is listed under, by id: a product is
    /// found by a binary search of its name rather than a walk of the list.
    QHash<QString, QString> names;
    /// The positions of the products offered for sale; filled on first use,
    /// so a write with only the whole list open does not walk every product.
    mutable std::optional<std::vector<std::uint32_t>> active;
    mutable std::optional<std::vector<std::uint32_t>> sale;  ///< filled on first use
    mutable std::optional<ProductSearchIndex> saleIndex;     ///< filled on first use
    /// Every product with its keys; filled on first use. A write only notes
    /// its product here, with the name the index lists it under (none: not
    /// listed); the index is patched when next read, once the lists that
    /// showed the old one have let it go.
    mutable std::optional<ProductSearchIndex> allIndex;
    struct PendingRewrite {
        QString productId;
        std::optional<QString> indexedName;
    };
    mutable std::vector<PendingRewrite> allIndexPending;
    /// Which build allIndex is, the rewrites laid into it since, and the
    /// latest of them (the last one is rewrite number allIndexRewrites).
    mutable std::uint64_t allIndexBuild = 0;
    mutable std::uint64_t allIndexRewrites = 0;
    mutable std::vector<ProductIndexRewrite> allIndexLog;

    static constexpr std::size_t kRewriteLogSize = 512;

    std::optional<std::size_t> positionOf(const QString& productId) const {
        const auto name = names.constFind(productId);
        if (name == names.cend()) return std::nullopt;
        return listedPosition(all, productId, *name);
    }

    /// allIndex with the noted writes laid in, each product as `all` holds
    /// it now and where the database lists it.
    const ProductSearchIndex& patchedAllIndex() const {
        for (const PendingRewrite& pending : allIndexPending) {
            const std::optional<std::size_t> now = positionOf(pending.productId);
            const std::optional<Product> product = now ? std::optional<Product>(all[*now]) : std::nullopt;
            const ProductSearchIndex::Moved placed = allIndex->rewrite(
                pending.productId, product, listedBefore, ProductSearchIndex::ListedAs{pending.indexedName});
            const ProductIndexRewrite moved{placed.from, placed.to};
            if (!moved.from && !moved.to) continue;
            allIndexLog.push_back(moved);
            ++allIndexRewrites;
            if (allIndexLog.size() > kRewriteLogSize) allIndexLog.erase(allIndexLog.begin());
        }
        allIndexPending.clear();
        return *allIndex;
    }

    void adoptAllIndex(ProductSearchIndex index, std::uint64_t build) const {
        allIndex = std::move(index);
        allIndexPending.clear();
        allIndexBuild = build;
        allIndexRewrites = 0;
        allIndexLog.clear();
    }

    const std::vector<std::uint32_t>& activePositions() const {
        if (!active) {
            std::vector<std::uint32_t> shown;
            for (std::size_t i = 0; i < all.size(); ++i) {
                if (shownForSale(all[i])) shown.push_back(static_cast<std::uint32_t>(i));
            }
            active = std::move(shown);
        }
        return *active;
    }

    /// Forgets what is made from `all` on first use, once it has changed.
    void forgetActive() {
        active.reset();
        sale.reset();
        saleIndex.reset();
    }
};

ProductListCache::ProductListCache(db::PosDatabase& database) : _database(database) {}

ProductListCache::~ProductListCache() = default;

ProductListCache::WriteHint::~WriteHint() {
    // A write that changed nothing, or more than its one statement, leaves
    // its announcement unproven: drop it.
    if (_cache->changeCount() == _changeCount) return;
    auto& hints = _cache->_hints;
    hints.erase(std::remove_if(hints.begin(), hints.end(), [&](const Hint& hint) { return hint.changeCount == _changeCount; }),
                hints.end());
}

ProductListCache::WriteHint ProductListCache::expectWrite(const QString& productId) {
    const std::uint64_t next = changeCount() + 1;
    // Announced before the write: a watcher is told while it runs.
    _hints.erase(std::remove_if(_hints.begin(), _hints.end(), [&](const Hint& hint) { return hint.changeCount >= next; }),
                 _hints.end());
    _hints.push_back(Hint{productId, next});
    if (_hints.size() > kHintsKept) _hints.erase(_hints.begin());
    return WriteHint(this, next);
}

std::optional<std::vector<QString>> ProductListCache::hintedSince(std::uint64_t since, std::uint64_t now) const {
    if (now <= since || now - since > kHintsKept) return std::nullopt;
    std::vector<QString> ids;
    for (std::uint64_t count = since + 1; count <= now; ++count) {
        const auto hint = std::find_if(_hints.begin(), _hints.end(), [&](const Hint& h) { return h.changeCount == count; });
        if (hint == _hints.end()) return std::nullopt;
        ids.push_back(hint->productId);
    }
    return ids;
}

std::uint64_t ProductListCache::changeCount() const {
    return _database.changeCount(_database.products().sqlName());
}

std::shared_ptr<ProductListCache::Entry> ProductListCache::load(const QString& locationId,
                                                                std::shared_ptr<Entry> previous) {
    ++_loads;
    if (!_indexesReady) _indexesReady = db::ProductStore::ensureIndexes(_database);
    const auto& table = _database.products();
    std::vector<db::Product> rows = _database.select<db::Product>(
        table,
        {.where = table.column(u"location_id").equals(locationId), .orderBy = listedOrder(table)});
    std::shared_ptr<Entry> entry = mapped(std::move(rows), std::move(previous));
    entry->changeCount = changeCount();
    return entry;
}

std::shared_ptr<ProductListCache::Entry> ProductListCache::mapped(std::vector<db::Product> rows,
                                                                  std::shared_ptr<Entry> previous) {
    // Products that did not change are taken over from the previous list
    // (moved when nobody else holds it) instead of being mapped again.
    QHash<QString, std::uint32_t> previousIndex;
    if (previous) {
        previousIndex.reserve(static_cast<qsizetype>(previous->all.size()));
        for (std::size_t i = 0; i < previous->all.size(); ++i) {
            previousIndex.insert(previous->all[i].productId, static_cast<std::uint32_t>(i));
        }
    }
    const bool movable = previous && previous.use_count() == 1;

    TextPool pool;
    auto entry = std::make_shared<Entry>();
    entry->all.reserve(rows.size());
    entry->texts.reserve(rows.size());
    entry->names.reserve(static_cast<qsizetype>(rows.size()));
    for (db::Product& row : rows) {
        const auto kept = previousIndex.constFind(row.productId);
        const std::uint32_t keptSlot = kept != previousIndex.cend() ? previous->all.slotAt(*kept) : 0;
        if (kept != previousIndex.cend() && sameAsRow(previous->all[*kept], previous->texts[keptSlot], row)) {
            entry->all.push_back(movable ? std::move(previous->all[*kept]) : previous->all[*kept]);
            entry->texts.push_back(movable ? std::move(previous->texts[keptSlot]) : previous->texts[keptSlot]);
        } else {
            DecimalTexts texts = decimalTexts(row);
            Product product = LocalProductRepository::fromRow(std::move(row));
            pool.shareRepeated(product, texts);
            entry->all.push_back(std::move(product));
            entry->texts.push_back(std::move(texts));
        }
        entry->names.insert(entry->all.back().productId, entry->all.back().productName);
    }
    return entry;
}

std::shared_ptr<ProductListCache::Entry> ProductListCache::readWithIndex(const QString& path,
                                                                         const QString& locationId) {
    try {
        db::PosDatabase database(path);
        db::ProductStore::ensureIndexes(database);
        const auto& table = database.products();
        std::shared_ptr<Entry> entry = mapped(
            database.select<db::Product>(table, {.where = table.column(u"location_id").equals(locationId),
                                                 .orderBy = listedOrder(table)}),
            nullptr);
        entry->allIndex.emplace(entry->all.toVector());
        entry->activePositions();  // made here too, not on the UI thread
        return entry;
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("db"), QStringLiteral("products could not be read on a worker; read on the UI thread"),
                  QString::fromUtf8(error.what()));
        return nullptr;
    }
}

bool ProductListCache::adoptRead(const QString& locationId, std::shared_ptr<Entry> read, std::uint64_t since) {
    // Read meanwhile on this thread (another list asked for it): that one stays.
    if (keptEntry(locationId)) return true;
    if (_database.inTransaction()) return false;
    const std::uint64_t now = changeCount();
    // Announced writes since are patched in by the next read, whether the
    // worker saw them or not (a patch reads the product's row again).
    if (now != since && !hintedSince(since, now)) return false;
    read->changeCount = since;
    ProductSearchIndex index = std::move(*read->allIndex);
    read->adoptAllIndex(std::move(index), ++_indexBuilds);
    _entries.insert(locationId, std::move(read));
    return true;
}

bool ProductListCache::readsOnWorker() const { return _database.isSharedFile(); }

QCoro::Task<> ProductListCache::keepOnWorker(QString locationId) {
    if (keeps(locationId)) co_return;
    if (!readsOnWorker() || _database.inTransaction() || !_database.isOpen()) {
        entry(locationId);
        co_return;
    }
    const QString path = _database.path();
    std::weak_ptr<ProductListCache> weak = weak_from_this();
    for (int round = 0; round < 3; ++round) {
        const std::uint64_t since = changeCount();
        // Handed over whole, the kept list has no other holder and a write
        // patches it in place instead of copying a whole store.
        auto reading = handedOverFromWorker([path, locationId] { return readWithIndex(path, locationId); });
        std::shared_ptr<Entry> read = co_await reading;
        const std::shared_ptr<ProductListCache> self = weak.lock();
        if (!self || !read) co_return;
        ++self->_loads;
        if (self->adoptRead(locationId, std::move(read), since)) co_return;
    }
    // Products kept changing unannounced: the next read reads them here.
}

void ProductListCache::patch(Entry& entry, const QString& locationId, const QString& productId) {
    const std::optional<std::size_t> from = entry.positionOf(productId);
    if (entry.allIndex) {
        // Past a few hundred unread writes a fresh build is as cheap.
        if (entry.allIndexPending.size() >= 256) {
            entry.allIndex.reset();
            entry.allIndexPending.clear();
            entry.allIndexLog.clear();
        } else if (std::none_of(entry.allIndexPending.begin(), entry.allIndexPending.end(),
                                [&](const Entry::PendingRewrite& pending) { return pending.productId == productId; })) {
            // The index lists the product as `all` did before this write.
            entry.allIndexPending.push_back(
                {productId, from ? std::optional<QString>(entry.all[*from].productName) : std::nullopt});
        }
    }
    const auto& table = _database.products();
    std::optional<db::Product> row =
        _database.selectSingleOrNone<db::Product>(table, {.where = table.column(u"product_id").equals(productId)});
    if (row && row->locationId == locationId) {
        DecimalTexts texts = decimalTexts(*row);
        Product product = LocalProductRepository::fromRow(std::move(*row));
        entry.names.insert(productId, product.productName);
        const std::size_t to = sortedPlaceAfterLeaving(entry.all, product, from, listedBefore);
        if (from) {
            entry.all.move(*from, to);
            entry.all[to] = std::move(product);
            entry.texts[entry.all.slotAt(to)] = std::move(texts);
        } else {
            const std::uint32_t slot = entry.all.insert(to, std::move(product));
            if (slot == entry.texts.size()) {
                entry.texts.push_back(std::move(texts));
            } else {
                entry.texts[slot] = std::move(texts);
            }
        }
    } else if (from) {
        entry.names.remove(productId);
        entry.texts[entry.all.erase(*from)] = {};
    }
    entry.forgetActive();
}

std::shared_ptr<ProductListCache::Entry> ProductListCache::keptEntry(const QString& locationId) {
    const auto found = _entries.find(locationId);
    if (found == _entries.end() || !*found) return nullptr;
    std::shared_ptr<Entry>& slot = *found;
    const std::uint64_t now = changeCount();
    if (slot->changeCount == now) return slot;
    // What a transaction sees of changed products may still be rolled back.
    if (_database.inTransaction()) return nullptr;
    const std::optional<std::vector<QString>> written = hintedSince(slot->changeCount, now);
    if (!written) return nullptr;
    // A reader may still hold the kept list: patch a copy then.
    if (slot.use_count() > 1) slot = std::make_shared<Entry>(*slot);
    for (const QString& productId : *written) patch(*slot, locationId, productId);
    slot->changeCount = now;
    ++_patches;
    return slot;
}

std::shared_ptr<const ProductListCache::Entry> ProductListCache::entry(const QString& locationId) {
    if (std::shared_ptr<Entry> kept = keptEntry(locationId)) return kept;
    if (_database.inTransaction()) return load(locationId, nullptr);
    std::shared_ptr<Entry>& slot = _entries[locationId];
    slot = load(locationId, std::move(slot));
    return slot;
}

bool ProductListCache::keeps(const QString& locationId) {
    return keptEntry(locationId) != nullptr;
}

const std::vector<std::uint32_t>& ProductListCache::salePositions(const Entry& kept) {
    if (!kept.sale) {
        const std::vector<std::uint32_t>& positions = kept.activePositions();
        std::vector<const Product*> active;
        active.reserve(positions.size());
        for (std::uint32_t index : positions) active.push_back(&kept.all[index]);
        std::vector<std::uint32_t> sale;
        for (std::size_t position : LocalProductRepository::saleListPositions(active)) {
            sale.push_back(positions[position]);
        }
        kept.sale = std::move(sale);
    }
    return *kept.sale;
}

std::vector<Product> ProductListCache::pick(const Entry& entry, const std::vector<std::uint32_t>& indexes) {
    std::vector<Product> products;
    products.reserve(indexes.size());
    for (std::uint32_t index : indexes) products.push_back(entry.all[index]);
    return products;
}

std::vector<Product> ProductListCache::all(const QString& locationId) {
    return entry(locationId)->all.toVector();
}

void ProductListCache::readAll(const QString& locationId, const std::function<void(const OrderedProducts&)>& read) {
    const std::shared_ptr<const Entry> kept = entry(locationId);
    read(kept->all);
}

std::vector<Product> ProductListCache::active(const QString& locationId) {
    const auto kept = entry(locationId);
    return pick(*kept, kept->activePositions());
}

std::vector<Product> ProductListCache::saleList(const QString& locationId) {
    const auto kept = entry(locationId);
    return pick(*kept, salePositions(*kept));
}

ProductSearchIndex ProductListCache::saleIndex(const QString& locationId) {
    const auto kept = entry(locationId);
    if (!kept->saleIndex) kept->saleIndex.emplace(pick(*kept, salePositions(*kept)));
    return *kept->saleIndex;
}

ProductSearchIndex ProductListCache::allIndex(const QString& locationId) {
    return markedAllIndex(locationId).index;
}

ProductListCache::MarkedIndex ProductListCache::markedAllIndex(const QString& locationId) {
    const auto kept = entry(locationId);
    if (!kept->allIndex) kept->adoptAllIndex(ProductSearchIndex(kept->all.toVector()), ++_indexBuilds);
    const ProductSearchIndex& index = kept->patchedAllIndex();
    return {index, kept->allIndexBuild, kept->allIndexRewrites};
}

std::optional<std::vector<ProductIndexRewrite>> ProductListCache::allIndexRewritesSince(const QString& locationId,
                                                                                         std::uint64_t build,
                                                                                         std::uint64_t rewrites) {
    const auto kept = entry(locationId);
    if (!kept->allIndex || kept->allIndexBuild != build || rewrites > kept->allIndexRewrites) return std::nullopt;
    kept->patchedAllIndex();
    const std::uint64_t unread = kept->allIndexRewrites - rewrites;
    if (unread > kept->allIndexLog.size()) return std::nullopt;
    return std::vector<ProductIndexRewrite>(kept->allIndexLog.end() - static_cast<std::ptrdiff_t>(unread),
                                            kept->allIndexLog.end());
}

bool ProductListCache::hasAllIndex(const QString& locationId) {
    const std::shared_ptr<const Entry> kept = keptEntry(locationId);
    return kept && kept->allIndex.has_value();
}

QCoro::Task<ProductSearchIndex> ProductListCache::allIndexOnWorker(QString locationId) {
    std::shared_ptr<const Entry> kept = entry(locationId);
    if (kept->allIndex) {
        ProductSearchIndex copy = kept->patchedAllIndex();  // co_return would move the kept one away
        co_return copy;
    }
    // The keys of a whole store take long: they are made on a worker from a
    // copy of the list, and kept only if the list is still the one read.
    std::weak_ptr<ProductListCache> weak = weak_from_this();
    std::vector<Product> products = kept->all.toVector();
    // Handed over whole, the kept index has no other holder and a write
    // patches it in place instead of copying a whole store.
    auto building = handedOverFromWorker(
        [products = std::move(products)]() mutable { return ProductSearchIndex(std::move(products)); });
    ProductSearchIndex built = co_await building;
    const auto self = weak.lock();
    if (!self) co_return built;
    const auto current = self->_entries.constFind(locationId);
    if (current != self->_entries.cend() && current->get() == kept.get() && !kept->allIndex &&
        kept->changeCount == self->changeCount())
        kept->adoptAllIndex(built, ++self->_indexBuilds);
    co_return built;
}

Observable<std::vector<Product>> ProductListCache::watchAll(const QString& locationId) {
    std::shared_ptr<ProductListCache> self = shared_from_this();
    return Observable<std::vector<Product>>([self, locationId](Observable<std::vector<Product>>::Listener listener) {
        // The listener is called at once and after every change of products,
        // with a copy of the kept list.
        return self->watchChanges().subscribe([self, locationId, listener](const int&) {
            listener(self->entry(locationId)->all.toVector());
        });
    });
}

Observable<int> ProductListCache::watchChanges() {
    return _database.watchQuery<int>({_database.products().sqlName()}, [] { return 0; });
}

}  // namespace vyk
