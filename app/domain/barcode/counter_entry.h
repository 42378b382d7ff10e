#pragma once

#include <functional>
#include <optional>

#include <QString>

#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/catalog/unit_barcode_hit.h"
#include "domain/search/product_search.h"

namespace vyk {

/// What the text of the product box resolved to: a product, with the unit
/// when it was found through a unit barcode; neither when nothing (or more
/// than one product) was found.
struct CounterEntry {
    std::optional<Product> product{};
    std::optional<ProductUnitProduct> unit{};

    /// The entry that found nothing.
    static const CounterEntry& none();
};

/// Finds the displayed product (and unit) of a unit barcode; the product-unit
/// repository's findByBarcode bound to the location.
using UnitBarcodeLookup = std::function<std::optional<UnitBarcodeHit>(const QString& barcode)>;

/// Resolves the text typed or scanned into the product box, in order: an
/// exact product code; a unit barcode (the lookup gets the text as typed); the
/// one product whose folded name or code contains the folded text. Nothing,
/// or several name matches, give an entry without product (the caller then
/// shows the search results). Errors of the lookup reach the caller.
CounterEntry resolveCounterEntry(const ProductSearchIndex& products, const QString& text,
                                 const UnitBarcodeLookup& unitLookup);

}  // namespace vyk
