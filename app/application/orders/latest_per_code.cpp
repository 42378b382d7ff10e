/*
 * Orders sale documents newest first and, for the per-code variants, drops older documents with
 * the same code. The work is done on small sort keys that yield positions; the variants returning
 * or sorting documents then move each chosen one into a new vector.
 */
#include "application/orders/latest_per_code.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace vyk {

namespace {

// A missing date becomes the smallest possible stamp, so it sorts behind every dated document.
std::int64_t latestStampOf(const SaleDocument& document) {
    return document.updDttm ? document.updDttm->microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
}

/// The documents in `order`, each moved once.
std::vector<SaleDocument> latestTakenInOrder(std::vector<SaleDocument>& documents,
                                             const std::vector<std::size_t>& order) {
    std::vector<SaleDocument> taken;
    taken.reserve(order.size());
    // Moving empties the source, so a position may occur only once in the order.
    for (std::size_t index : order) taken.push_back(std::move(documents[index]));
    return taken;
}

}  // namespace

// Sorts first and filters second, so the first document met for a code is its newest. With "bl1"
// at stamp 5, "BL1 " at 9 and no code at 7, the sorted positions are 1, 2, 0; position 0 repeats
// the code and the result is 1, 2.
std::vector<std::size_t> latestPerCodeOrder(const std::vector<SaleDocument>& documents) {
    struct Key {
        std::int64_t stamp;
        QString code;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i)
        keys.push_back({latestStampOf(documents[i]), documents[i].code.value_or(QString()), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        // The operands are swapped to sort descending. Codes compare as text, so for equal stamps
        // "BL9" comes before "BL10".
        if (a.stamp != b.stamp) return b.stamp < a.stamp;
        return b.code < a.code;
    });
    std::vector<std::size_t> kept;
    kept.reserve(documents.size());
    QSet<QString> seen;
    seen.reserve(static_cast<qsizetype>(documents.size()));
    for (const Key& key : keys) {
        const QString folded = key.code.trimmed().toUpper();
        // Documents with a blank code are not duplicates of each other, so they skip the check.
        if (!folded.isEmpty()) {
            if (seen.contains(folded)) continue;
            seen.insert(folded);
        }
        kept.push_back(key.index);
    }
    return kept;
}

std::vector<SaleDocument> latestPerCode(std::vector<SaleDocument> documents) {
    const std::vector<std::size_t> order = latestPerCodeOrder(documents);
    return latestTakenInOrder(documents, order);
}

std::vector<std::size_t> newestFirstOrder(const std::vector<SaleDocument>& documents) {
    std::vector<std::pair<std::int64_t, std::size_t>> keys;
    keys.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) keys.emplace_back(latestStampOf(documents[i]), i);
    // The stable sort keeps equal stamps in their incoming order: stamps 3, none, 8, 3 give
    // positions 2, 0, 3, 1.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<std::size_t> order;
    order.reserve(keys.size());
    for (const auto& key : keys) order.push_back(key.second);
    return order;
}

void sortNewestFirst(std::vector<SaleDocument>& documents) {
    const std::vector<std::size_t> order = newestFirstOrder(documents);
    documents = latestTakenInOrder(documents, order);
}

}  // namespace vyk
