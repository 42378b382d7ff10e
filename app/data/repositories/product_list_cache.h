#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include "domain/catalog/product.h"
#include "domain/observable.h"
#include "domain/search/product_search.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The mapped products of each location, kept between reads so that lists
/// are not rebuilt from every row on each request.
///
/// A kept list is stale as soon as a write through the database object has
/// changed products (the database's change count of the table moved). The
/// next read then either patches it, when the only change since is the one
/// announced with expectWrite (one product written or deleted by id), or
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
    /// all() now and after every change of products, handed to the listener
    /// as the kept list itself (no copy).
    Observable<std::vector<Product>> watchAll(const QString& locationId);

    /// Announces that the next change of products is the write (insert,
    /// update or delete) of this one product, so kept lists can be patched
    /// instead of loaded again. Holds until the returned guard is destroyed;
    /// inside a transaction it announces nothing.
    class WriteHint {
    public:
        WriteHint(WriteHint&&) = delete;
        ~WriteHint();

    private:
        friend class ProductListCache;
        explicit WriteHint(ProductListCache* cache) : _cache(cache) {}
        ProductListCache* _cache;
    };
    [[nodiscard]] WriteHint expectWrite(const QString& productId);

    /// Times a location was loaded from the database, and times a kept list
    /// was patched (for tests).
    std::int64_t loads() const { return _loads; }
    std::int64_t patches() const { return _patches; }

private:
    struct Entry;
    struct Hint {
        QString productId;
        std::uint64_t changeCount = 0;
    };

    std::shared_ptr<const Entry> entry(const QString& locationId);
    std::shared_ptr<Entry> load(const QString& locationId, std::shared_ptr<Entry> previous);
    void patch(Entry& entry, const QString& locationId, const QString& productId);
    std::uint64_t changeCount() const;
    static const std::vector<std::uint32_t>& salePositions(const Entry& entry);
    static std::vector<Product> pick(const Entry& entry, const std::vector<std::uint32_t>& indexes);

    db::PosDatabase& _database;
    QHash<QString, std::shared_ptr<Entry>> _entries;
    std::optional<Hint> _hint;
    std::int64_t _loads = 0;
    std::int64_t _patches = 0;
    bool _indexesReady = false;
};

}  // namespace vyk
