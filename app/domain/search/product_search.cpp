#include "domain/search/product_search.h"

#include <QHash>
#include <array>
#include <cstdint>
#include <string_view>

#include "domain/search/vn_search_key.h"

namespace vyk {

namespace {

/// Ends every key in the joined text; no search key of typed text holds it.
constexpr char16_t kKeyEnd = u'\0';

/// A 256-bit summary of the characters and character pairs of a product's
/// keys. A key can only occur in the product when every bit of its own
/// summary is set there, which rules out most products before any text is
/// compared.
using KeySummary = std::array<quint64, 4>;

void addToSummary(KeySummary& summary, std::uint32_t value) {
    const std::uint32_t bit = (value * 2654435761u) >> 24;  // 0..255
    summary[bit >> 6] |= quint64(1) << (bit & 63);
}

void summarise(KeySummary& summary, QStringView key) {
    for (qsizetype i = 0; i < key.size(); ++i) {
        const std::uint32_t c = key[i].unicode();
        addToSummary(summary, c);
        if (i + 1 < key.size()) addToSummary(summary, (c << 16) ^ key[i + 1].unicode() ^ 0x9E37u);
    }
}

bool covers(const KeySummary& product, const KeySummary& query) {
    return (product[0] & query[0]) == query[0] && (product[1] & query[1]) == query[1] &&
           (product[2] & query[2]) == query[2] && (product[3] & query[3]) == query[3];
}

std::u16string_view viewOf(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

struct ProductSearchIndex::Data {
    std::vector<Product> products;
    std::vector<ProductSearchKeys> keys;
    /// Lower-case code → index of the first product with that code.
    QHash<QString, std::size_t> byLowerCode;
    /// Every product's name and code key, each followed by kKeyEnd, one
    /// product after the other: searching contiguous text is much faster than
    /// visiting every key's own buffer.
    QString joined;
    /// Where each product's keys start in `joined`, and one past the end.
    std::vector<std::size_t> starts;
    std::vector<KeySummary> summaries;
};

ProductSearchKeys ProductSearchKeys::of(const Product& product) {
    return {
        .name = vnSearchKey(product.productName),
        .code = vnSearchKey(product.productCode),
        .lowerCode = product.productCode.toLower(),
    };
}

bool productMatchesSearchKey(const Product& product, const QString& key) {
    return vnSearchKey(product.productName).contains(key) || vnSearchKey(product.productCode).contains(key);
}

std::optional<Product> matchProductByExactCode(const std::vector<Product>& products, const QString& text) {
    const QString key = vnSearchKey(text.trimmed());
    if (key.isEmpty()) return std::nullopt;
    for (const Product& product : products)
        if (product.productCode.toLower() == key) return product;
    return std::nullopt;
}

ProductSearchIndex::ProductSearchIndex() : ProductSearchIndex(std::vector<Product>()) {}

ProductSearchIndex::ProductSearchIndex(std::vector<Product> products)
    : ProductSearchIndex(std::move(products), std::vector<ProductSearchKeys>()) {}

ProductSearchIndex::ProductSearchIndex(std::vector<Product> products, std::vector<ProductSearchKeys> keys) {
    auto data = std::make_shared<Data>();
    data->products = std::move(products);
    const std::size_t count = data->products.size();
    const bool given = keys.size() == count;
    if (given) {
        data->keys = std::move(keys);
    } else {
        data->keys.reserve(count);
    }
    data->starts.reserve(count + 1);
    data->summaries.reserve(count);
    data->byLowerCode.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ProductSearchKeys& keys =
            given ? data->keys[i] : data->keys.emplace_back(ProductSearchKeys::of(data->products[i]));
        if (!data->byLowerCode.contains(keys.lowerCode)) data->byLowerCode.insert(keys.lowerCode, i);
        data->starts.push_back(static_cast<std::size_t>(data->joined.size()));
        data->joined += keys.name + kKeyEnd + keys.code + kKeyEnd;
        KeySummary& summary = data->summaries.emplace_back();
        summarise(summary, keys.name);
        summarise(summary, keys.code);
    }
    data->starts.push_back(static_cast<std::size_t>(data->joined.size()));
    _data = std::move(data);
}

const std::vector<Product>& ProductSearchIndex::products() const {
    return _data->products;
}

const ProductSearchKeys& ProductSearchIndex::keys(std::size_t index) const {
    return _data->keys.at(index);
}

ProductSearchIndex ProductSearchIndex::withProductRewritten(std::vector<Product> products, const QString& productId) const {
    // The lists differ only by that product taken out and put back (or not),
    // so every other product keeps the keys it has, in the same order.
    std::vector<ProductSearchKeys> keys;
    keys.reserve(products.size());
    std::size_t old = 0;
    const std::size_t oldCount = _data->products.size();
    for (const Product& product : products) {
        while (old < oldCount && _data->products[old].productId == productId &&
               product.productId != productId)
            ++old;
        if (product.productId == productId || old >= oldCount || _data->products[old].productId != product.productId) {
            keys.push_back(ProductSearchKeys::of(product));
            if (old < oldCount && _data->products[old].productId == product.productId) ++old;
            continue;
        }
        keys.push_back(_data->keys[old++]);
    }
    return ProductSearchIndex(std::move(products), std::move(keys));
}

std::optional<Product> ProductSearchIndex::matchExactCode(const QString& text) const {
    const QString key = vnSearchKey(text.trimmed());
    if (key.isEmpty()) return std::nullopt;
    const auto it = _data->byLowerCode.constFind(key);
    if (it == _data->byLowerCode.cend()) return std::nullopt;
    return _data->products[*it];
}

std::vector<std::size_t> ProductSearchIndex::matching(const QString& key, std::optional<std::size_t> limit) const {
    std::vector<std::size_t> result;
    const std::size_t count = _data->keys.size();
    const std::size_t cap = limit.value_or(count);
    if (key.contains(kKeyEnd)) {  // cannot come from typed text; kept correct anyway
        for (std::size_t i = 0; i < count && result.size() < cap; ++i)
            if (_data->keys[i].matches(key)) result.push_back(i);
        return result;
    }
    KeySummary query{};
    summarise(query, key);
    const std::u16string_view joined = viewOf(_data->joined);
    const std::u16string_view needle = viewOf(key);
    for (std::size_t i = 0; i < count && result.size() < cap; ++i) {
        if (!covers(_data->summaries[i], query)) continue;
        const std::size_t start = _data->starts[i];
        // The key holds no kKeyEnd, so a hit never spans the name and the code.
        if (joined.substr(start, _data->starts[i + 1] - start).find(needle) != std::u16string_view::npos)
            result.push_back(i);
    }
    return result;
}

}  // namespace vyk
