#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "domain/catalog/product.h"
#include "domain/observable.h"
#include "domain/repository/product_repository.h"
#include "domain/search/product_search.h"

namespace vyk {

namespace db {
class PosDatabase;
struct Product;
struct ProductsCompanion;
}  // namespace db

class ProductListCache;

/// The products of the local catalogue (table products). The mapped
/// products of each location are kept between reads and reloaded after a
/// change of the table (see ProductListCache).
class LocalProductRepository : public ProductRepository {
public:
    explicit LocalProductRepository(db::PosDatabase& database);
    ~LocalProductRepository() override;

    /// The location's products offered for sale (status "1"), by name
    /// (stored texts compared byte by byte).
    std::vector<Product> activeProducts(const QString& locationId) override;
    /// Every product of the location, whatever its status, by name: now and
    /// after every committed change of products.
    Observable<std::vector<Product>> watchAll(const QString& locationId) override;
    /// The note tags of a product's short description; empty for an empty id
    /// (without a query), an unknown product or no description.
    QStringList noteTags(const QString& productId) override;
    /// Inserts the product or overwrites every column of the stored one.
    void upsert(const Product& product) override;
    /// Deletes the product (its units stay); gives the number of rows removed.
    std::int64_t remove(const QString& productId) override;
    /// A new id for a product made on this terminal (prefix: the account
    /// number, "" when nobody is signed in).
    QString newLocalId(const QString& prefix) override;

    /// The list the sale screens offer: activeProducts() with one product per
    /// name and price (see saleListPositions).
    std::vector<Product> saleList(const QString& locationId);
    /// saleList() with the search keys of its products, kept with the list
    /// until products change, so searching does not fold every name again.
    ProductSearchIndex saleIndex(const QString& locationId);

    /// Every product of the location, whatever its status, by name (the
    /// kept list, as watchAll gives it).
    std::vector<Product> allProducts(const QString& locationId);
    /// Every product of the location (hidden ones too) with its search keys;
    /// see ProductListCache::allIndex and allIndexOnWorker.
    ProductSearchIndex allIndex(const QString& locationId);
    QCoro::Task<ProductSearchIndex> allIndexOnWorker(QString locationId);

    /// The kept lists behind this repository (their counters serve tests).
    const ProductListCache& listCache() const { return *_cache; }
    ProductListCache& listCache() { return *_cache; }

    /// The positions in `active` (in list order) of the products the sale
    /// list keeps. The key of a product is its name trimmed and lower-cased,
    /// "|" and its price as decimal text. The first product of a key stays,
    /// unless its code is blank and a later one of the key has a code: that
    /// one takes its place.
    static std::vector<std::size_t> saleListPositions(const std::vector<const Product*>& active);
    /// saleListPositions applied to a list.
    static std::vector<Product> saleListOf(const std::vector<Product>& active);

    /// The domain product of a row; unreadable decimals read as 0. No units.
    static Product fromRow(const db::Product& row);
    /// The same, taking over the row's texts.
    static Product fromRow(db::Product&& row);
    /// The change set of a product with all 23 columns present.
    static db::ProductsCompanion toCompanion(const Product& product);

private:
    db::PosDatabase& _database;
    std::shared_ptr<ProductListCache> _cache;
};

}  // namespace vyk
