// Folding Vietnamese product names into search keys (done once per product
// when a catalogue is loaded), and matching what the cashier types against a
// large catalogue whose keys were computed beforehand (goal: under 5 ms).
#include <benchmark/benchmark.h>

#include <QStringList>

#include "domain/search/product_search.h"
#include "domain/search/vn_search_key.h"

namespace vn_search_bench {

namespace {

/// 100 000 product-like names built from common Vietnamese words.
QStringList productNames(int count) {
    const QStringList words = {
        QStringLiteral("Cà Phê"), QStringLiteral("Sữa"),     QStringLiteral("Đá"),      QStringLiteral("Trà"),
        QStringLiteral("Đào"),    QStringLiteral("Bánh Mì"), QStringLiteral("Thịt"),    QStringLiteral("Nướng"),
        QStringLiteral("Phở"),    QStringLiteral("Bò"),      QStringLiteral("Gà"),      QStringLiteral("Nước Ép"),
        QStringLiteral("Cam"),    QStringLiteral("Dưa Hấu"), QStringLiteral("Sinh Tố"), QStringLiteral("Bơ"),
        QStringLiteral("Chè"),    QStringLiteral("Đậu Đỏ"),  QStringLiteral("Hộp"),     QStringLiteral("Lớn"),
    };
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) {
        QString name;
        for (int w = 0; w < 4; ++w) name += words[(i * 7 + w * 13 + i / (w + 3)) % words.size()] + u' ';
        names.append(name + QString::number(i));
    }
    return names;
}

void FoldProductNames(benchmark::State& state) {
    const QStringList names = productNames(100000);
    for (auto _ : state) {
        for (const QString& name : names) benchmark::DoNotOptimize(vyk::vnSearchKey(name));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(FoldProductNames)->Unit(benchmark::kMillisecond);

vyk::ProductSearchIndex catalogue(int count) {
    const QStringList names = productNames(count);
    std::vector<vyk::Product> products;
    products.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        products.push_back(vyk::Product{.productId = QString::number(i),
                                        .productCode = QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')),
                                        .productName = names[i]});
    }
    return vyk::ProductSearchIndex(std::move(products));
}

/// The keys of a 100 000-product catalogue, computed once when it loads.
void ComputeProductKeys(benchmark::State& state) {
    const vyk::ProductSearchIndex index = catalogue(100000);
    for (auto _ : state) {
        for (const vyk::Product& product : index.products())
            benchmark::DoNotOptimize(vyk::ProductSearchKeys::of(product));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(index.size()));
}
BENCHMARK(ComputeProductKeys)->Unit(benchmark::kMillisecond);

/// One keystroke: fold the typed text and scan every product's keys.
void MatchThreeCharacterQuery(benchmark::State& state) {
    const vyk::ProductSearchIndex index = catalogue(100000);
    const QString typed = QStringLiteral("Sữa");
    std::size_t found = 0;
    for (auto _ : state) {
        const auto matches = index.matching(vyk::vnSearchKey(typed.trimmed()));
        found = matches.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(MatchThreeCharacterQuery)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace vn_search_bench
