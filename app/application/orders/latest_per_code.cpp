#include "application/orders/latest_per_code.h"

#include <QSet>
#include <algorithm>
#include <limits>

namespace vyk {

std::vector<SaleDocument> latestPerCode(std::vector<SaleDocument> documents) {
    const auto stampOf = [](const SaleDocument& document) -> std::int64_t {
        return document.updDttm ? document.updDttm->microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
    };
    std::stable_sort(documents.begin(), documents.end(), [&stampOf](const SaleDocument& a, const SaleDocument& b) {
        const std::int64_t left = stampOf(a);
        const std::int64_t right = stampOf(b);
        if (left != right) return right < left;
        return b.code.value_or(QString()) < a.code.value_or(QString());
    });
    std::vector<SaleDocument> kept;
    kept.reserve(documents.size());
    QSet<QString> seen;
    for (SaleDocument& document : documents) {
        const QString key = document.code ? document.code->trimmed().toUpper() : QString();
        if (!key.isEmpty()) {
            if (seen.contains(key)) continue;
            seen.insert(key);
        }
        kept.push_back(std::move(document));
    }
    return kept;
}

}  // namespace vyk
