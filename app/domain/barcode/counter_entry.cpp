/*
 * Turns the text of the product box into one product by trying lookups from the strictest to the
 * loosest and stopping at the first that answers.
 */
#include "domain/barcode/counter_entry.h"

#include "domain/search/vn_search_key.h"

namespace vyk {

const CounterEntry& CounterEntry::none() {
    static const CounterEntry entry;
    return entry;
}

CounterEntry resolveCounterEntry(const ProductSearchIndex& products, const QString& text,
                                 const UnitBarcodeLookup& unitLookup) {
    if (auto product = products.matchExactCode(text)) return CounterEntry{.product = std::move(product)};
    if (unitLookup) {
        if (auto hit = unitLookup(text)) return CounterEntry{.product = hit->product, .unit = hit->unit};
    }
    const QString key = vnSearchKey(text.trimmed());
    if (key.isEmpty()) return CounterEntry::none();
    // Two matches are enough to tell a unique product from an ambiguous text, so there is no need
    // to ask for more.
    const auto matches = products.matching(key, 2);
    if (matches.size() != 1) return CounterEntry::none();
    return CounterEntry{.product = products.products()[matches.front()]};
}

}  // namespace vyk
