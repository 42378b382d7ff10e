/*
 * Refills a sale from a past invoice in two passes: the first looks up each line's product and
 * unit, the second hands them to the calculator, so a failed lookup returns before the target is
 * touched.
 */
#include "application/sale/repeat_invoice.h"

#include <vector>

#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/sale/order_calculator.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

// Holds its own copies from the first pass, so the second needs no lookup that could fail.
struct ResolvedLine {
    Product product;
    std::optional<ProductUnitProduct> unit;
    Decimal quantity;
};

}  // namespace

std::optional<QString> fillRepeatInvoice(const OrderCalculator& calculator, SaleDocument& target,
                                         const SaleDocument& source, bool wholesale,
                                         const RepeatProductLookup& findProduct, const RepeatUnitLookup& findUnit) {
    // Everything is resolved before the first line is added: all or nothing.
    std::vector<ResolvedLine> resolved;
    resolved.reserve(source.details.size());
    for (const SaleLine& line : source.details) {
        std::optional<Product> product = findProduct(line.productId);
        if (!product) return line.productName;
        std::optional<ProductUnitProduct> unit;
        // A line without a unit, or with the product's default one, skips the unit lookup and is
        // added with no unit; any other unit must still be found.
        if (!line.productUnitId.isEmpty() && line.productUnitId != product->defaultProductUnitId) {
            unit = findUnit(line);
            if (!unit) return line.productName;
        }
        resolved.push_back(ResolvedLine{std::move(*product), std::move(unit), line.quantity});
    }
    // A new line goes first, so adding in reverse keeps the source's order.
    for (auto it = resolved.rbegin(); it != resolved.rend(); ++it)
        calculator.addProduct(target, it->product, it->unit, it->quantity, wholesale);
    return std::nullopt;
}

}  // namespace vyk
