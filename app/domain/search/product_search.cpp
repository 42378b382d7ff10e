#include "domain/search/product_search.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "domain/search/sorted_list_moves.h"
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
    /// Where one product's keys lie in `joined`.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    /// The first product with one lower-case code, by rank, and how many
    /// products have that code.
    struct CodeFirst {
        std::uint64_t rank = 0;
        std::size_t count = 0;
    };

    /// Gap between neighbouring ranks when they are laid out afresh.
    static constexpr std::uint64_t kRankGap = std::uint64_t(1) << 20;

    /// The products in list order; their keys, spans and summaries are kept
    /// by slot (see OrderedProducts), so a write moves none of them.
    OrderedProducts products;
    std::vector<ProductSearchKeys> keys;
    /// A number per product, by position, that grows along the list and stays with the
    /// product while others come and go: the code table names products by
    /// rank, so a one-product write does not shift every code's place.
    std::vector<std::uint64_t> ranks;
    /// Lower-case code → its first product.
    QHash<QString, CodeFirst> byLowerCode;
    /// Every product's name and code key, each followed by kKeyEnd, one
    /// product after the other: searching contiguous text is much faster than
    /// visiting every key's own buffer. A rewritten product's keys are
    /// appended; the text they replace stays unused until `joined` is
    /// compacted.
    QString joined;
    std::size_t unusedInJoined = 0;
    /// Where each product's keys lie in `joined`, by slot.
    std::vector<Span> spans;
    std::vector<KeySummary> summaries;

    Span append(const ProductSearchKeys& keys) {
        const auto begin = static_cast<std::size_t>(joined.size());
        joined += keys.name + kKeyEnd + keys.code + kKeyEnd;
        return {begin, static_cast<std::size_t>(joined.size())};
    }

    static KeySummary summaryOf(const ProductSearchKeys& keys) {
        KeySummary summary{};
        summarise(summary, keys.name);
        summarise(summary, keys.code);
        return summary;
    }

    /// Lays every product's keys out again, in list order, dropping the
    /// text of rewritten products.
    void compact() {
        QString fresh;
        fresh.reserve(static_cast<qsizetype>(joined.size() - unusedInJoined));
        joined.swap(fresh);
        unusedInJoined = 0;
        for (std::size_t i = 0; i < products.size(); ++i) {
            const std::uint32_t slot = products.slotAt(i);
            spans[slot] = append(keys[slot]);
        }
    }

    /// Moves the product at `from` (if any) to `to` (if any) in every
    /// list: `to` is its place once it has left `from`.
    void place(std::optional<std::size_t> from, std::optional<std::size_t> to, const Product* product);
    /// The position of the product with `rank`, which must be listed.
    std::size_t positionOf(std::uint64_t rank) const {
        return static_cast<std::size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank) - ranks.begin());
    }
    /// A rank for a product coming to `to` in `ranks`, between its
    /// neighbours; ranks are laid out afresh when they leave no room.
    std::uint64_t rankFor(std::size_t to);
    /// The rank of the first product with `code`, looked for along the list.
    std::uint64_t firstRankOf(const QString& code) const;
};

void ProductSearchIndex::Data::place(std::optional<std::size_t> from, std::optional<std::size_t> to,
                                     const Product* product) {
    QString leftCode;
    bool leftWasFirst = false;
    if (from) {
        const std::uint32_t slot = products.slotAt(*from);
        leftCode = keys[slot].lowerCode;
        unusedInJoined += spans[slot].end - spans[slot].begin;
        CodeFirst& left = byLowerCode[leftCode];
        --left.count;
        leftWasFirst = left.rank == ranks[*from];
        ranks.erase(ranks.begin() + static_cast<std::ptrdiff_t>(*from));
    }
    if (from && !to) {
        const std::uint32_t freed = products.erase(*from);
        keys[freed] = {};
        spans[freed] = {};
        summaries[freed] = {};
    }
    std::optional<std::uint64_t> newRank;
    QString newCode;
    if (to) {
        ProductSearchKeys made = ProductSearchKeys::of(*product);
        newCode = made.lowerCode;
        const Span span = append(made);
        const KeySummary summary = summaryOf(made);
        std::uint32_t slot = 0;
        if (from) {
            products.move(*from, *to);
            slot = products.slotAt(*to);
            products[*to] = *product;
        } else {
            slot = products.insert(*to, *product);
            if (slot == keys.size()) {
                keys.emplace_back();
                spans.emplace_back();
                summaries.emplace_back();
            }
        }
        keys[slot] = std::move(made);
        spans[slot] = span;
        summaries[slot] = summary;
        newRank = rankFor(*to);
        ranks.insert(ranks.begin() + static_cast<std::ptrdiff_t>(*to), *newRank);
        CodeFirst& coming = byLowerCode[newCode];
        ++coming.count;
        if (coming.count == 1) {
            coming.rank = *newRank;
        } else if (!(from && leftWasFirst && leftCode == newCode)) {
            coming.rank = std::min(coming.rank, *newRank);
        } else {
            coming.rank = firstRankOf(newCode);
        }
    }
    // Only the code that left may need its first product found again, and
    // only while other products still share it.
    if (from && !(to && leftCode == newCode)) {
        const auto left = byLowerCode.find(leftCode);
        if (left->count == 0) {
            byLowerCode.erase(left);
        } else if (leftWasFirst) {
            left->rank = firstRankOf(leftCode);
        }
    }
}

