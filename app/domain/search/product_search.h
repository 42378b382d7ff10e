#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "domain/catalog/product.h"
#include "domain/search/ordered_products.h"

namespace vyk {

/// The search keys of one product, computed once when a product list is
/// loaded rather than on every keystroke.
struct ProductSearchKeys {
    QString name{};       ///< vnSearchKey of the product name
    QString code{};       ///< vnSearchKey of the product code
    QString lowerCode{};  ///< the product code in lower case, not folded

    static ProductSearchKeys of(const Product& product);

    /// Whether the name or code key contains `key` (itself a search key).
    bool matches(const QString& key) const { return name.contains(key) || code.contains(key); }
};

/// Whether the folded name or code of `product` contains `key`, which must
/// already be a search key. Computes the keys: use ProductSearchIndex for lists.
bool productMatchesSearchKey(const Product& product, const QString& key);

/// The first product whose code in lower case equals the search key of
/// `text` trimmed; nullopt for an empty key or when none does.
std::optional<Product> matchProductByExactCode(const std::vector<Product>& products, const QString& text);

/// A product list with the search keys of every product kept beside it.
/// Cheap to copy: copies share the list and the keys.
class ProductSearchIndex {
public:
    ProductSearchIndex();
    explicit ProductSearchIndex(std::vector<Product> products);
    /// With keys already computed, one per product in order (other sizes are
    /// ignored and the keys computed).
    ProductSearchIndex(std::vector<Product> products, std::vector<ProductSearchKeys> keys);
    /// Writes one product in place: the product with `productId` leaves the
    /// list, and `product` (when given) goes in after every product it does
    /// not come `before`. Only that product's keys are made; the others keep
    /// theirs. Copies that share this index keep what they saw.
    /// Returns the product's row before (none when it was not listed) and
    /// after (none when it left).
    struct Moved {
        std::optional<std::size_t> from;
        std::optional<std::size_t> to;
    };
    /// Where the caller knows the product is listed: under `name` (looked
    /// for among the products of that name first), or nowhere when `name`
    /// is none. Without it the whole list is searched.
    struct ListedAs {
        std::optional<QString> name;
    };
    Moved rewrite(const QString& productId, const std::optional<Product>& product,
                  const std::function<bool(const Product&, const Product&)>& before,
                  const std::optional<ListedAs>& listed = std::nullopt);

    /// The products in list order (read by position like a vector).
    const OrderedProducts& products() const;
    std::size_t size() const { return products().size(); }
    const ProductSearchKeys& keys(std::size_t index) const;

    /// As matchProductByExactCode, through a table built once.
    std::optional<Product> matchExactCode(const QString& text) const;
    /// Indexes of the products whose keys contain `key` (a search key), in
    /// list order; at most `limit` when it is given.
    std::vector<std::size_t> matching(const QString& key, std::optional<std::size_t> limit = std::nullopt) const;

private:
    struct Data;
    std::shared_ptr<Data> _data;
};

}  // namespace vyk
