#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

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
/// are not rebuilt from every row on each request. Any committed change of
/// the products table through the database object makes the kept lists
/// stale; the next read loads the location again and maps only the rows
/// that differ from what it held. Reads inside an open transaction go to the
/// database and leave the kept lists alone, since they may see uncommitted
/// rows.
///
/// Writes that bypass the change notices of the database object (a raw
/// statement not run as a raw update) are not seen, exactly as watch
/// streams do not see them.
class ProductListCache {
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
    /// LocalProductRepository::saleListOf).
    std::vector<Product> saleList(const QString& locationId);
    /// The sale list with the search keys of its products, built once per
    /// loaded list (copies share it).
    ProductSearchIndex saleIndex(const QString& locationId);

    /// Times a location was loaded from the database (for tests).
    std::int64_t loads() const { return _loads; }

private:
    struct Entry;

    const Entry& entry(const QString& locationId);
    std::shared_ptr<Entry> load(const QString& locationId, const Entry* previous);
    static const std::vector<std::uint32_t>& salePositions(const Entry& entry);
    static std::vector<Product> pick(const Entry& entry, const std::vector<std::uint32_t>& indexes);

    db::PosDatabase& _database;
    std::uint64_t _generation = 1;
    QHash<QString, std::shared_ptr<Entry>> _entries;
    std::shared_ptr<Entry> _scratch;
    std::int64_t _loads = 0;
    bool _indexesReady = false;
    Subscription _watch;
};

}  // namespace vyk
