#pragma once

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

#include "domain/barcode/scale_hit.h"
#include "domain/search/product_search.h"

namespace vyk {

/// The look-ups behind a submitted search text, built once per catalogue
/// snapshot so Enter costs a hash look-up instead of a pass over the list:
/// a scale label's item code against the exact product codes, and the text
/// in lower case against the codes and names in lower case (the first
/// product in list order wins, whichever of the two it matched on).
class ProductEntryTables {
public:
    ProductEntryTables() = default;
    explicit ProductEntryTables(ProductSearchIndex index);

    const ProductSearchIndex& index() const { return _index; }
    const OrderedProducts& products() const { return _index.products(); }

    /// The scale label in `text` matched to the first product whose code
    /// equals its item code exactly.
    std::optional<ScaleHit> resolveScaleLabel(const QString& text) const;
    /// The first product whose code or name in lower case equals `text`
    /// trimmed and in lower case; none for an empty text.
    std::optional<Product> exactCodeOrName(const QString& text) const;

private:
    ProductSearchIndex _index;
    QHash<QString, int> _byCode;        ///< exact code → first position
    QHash<QString, int> _byLowerText;   ///< lower-case code or name → first position
};

}  // namespace vyk
