// Cost of exact money arithmetic against plain 64-bit fixed point (4 places)
// on sale-sized values; compare each pair as a ratio.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "domain/money.h"

namespace money_bench {

using vyk::Decimal;
using vyk::Money;

namespace {

const Decimal kPrice = Decimal::parse(std::string_view("125000.5"));
const Decimal kQuantity = Decimal::parse(std::string_view("3.25"));
const Decimal kDivisor = Decimal::parse(std::string_view("7"));
constexpr std::int64_t kScale = 10000;
constexpr std::int64_t kPriceFixed = 1250005000;  // 125000.5
constexpr std::int64_t kQuantityFixed = 32500;    // 3.25

void DecimalAdd(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kPrice + kQuantity);
}
void FixedAdd(benchmark::State& state) {
    std::int64_t a = kPriceFixed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a + kQuantityFixed);
    }
}
void DecimalMultiply(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kPrice * kQuantity);
}
void FixedMultiply(benchmark::State& state) {
    std::int64_t a = kPriceFixed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a * kQuantityFixed / kScale);
    }
}
void MoneyDiv(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Money::div(kPrice, kDivisor));
}
void FixedDiv(benchmark::State& state) {
    std::int64_t a = kPriceFixed;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(a / 7);
    }
}
void MoneyRoundUp(benchmark::State& state) {
    const Decimal amount = kPrice * kQuantity / kDivisor;
    for (auto _ : state) benchmark::DoNotOptimize(Money::roundUp(amount));
}
void FixedRoundUp(benchmark::State& state) {
    std::int64_t a = 580359 * kScale / 7;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize((a + 99) / 100 * 100);
    }
}

// Beyond two machine words the arithmetic is GMP's: what a value that large costs.
void DecimalAddBeyondWords(benchmark::State& state) {
    static const Decimal kHuge = Decimal::parse(std::string_view("123456789012345678901234567890123456789012.5"));
    for (auto _ : state) benchmark::DoNotOptimize(kHuge + kQuantity);
}

// Reading and writing the text of a price: every row of a catalogue pull and
// every money cell on screen goes through these.
void DecimalParse(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Decimal::parse(std::string_view("125000.5")));
}
void DecimalToText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(kPrice.toStdString());
}

}  // namespace

BENCHMARK(DecimalAdd);
BENCHMARK(FixedAdd);
BENCHMARK(DecimalMultiply);
BENCHMARK(FixedMultiply);
BENCHMARK(MoneyDiv);
BENCHMARK(FixedDiv);
BENCHMARK(MoneyRoundUp);
BENCHMARK(FixedRoundUp);
BENCHMARK(DecimalAddBeyondWords);
BENCHMARK(DecimalParse);
BENCHMARK(DecimalToText);

}  // namespace money_bench
