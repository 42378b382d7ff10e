// Folding Vietnamese product names into search keys, as done once per product
// when a catalogue is loaded.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "domain/search/vn_search_key.h"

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

}  // namespace
