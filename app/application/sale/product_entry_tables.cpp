/*
 * Builds two hash tables over one product index at construction and answers look-ups from them.
 * The values are positions in that index's own list, so tables and index belong together and a new
 * catalogue needs a new object.
 */
#include "application/sale/product_entry_tables.h"

#include "domain/barcode/scale_barcode.h"

namespace vyk {

ProductEntryTables::ProductEntryTables(ProductSearchIndex index) : _index(std::move(index)) {
    const auto& list = _index.products();
    _byCode.reserve(static_cast<qsizetype>(list.size()));
    _byLowerText.reserve(static_cast<qsizetype>(list.size() * 2));
    // The first position of a key stays: later products never take it.
    auto keepFirst = [](QHash<QString, int>& table, const QString& key, int position) {
        // QHash::insert replaces the value of a key already there, so without this test the last
        // product would win.
        if (!table.contains(key)) table.insert(key, position);
    };
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        const Product& product = list[static_cast<std::size_t>(i)];
        keepFirst(_byCode, product.productCode, i);
        keepFirst(_byLowerText, product.productCode.toLower(), i);
        // With product 0 named "Tea" and product 1 coded "TEA", the key "tea" stays at 0.
        keepFirst(_byLowerText, product.productName.toLower(), i);
    }
}

std::optional<ScaleHit> ProductEntryTables::resolveScaleLabel(const QString& text) const {
    const auto label = ScaleBarcode::parse(text);
    if (!label) return std::nullopt;
    const auto found = _byCode.constFind(label->itemCode);
    if (found == _byCode.constEnd()) return std::nullopt;
    // A label without a weight counts as quantity 1.
    return ScaleHit{.product = products()[static_cast<std::size_t>(*found)],
                    .quantity = label->weight.value_or(Decimal(1)),
                    .price = label->price};
}

std::optional<Product> ProductEntryTables::exactCodeOrName(const QString& text) const {
    const QString key = text.trimmed().toLower();
    // A product with an empty name is filed under the empty key, which blank input must not reach.
    if (key.isEmpty()) return std::nullopt;
    const auto found = _byLowerText.constFind(key);
    if (found == _byLowerText.constEnd()) return std::nullopt;
    return products()[static_cast<std::size_t>(*found)];
}

}  // namespace vyk
