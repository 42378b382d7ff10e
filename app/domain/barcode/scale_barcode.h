#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "domain/barcode/scale_hit.h"
#include "domain/catalog/product.h"
#include "domain/decimal.h"

namespace vyk {

/// A weighing-scale EAN-13 label: a 5-digit item code (the product's code)
/// with either the price or the weight of the goods.
///
/// Price labels start "02" or "20": digits 2–6 the item code, 8–11 the price
/// in hundreds of dong (digit 7 is not read). Weight labels start "23", "26"
/// or "29": digits 2–6 the item code, 7–11 the kilograms with three decimals.
/// Digit 12 is the EAN-13 check digit.
struct ScaleBarcode {
    QString itemCode{};
    std::optional<Decimal> price{};   ///< price labels: the price in dong
    std::optional<Decimal> weight{};  ///< weight labels: kilograms, 2 decimals (halves up)

    /// The label in `text` (trimmed first), or nullopt when it is none.
    static std::optional<ScaleBarcode> parse(const QString& text);

    /// The label in `text` matched to the first product whose code equals its
    /// item code exactly (leading zeros count: 00123 is not 123).
    static std::optional<ScaleHit> resolve(const QString& text, const std::vector<Product>& products);

    /// The coefficient from the label's price digits (with two decimals) to dong.
    static const Decimal& _vndCoefficient();
};

}  // namespace vyk
