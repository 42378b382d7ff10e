// The control kit's hot paths: search options over 100 000 products with the
// unit lookup stubbed (goal: under 10 ms), showing 20 000 matches in the
// pop-up list (goal: under 16 ms, one frame), and a grid of 500 tiles with
// 300 inline pictures drawn twice (goal: the second pass decodes nothing and
// takes under a fifth of the first).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdlib>

#include "ui/widgets/product_image_cache.h"
#include "ui/widgets/product_search_field.h"
#include "ui/widgets/product_suggestion_model.h"
#include "ui/widgets/product_tile.h"
#include "bench_app.h"

namespace control_kit_bench {

namespace {

using namespace vyk;

/// 100 000 products; every 5th name holds "Cà Phê Sữa Đá" so 20 000 match
/// "ca phe sua"; codes "SP000001" …
const ProductSearchIndex& catalogue() {
    // Built on first use and kept for the whole run, because indexing 100 000 products for each
    // benchmark would swamp the set-up.
    static const ProductSearchIndex index = [] {
        const QStringList words = {QStringLiteral("Trà Đào"), QStringLiteral("Bánh Mì"), QStringLiteral("Phở Bò"),
                                   QStringLiteral("Nước Ép Cam")};
        std::vector<Product> products;
        products.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            Product p;
            p.productId = QString::number(i);
            // Pads to six digits with zeros: 42 becomes "SP000042".
            p.productCode = QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0'));
            // Multiples of 5 take the searched name and the others cycle through the four words: 7
            // gives "Nước Ép Cam Hộp Lớn 7". The trailing index keeps the names distinct.
            p.productName = (i % 5 == 0 ? QStringLiteral("Cà Phê Sữa Đá") : words[i % 4]) +
                            QStringLiteral(" Hộp Lớn ") + QString::number(i);
            p.price = Decimal(10000 + i % 500 * 100);
            products.push_back(std::move(p));
        }
        return ProductSearchIndex(std::move(products));
    }();
    return index;
}

ProductSearchFieldOptions stubbedOptions() {
    ProductSearchFieldOptions options;
    options.products = catalogue();
    // Finishes at once with no hit, so the timings hold no database or network wait. The lambda
    // captures nothing, so the coroutine has no captured state that could go out of scope.
    options.unitLookup = [](QString) -> QCoro::Task<std::optional<UnitBarcodeHit>> { co_return std::nullopt; };
    return options;
}

// Calls refreshOptions directly, so a round measures the search and the filling of the model
// without typing or painting. The match count is read from the model after the last search.
void SearchOptions(benchmark::State& state, QString text) {
    vyk::bench::benchApplication();
    ProductSearchField field(stubbedOptions());
    std::int64_t rows = 0;
    for (auto _ : state) {
        field.refreshOptions(text);
        rows = field.model()->rowCount();
    }
    state.counters["matches"] = double(rows);
}
// Three characters, then ten that narrow the result, then ten that stay wide. Each name holds "Hộp
// Lớn", so "lon" is the broadest of the three, while "ca phe sua" fits one name in five.
BENCHMARK_CAPTURE(SearchOptions, key3, QStringLiteral("lon"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchOptions, key10, QStringLiteral("hop lon 12"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchOptions, key10Wide, QStringLiteral("ca phe sua"))->Unit(benchmark::kMillisecond);

void ShowTwentyThousandMatches(benchmark::State& state) {
    vyk::bench::benchApplication();
    QWidget window;
    window.resize(1024, 768);
    auto* layout = new QVBoxLayout(&window);
    // The layout hands the field to the window, which deletes it; it must not be deleted here.
    auto* field = new ProductSearchField(stubbedOptions());
    layout->addWidget(field);
    layout->addStretch(1);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        field->refreshOptions(QString());  // empty the list between rounds
        state.ResumeTiming();
        field->lineEdit()->setText(QStringLiteral("ca phe sua"));
        // The line edit signals no change when it is given the text it already holds, so this
        // explicit call makes sure the list is filled again in each round.
        field->refreshOptions(QStringLiteral("ca phe sua"));
        // One frame: lay out and paint what the list shows.
        benchmark::DoNotOptimize(field->suggestionList()->grab());
    }
    state.counters["matches"] = double(field->model()->rowCount());
}
BENCHMARK(ShowTwentyThousandMatches)->Unit(benchmark::kMillisecond);

/// 300 distinct inline pictures (200 × 150 PNG) and 200 tiles without one.
const std::vector<QString>& tileImages() {
    static const std::vector<QString> images = [] {
        std::vector<QString> list;
        for (int i = 0; i < 500; ++i) {
            if (i >= 300) {
                // Keeps the list at 500 entries, so that the index of a picture stays the index of
                // its tile.
                list.emplace_back();
                continue;
            }
            QImage image(200, 150, QImage::Format_RGB32);
            QPainter painter(&image);
            painter.fillRect(image.rect(), QColor::fromHsv(i % 360, 150, 200));
            painter.setBrush(Qt::white);
            painter.drawEllipse(QPoint(20 + i % 160, 75), 30, 30);
            // Ends painting before the image is encoded.
            painter.end();
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            list.push_back(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64()));
        }
        return list;
    }();
    return images;
}

// Lays 500 tiles out in 25 columns and 20 rows. Tiles are 150 by 110 on a step of 152 by 112,
// which leaves a gap of 2: tile 27 lands at x 304, y 112. Both callers size their canvas from the
// same step, so a new step or column count has to be changed there too.
void drawGrid(QImage& canvas) {
    QPainter painter(&canvas);
    const auto& images = tileImages();
    for (int i = 0; i < int(images.size()); ++i) {
        const QRectF box((i % 25) * 152, (i / 25) * 112, 150, 110);
        paintProductTile(painter, box, images[std::size_t(i)], QStringLiteral("25.000"), 1.0);
    }
}

void TileGridFirstPass(benchmark::State& state) {
    vyk::bench::benchApplication();
    QImage canvas(25 * 152, 20 * 112, QImage::Format_ARGB32_Premultiplied);
    // Builds the pictures now, so that encoding 300 PNG files is not charged to the first timed
    // round.
    tileImages();
    for (auto _ : state) {
        state.PauseTiming();
        // Empties the cache with the clock stopped, so each round starts cold.
        ProductImageCache::instance().reset();
        state.ResumeTiming();
        drawGrid(canvas);
    }
    state.counters["decodes"] = ProductImageCache::instance().decodeCount();
    state.counters["pixelDecodes"] = ProductImageCache::instance().pixelDecodeCount();
}
BENCHMARK(TileGridFirstPass)->Unit(benchmark::kMillisecond);

void TileGridSecondPass(benchmark::State& state) {
    vyk::bench::benchApplication();
    QImage canvas(25 * 152, 20 * 112, QImage::Format_ARGB32_Premultiplied);
    ProductImageCache::instance().reset();
    // One untimed pass fills the cache, so the timed rounds start warm.
    drawGrid(canvas);
    const int decodes = ProductImageCache::instance().decodeCount();
    const int pixelDecodes = ProductImageCache::instance().pixelDecodeCount();
    for (auto _ : state) drawGrid(canvas);
    // The difference from the count taken before the loop leaves out the warm-up. Zero means no
    // timed round had to decode anything.
    state.counters["decodes"] = ProductImageCache::instance().decodeCount() - decodes;
    state.counters["pixelDecodes"] = ProductImageCache::instance().pixelDecodeCount() - pixelDecodes;
}
BENCHMARK(TileGridSecondPass)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace control_kit_bench
