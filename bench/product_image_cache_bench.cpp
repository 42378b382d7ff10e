// The picture cache: opening an index of 50 000 entries (goal under 100 ms),
// the tiles' look-ups, and shrinking a 4000 x 3000 JPEG.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include "data/images/product_image_file_store.h"
#include "data/images/shrink_product_image.h"

namespace product_image_cache_bench {

namespace {

using namespace vyk;

/// A folder holding an index of `count` entries (no picture files needed).
struct BigIndex {
    // Removed together with the struct, so a benchmark must keep its BigIndex alive for as long as
    // it uses the path.
    QTemporaryDir dir;
    explicit BigIndex(int count) {
        auto store = ProductImageFileStore::open(dir.path());
        // Leaves the writing to the one flush() at the end of the constructor, which therefore has
        // to come after the last put and after setKnownWithImage.
        store->setAutoFlush(false);
        QSet<QString> known;
        for (int i = 0; i < count; ++i) {
            // Nineteen digits, which still fits a signed 64-bit integer. TileLookups builds its
            // ids from the same base.
            const QString id = QString::number(2024120500050000000LL + i);
            store->put(id, QStringLiteral("v%1").arg(i), QByteArray("j"));
            known.insert(id);
        }
        store->setKnownWithImage(known);
        store->flush();
    }
};

void OpenIndex50k(benchmark::State& state) {
    BigIndex index(50000);
    // The opened store is a temporary, so destroying it belongs to each measured round.
    for (auto _ : state) benchmark::DoNotOptimize(ProductImageFileStore::open(index.dir.path()));
}
BENCHMARK(OpenIndex50k)->Unit(benchmark::kMillisecond);

void TileLookups(benchmark::State& state) {
    BigIndex index(50000);
    auto store = ProductImageFileStore::open(index.dir.path());
    int i = 0;
    for (auto _ : state) {
        // Runs over 60 000 ids while the index holds 50 000: remainders 0 to 49 999 hit and 50 000
        // to 59 999 miss, so one look-up in six is for an unknown id.
        const QString id = QString::number(2024120500050000000LL + (i++ % 60000));
        benchmark::DoNotOptimize(store->fileFor(id));
        benchmark::DoNotOptimize(store->knownWithoutImage(id));
    }
}
BENCHMARK(TileLookups);

void ShrinkLargeJpeg(benchmark::State& state) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Encoded once into jpeg ahead of the loop, so only the shrinking is timed, from the same
    // bytes each round.
    image.save(&buffer, "JPEG", 85);
    for (auto _ : state) benchmark::DoNotOptimize(shrinkProductImage(jpeg));
    state.counters["input_bytes"] = double(jpeg.size());
}
BENCHMARK(ShrinkLargeJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace product_image_cache_bench
