#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vyk {

class OrderCalculator;
struct Product;
struct ProductUnitProduct;
struct SaleDocument;
struct SaleLine;

using RepeatProductLookup = std::function<std::optional<Product>(const QString& productId)>;
using RepeatUnitLookup = std::function<std::optional<ProductUnitProduct>(const SaleLine& line)>;

/// Adds the lines of a past invoice to `target`, priced again from the
/// current catalogue, in the source's order. When a line's product or unit is
/// no longer found nothing is added and that line's product name is returned;
/// none when every line was added.
std::optional<QString> fillRepeatInvoice(const OrderCalculator& calculator, SaleDocument& target,
                                         const SaleDocument& source, bool wholesale,
                                         const RepeatProductLookup& findProduct, const RepeatUnitLookup& findUnit);

}  // namespace vyk
