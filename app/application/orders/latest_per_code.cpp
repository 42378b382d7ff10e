#include "application/orders/latest_per_code.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace vyk {

namespace {

std::int64_t latestStampOf(const SaleDocument& document) {
    return document.updDttm ? document.updDttm->microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::vector<SaleDocument> latestPerCode(std::vector<SaleDocument> documents) {
    // A document is large: sort small keys and move each document once.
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
        if (a.stamp != b.stamp) return b.stamp < a.stamp;
        return b.code < a.code;
    });
    std::vector<SaleDocument> kept;
    kept.reserve(documents.size());
    QSet<QString> seen;
    for (const Key& key : keys) {
        const QString folded = key.code.trimmed().toUpper();
        if (!folded.isEmpty()) {
            if (seen.contains(folded)) continue;
            seen.insert(folded);
        }
        kept.push_back(std::move(documents[key.index]));
    }
    return kept;
}

void sortNewestFirst(std::vector<SaleDocument>& documents) {
    std::vector<std::pair<std::int64_t, std::size_t>> keys;
    keys.reserve(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) keys.emplace_back(latestStampOf(documents[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return b.first < a.first; });
    std::vector<SaleDocument> sorted;
    sorted.reserve(documents.size());
    for (const auto& key : keys) sorted.push_back(std::move(documents[key.second]));
    documents = std::move(sorted);
}

}  // namespace vyk
