/*
 * Builds deterministic sale data from plain indices, so the same index gives the same product in
 * each run and in each benchmark. productId ties the parts together: product uses it for the
 * catalogue entry and activePromotions for the ids a program lists. makeCalculator puts those
 * programs behind a PromotionEngine, and cartOf then drives that calculator line by line to
 * produce a priced SaleDocument. Changing a formula here shifts the workload of the benchmarks
 * that share it.
 */
#pragma once

// The catalogue, promotions and carts that the sale benchmarks share: 3000
// products, 900 product programs and 100 invoice programs, all active.
#include <memory>
#include <vector>

#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"

namespace vyk::bench {

using vyk::Decimal;
using vyk::OrderCalculator;
using vyk::Product;
using vyk::PromotionEngine;
using vyk::PromotionProgram;
using vyk::SaleDocument;

// Indices run from 0 to 2999. The product programs end at P2699 (899 * 3 + 2), so product 2999 is
// listed by none of them.
constexpr int kCatalogue = 3000;

inline QString productId(int i) {
    return QStringLiteral("P%1").arg(i);
}

// The moduli spread the values: index 100 gives 100 % 97 = 3, so a price of 1750.5, and tax 10
// because 100 is not a multiple of 3. The fields must keep the declaration order of Product, as
// designated initializers require.
inline Product product(int i) {
    return Product{.productId = productId(i),
                   .productCode = QStringLiteral("C%1").arg(i),
                   .productName = QStringLiteral("Product %1").arg(i),
                   .productType = "1",
                   .price = Decimal(1000 + (i % 97) * 250) + Decimal::parse(std::string_view("0.5")),
                   .wholesalePrice = Decimal(800 + (i % 89) * 200),
                   .defaultProductUnitId = QStringLiteral("U%1").arg(i),
                   .unitName = "piece",
                   .defaultProductCategoryId = "1",
                   .categoryName = "Drinks",
                   .defaultTaxCategoryId = QString::number(1 + i % 4),
                   .taxPercent = Decimal(i % 3 == 0 ? 8 : 10)};
}

// 900 product programs (each listing three products, some limited to a
// customer category) and 100 invoice programs, all in their dates and windows.
inline std::vector<PromotionProgram> activePromotions() {
    std::vector<PromotionProgram> programs;
    for (int i = 0; i < 900; ++i) {
        programs.push_back(PromotionProgram{
            .promotionId = QStringLiteral("PR%1").arg(i),
            .discountType = "1",
            .objectType = i % 5 == 0 ? "1" : "0",
            .objectIds = "3,5,7",
            .detailIds = QStringLiteral("%1,%2,%3").arg(productId(i * 3), productId(i * 3 + 1), productId(i * 3 + 2)),
            .beginDate = "2000-01-01",
            .endDate = "2099-12-31 23:59:59",
            .beginTime = "2000-01-01T00:00:00",
            .endTime = "2000-01-01T23:59:59",
            .discountPercent = Decimal(5 + i % 10)});
    }
    // Minimums fall from 100,000,000 to 90,100,000. A 200-line cart stays far below them: at most
    // 200 * 3 * 25,000.5 = 15,000,300 at list price.
    for (int i = 0; i < 100; ++i) {
        programs.push_back(PromotionProgram{.promotionId = QStringLiteral("INV%1").arg(i),
                                            .discountType = "0",
                                            .objectType = "0",
                                            .beginDate = "2000-01-01",
                                            .endDate = "2099-12-31",
                                            .buyMinimumAmount = Decimal(100000000 - i * 100000),
                                            .discountAmount = Decimal(1000 + i)});
    }
    return programs;
}

inline OrderCalculator makeCalculator() {
    return OrderCalculator(
        std::make_shared<PromotionEngine>(activePromotions()), [] { return QStringLiteral("L"); },
        vyk::LoyaltyProgram{.convertCash = Decimal(100000), .exchangeCash = Decimal(1)}, true, Decimal(10));
}

// Quantities cycle through 1, 2 and 3. The invoice reduction comes last, once all the lines are in
// the document.
inline SaleDocument cartOf(const OrderCalculator& calculator, int lines) {
    SaleDocument doc{.customerId = "C1", .customerCategoryId = "5"};
    for (int i = 0; i < lines; ++i) calculator.addProduct(doc, product(i), std::nullopt, Decimal(1 + i % 3));
    calculator.updateInvoiceReduction(doc, Decimal(5), true);
    return doc;
}

}  // namespace vyk::bench
