#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include "domain/catalog/product.h"
#include "domain/observable.h"
#include "domain/search/ordered_products.h"
#include "domain/search/product_search.h"

namespace vyk {

namespace db {
class PosDatabase;
struct Product;
}  // namespace db

/// Where one rewrite moved a product in a kept index of every product: its
/// row before (none for a new product) and after (none when it left).
struct ProductIndexRewrite {
    std::optional<std::size_t> from;
    std::optional<std::size_t> to;
};

/// The mapped products of each location, kept between reads so that lists
/// are not rebuilt from every row on each request.
///
/// A kept list is stale as soon as a write through the database object has
/// changed products (the database's change count of the table moved). The
/// next read then either patches it, when the only change since is the one
/// announced with expectWrite (products written or deleted by id), or
/// loads the location again, mapping only the rows that differ from what it
/// held. Reads inside an open transaction use a kept list only while
/// products are unchanged; otherwise they read the database and keep
/// nothing, since what they see may still be rolled back.
///
/// Writes that bypass the change count (a raw statement not run as a raw
/// update) are not seen, exactly as watch streams do not see them.
class ProductListCache : public std::enable_shared_from_this<ProductListCache> {
public:
    explicit ProductListCache(db::PosDatabase& database);
    ~ProductListCache();
    ProductListCache(const ProductListCache&) = delete;
    ProductListCache& operator=(const ProductListCache&) = delete;

    /// Every product of the location, whatever its status, by name.
    std::vector<Product> all(const QString& locationId);
    /// Hands `read` the kept list of every product of the location (as all()
    /// gives it) without copying it; valid for the call only.
    void readAll(const QString& locationId, const std::function<void(const OrderedProducts&)>& read);
    /// The products of the location offered for sale (status "1"), by name.
    std::vector<Product> active(const QString& locationId);
    /// The active products with one product per name and price (see
    /// LocalProductRepository::saleListPositions).
    std::vector<Product> saleList(const QString& locationId);
    /// The sale list with the search keys of its products, built once per
    /// kept list (copies share it).
    ProductSearchIndex saleIndex(const QString& locationId);
    /// Every product of the location with its search keys, built once per
    /// kept list; a one-product write patches it (only that product's keys
    /// are made again).
    ProductSearchIndex allIndex(const QString& locationId);
    /// allIndex, with a first build made on a worker so the UI thread never
    /// waits for the keys of a whole store.
    QCoro::Task<ProductSearchIndex> allIndexOnWorker(QString locationId);
    /// allIndex with its mark: which build of the index it is and how many
    /// rewrites have been laid into that build.
    struct MarkedIndex {
        ProductSearchIndex index;
        std::uint64_t build = 0;
        std::uint64_t rewrites = 0;
    };
    MarkedIndex markedAllIndex(const QString& locationId);
    /// The rewrites laid into the location's index after the mark `build`,
    /// `rewrites`, oldest first: a list showing that mark lays the index over
    /// its rows with them. Nullopt when the index was built again since or
    /// they are no longer kept.
    std::optional<std::vector<ProductIndexRewrite>> allIndexRewritesSince(const QString& locationId,
                                                                          std::uint64_t build,
                                                                          std::uint64_t rewrites);
    /// Whether the location's index of every product is kept, so allIndex
    /// serves it without building it here. Never reads the database.
    bool hasAllIndex(const QString& locationId);
    /// Whether the location's list is kept, so a read of it does not go to
    /// the database (at most a kept list is patched). Never reads the database.
    bool keeps(const QString& locationId);
    /// Whether keepOnWorker reads on a worker: the database is a file another
    /// connection can open (an in-memory one is read here).
    bool readsOnWorker() const;
    /// Makes the location's list and its index of every product kept, with
    /// the rows read, mapped and indexed on a worker over a connection of its
    /// own, so the UI thread never waits for a whole store. The read is kept
    /// only if products did not change meanwhile, or changed only by announced
    /// writes (then patched in); otherwise it reads again, a few times at most.
    /// Without a worker (see readsOnWorker), the list is read here.
    QCoro::Task<> keepOnWorker(QString locationId);
    /// all() now and after every change of products (a copy each time: a
    /// list over a whole store reads the kept one on watchChanges instead).
    Observable<std::vector<Product>> watchAll(const QString& locationId);
    /// Tells the listener now and after every change of products; the kept
    /// lists are read (and patched) when next asked for.
    Observable<int> watchChanges();

    /// Announces that the next change of products is the write (insert,
    /// update or delete) of this one product, so kept lists can be patched
    /// instead of loaded again. Inside a transaction too: the patch reads the
    /// product's row once the change is read, so a rollback is read as well.
    /// When the guard goes, an announced write that did not change products
    /// exactly once is forgotten.
    class WriteHint {
    public:
        WriteHint(WriteHint&&) = delete;
        ~WriteHint();

    private:
        friend class ProductListCache;
        WriteHint(ProductListCache* cache, std::uint64_t changeCount) : _cache(cache), _changeCount(changeCount) {}
        ProductListCache* _cache;
        std::uint64_t _changeCount;
    };
    [[nodiscard]] WriteHint expectWrite(const QString& productId);

    /// Times a location was loaded from the database, and times a kept list
    /// was patched (for tests).
    std::int64_t loads() const { return _loads; }
    std::int64_t patches() const { return _patches; }

private:
    struct Entry;
    /// Announcements kept: more unread changes than this load the list again.
    static constexpr std::size_t kHintsKept = 64;
    struct Hint {
        QString productId;
        std::uint64_t changeCount = 0;
    };

    std::shared_ptr<const Entry> entry(const QString& locationId);
    /// The kept list of the location, patched when only announced writes
    /// changed products since; null when it would have to be read.
    std::shared_ptr<Entry> keptEntry(const QString& locationId);
    /// The mapped list of `rows` (in list order), taking over the unchanged
    /// products of `previous`.
    static std::shared_ptr<Entry> mapped(std::vector<db::Product> rows, std::shared_ptr<Entry> previous);
    /// The location's list with its index of every product, read over a
    /// connection of its own to the file at `path` (on a worker); null when
    /// it could not be read.
    static std::shared_ptr<Entry> readWithIndex(const QString& path, const QString& locationId);
    /// Keeps a list read on a worker while products stood at `since`; false
    /// when a change since was not announced (it must be read again).
    bool adoptRead(const QString& locationId, std::shared_ptr<Entry> read, std::uint64_t since);
    /// The ids announced for every change of products after `since` up to
    /// `now`, in write order; nullopt when one change was not announced.
    std::optional<std::vector<QString>> hintedSince(std::uint64_t since, std::uint64_t now) const;
    std::shared_ptr<Entry> load(const QString& locationId, std::shared_ptr<Entry> previous);
    void patch(Entry& entry, const QString& locationId, const QString& productId);
    std::uint64_t changeCount() const;
    static const std::vector<std::uint32_t>& salePositions(const Entry& entry);
    static std::vector<Product> pick(const Entry& entry, const std::vector<std::uint32_t>& indexes);

    db::PosDatabase& _database;
    QHash<QString, std::shared_ptr<Entry>> _entries;
    /// Announced writes, each with the change count its statement brought
    /// products to; only the latest few are kept.
    std::vector<Hint> _hints;
    std::uint64_t _indexBuilds = 0;
    std::int64_t _loads = 0;
    std::int64_t _patches = 0;
    bool _indexesReady = false;
};

}  // namespace vyk
