// Money texts are drawn for every cell of a 200-line cart at each repaint.
// fmtMoney and tryParseMoney over 10 000 mixed amounts, beside the floor of
// Decimal::toString of the same amounts; the goal is within 3x of that floor.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "core/money_format.h"

namespace money_format_bench {

using vyk::Decimal;

namespace {

/// Whole prices, prices with cents, amounts with more places, negatives and a
/// few very large ones, in a fixed mix.
const std::vector<Decimal>& amounts() {
    static const std::vector<Decimal> values = [] {
        std::vector<Decimal> out;
        out.reserve(10000);
        std::uint64_t seed = 42;
        for (int i = 0; i < 10000; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const long long base = static_cast<long long>((seed >> 33) % 50'000'000);
            Decimal value(base);
            switch (i % 5) {
                case 0:
                    value = Decimal(base * 1000);
                    break;
                case 1:
                    value = value / Decimal(100);
                    break;
                case 2:
                    value = value / Decimal(10000);
                    break;
                case 3:
                    value = -value;
                    break;
                default:
                    value = value * Decimal(1'000'000'007);
                    break;
            }
            out.push_back(value);
        }
        return out;
    }();
    return values;
}

void DecimalToStringFloor(benchmark::State& state) {
    const auto& values = amounts();
    for (auto _ : state)
        for (const Decimal& value : values) benchmark::DoNotOptimize(value.toString());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void FmtMoney(benchmark::State& state) {
    vyk::applyNumberFormat(state.range(0) ? QStringLiteral("en") : QString());
    const auto& values = amounts();
    for (auto _ : state)
        for (const Decimal& value : values) benchmark::DoNotOptimize(vyk::fmtMoney(value));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
    vyk::applyNumberFormat(QString());
}

void TryParseMoney(benchmark::State& state) {
    vyk::applyNumberFormat(state.range(0) ? QStringLiteral("en") : QString());
    std::vector<QString> texts;
    for (const Decimal& value : amounts()) texts.push_back(vyk::fmtMoney(value));
    for (auto _ : state)
        for (const QString& text : texts) benchmark::DoNotOptimize(vyk::tryParseMoney(text));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
    vyk::applyNumberFormat(QString());
}

}  // namespace

BENCHMARK(DecimalToStringFloor)->Unit(benchmark::kMicrosecond);
BENCHMARK(FmtMoney)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(TryParseMoney)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace money_format_bench