std::uint64_t ProductSearchIndex::Data::rankFor(std::size_t to) {
    const std::uint64_t below = to > 0 ? ranks[to - 1] : 0;
    const bool roomAbove = below < std::numeric_limits<std::uint64_t>::max() - 2 * kRankGap;
    const std::uint64_t above = to < ranks.size() ? ranks[to] : (roomAbove ? below + 2 * kRankGap : below);
    if (above - below >= 2) return below + (above - below) / 2;
    // No room: every product gets a fresh rank and the code table follows.
    std::vector<std::uint64_t> fresh(ranks.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) fresh[i] = (i < to ? i + 1 : i + 2) * kRankGap;
    for (CodeFirst& first : byLowerCode) {
        const std::size_t at = positionOf(first.rank);
        // A rank no longer listed (the product that left) is looked up again later.
        first.rank = at < ranks.size() && ranks[at] == first.rank ? fresh[at] : 0;
    }
    ranks.swap(fresh);
    return (to + 1) * kRankGap;
}

std::uint64_t ProductSearchIndex::Data::firstRankOf(const QString& code) const {
    for (std::size_t i = 0; i < products.size(); ++i)
        if (keys[products.slotAt(i)].lowerCode == code) return ranks[i];
    return 0;
}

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
    data->products = OrderedProducts(std::move(products));
    const std::size_t count = data->products.size();
    const bool given = keys.size() == count;
    if (given) {
        data->keys = std::move(keys);
    } else {
        data->keys.reserve(count);
    }
    data->spans.reserve(count);
    data->summaries.reserve(count);
    data->byLowerCode.reserve(static_cast<qsizetype>(count));
    data->ranks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ProductSearchKeys& keys =
            given ? data->keys[i] : data->keys.emplace_back(ProductSearchKeys::of(data->products[i]));
        const std::uint64_t rank = (i + 1) * Data::kRankGap;
        data->ranks.push_back(rank);
        Data::CodeFirst& first = data->byLowerCode[keys.lowerCode];
        if (first.count++ == 0) first.rank = rank;
        data->spans.push_back(data->append(keys));
        data->summaries.push_back(Data::summaryOf(keys));
    }
    _data = std::move(data);
}

const OrderedProducts& ProductSearchIndex::products() const {
    return _data->products;
}

const ProductSearchKeys& ProductSearchIndex::keys(std::size_t index) const {
    if (index >= _data->products.size()) throw std::out_of_range("ProductSearchIndex::keys");
    return _data->keys[_data->products.slotAt(index)];
}

ProductSearchIndex::Moved ProductSearchIndex::rewrite(const QString& productId, const std::optional<Product>& product,
                                                     const std::function<bool(const Product&, const Product&)>& before,
                                                     const std::optional<ListedAs>& listed) {
    // Copies made before keep what they saw: a shared index is copied once.
    if (_data.use_count() > 1) _data = std::make_shared<Data>(*_data);
    Data& data = *_data;
    std::optional<std::size_t> from;
    const auto isIt = [&](const Product& kept) { return kept.productId == productId; };
    if (listed && listed->name) {
        // The list is in `before` order: only the products of that name are read.
        Product probe;
        probe.productName = *listed->name;
        probe.productId = productId;
        const auto sameName = std::equal_range(data.products.begin(), data.products.end(), probe, before);
        const auto found = std::find_if(sameName.first, sameName.second, isIt);
        if (found != sameName.second) from = static_cast<std::size_t>(found - data.products.begin());
    }
    if (!from && !(listed && !listed->name)) {
        const auto old = std::find_if(data.products.begin(), data.products.end(), isIt);
        if (old != data.products.end()) from = static_cast<std::size_t>(old - data.products.begin());
    }
    std::optional<std::size_t> to;
    if (product) to = sortedPlaceAfterLeaving(data.products, *product, from, before);
    data.place(from, to, product ? &*product : nullptr);
    // Replaced keys are dropped once they outweigh the ones in use.
    if (data.unusedInJoined > static_cast<std::size_t>(data.joined.size()) / 2) data.compact();
    return {from, to};
}

std::optional<Product> ProductSearchIndex::matchExactCode(const QString& text) const {
    const QString key = vnSearchKey(text.trimmed());
    if (key.isEmpty()) return std::nullopt;
    const auto it = _data->byLowerCode.constFind(key);
    if (it == _data->byLowerCode.cend()) return std::nullopt;
    return _data->products[_data->positionOf(it->rank)];
}

std::vector<std::size_t> ProductSearchIndex::matching(const QString& key, std::optional<std::size_t> limit) const {
    std::vector<std::size_t> result;
    const OrderedProducts& products = _data->products;
    const std::size_t count = products.size();
    const std::size_t cap = limit.value_or(count);
    if (key.contains(kKeyEnd)) {  // cannot come from typed text; kept correct anyway
        for (std::size_t i = 0; i < count && result.size() < cap; ++i)
            if (_data->keys[products.slotAt(i)].matches(key)) result.push_back(i);
        return result;
    }
    KeySummary query{};
    summarise(query, key);
    const std::u16string_view joined = viewOf(_data->joined);
    const std::u16string_view needle = viewOf(key);
    for (std::size_t i = 0; i < count && result.size() < cap; ++i) {
        const std::uint32_t slot = products.slotAt(i);
        if (!covers(_data->summaries[slot], query)) continue;
        const Data::Span span = _data->spans[slot];
        // The key holds no kKeyEnd, so a hit never spans the name and the code.
        if (joined.substr(span.begin, span.end - span.begin).find(needle) != std::u16string_view::npos)
            result.push_back(i);
    }
    return result;
}

}  // namespace vyk
