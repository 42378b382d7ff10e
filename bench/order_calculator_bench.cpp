// Cart arithmetic at counter sizes: adding a product to carts of 10, 200 and
// 1000 lines with 1000 active promotions, and a full recalculation.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench_sale_catalogue.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"

namespace order_calculator_bench {

using vyk::Decimal;
using vyk::OrderCalculator;
using vyk::Product;
using vyk::PromotionEngine;
using vyk::SaleDocument;
using namespace vyk::bench;

namespace {

// The cart is built once and carried from round to round, so its size holds only while addProduct
// puts in exactly one line for the erase to take out. That erase sits inside the timed loop and
// counts towards the result.
void AddProductToCart(benchmark::State& state) {
    const OrderCalculator calculator = makeCalculator();
    SaleDocument doc = cartOf(calculator, static_cast<int>(state.range(0)));
    const Product added = product(kCatalogue - 1);
    for (auto _ : state) {
        calculator.addProduct(doc, added, std::nullopt, Decimal(1));
        // Take it out again so every round adds to a cart of the same size.
        doc.details.erase(doc.details.begin());
    }
    state.SetLabel(std::to_string(state.range(0)) + " lines, 1000 promotions");
}
// Each Arg is a separate run and reaches the function as state.range(0), which sets both the cart
// size and the label.
BENCHMARK(AddProductToCart)->Arg(10)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void RecalculateCart(benchmark::State& state) {
    const OrderCalculator calculator = makeCalculator();
    SaleDocument doc = cartOf(calculator, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The document is recalculated in place, so from the second round on the input is a cart
        // that already carries its calculated amounts.
        calculator.calculateAmounts(doc);
        benchmark::DoNotOptimize(doc.amount);
    }
    state.SetLabel(std::to_string(state.range(0)) + " lines");
}
BENCHMARK(RecalculateCart)->Arg(200)->Unit(benchmark::kMicrosecond);

void ProductPromotionLookup(benchmark::State& state) {
    const PromotionEngine engine(activePromotions());
    int i = 0;
    // The ids run from 0 to kCatalogue - 1 and then start again at 0, so the lookups are spread
    // over the catalogue; building the id is timed too.
    for (auto _ : state) benchmark::DoNotOptimize(engine.getProductPromotion(productId(i++ % kCatalogue), "5"));
}
BENCHMARK(ProductPromotionLookup);

void InvoicePromotionLookup(benchmark::State& state) {
    const PromotionEngine engine(activePromotions());
    const Decimal total(150000);
    // One fixed total is looked up every round, and DoNotOptimize keeps the otherwise unused
    // result from being dropped.
    for (auto _ : state) benchmark::DoNotOptimize(engine.getInvoicePromotion(total, std::nullopt, "5"));
}
BENCHMARK(InvoicePromotionLookup);

}  // namespace

}  // namespace order_calculator_bench
