// The local catalogue at the size of a large store: 50 000 products with
// 100 000 units in one location. Goals: a barcode lookup under 1 ms and the
// sale list loaded under 300 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/local_product_unit_repository.h"

namespace product_store_bench {

namespace {

using namespace vyk;

/// A decimal from literal text.
vyk::Decimal dec(const char* text) {
    return vyk::Decimal::parse(std::string_view(text));
}

// Also the modulus in FindByBarcode, so the codes looked up there belong to products that were
// filled in.
constexpr int kProducts = 50000;
const QString kLocation = QStringLiteral("L1");

// Picks three words by arithmetic on i, so the same product has the same name in every run. For i
// = 1 the positions are 7, 12 % 12 = 0 and 17 % 12 = 5, which gives "Nướng Cà Phê Bánh 1".
QString productName(int i) {
    static const QStringList words = {
        QStringLiteral("Cà Phê"), QStringLiteral("Sữa"),  QStringLiteral("Đá"),      QStringLiteral("Trà"),
        QStringLiteral("Đào"),    QStringLiteral("Bánh"), QStringLiteral("Thịt"),    QStringLiteral("Nướng"),
        QStringLiteral("Phở"),    QStringLiteral("Bò"),   QStringLiteral("Nước Ép"), QStringLiteral("Cam"),
    };
    QString name;
    for (int w = 0; w < 3; ++w) name += words[(i * 7 + w * 5 + i / (w + 3)) % words.size()] + u' ';
    return name + QString::number(i % 45000);  // some names repeat, as in real catalogues
}

/// One database file filled once for every benchmark of this executable.
struct Catalogue {
    // Declared before db because members are destroyed in reverse order: the database goes first,
    // then the folder with its file.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> db;

    Catalogue() {
        db = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("bench.sqlite")));
        LocalProductRepository products(*db);
        // All products and units go into a single transaction, so the fill is committed once and
        // not row by row.
        db->transaction([&] {
            for (int i = 0; i < kProducts; ++i) {
                // Padded to six digits, so product 100 is P000100, the row
                // WatchAllAfterOtherWriter updates by its literal id.
                const QString id = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
                // Prices repeat every 97 products: i = 98 has remainder 1 and gets 1500, with 1400
                // as priceBigSale. Every fiftieth product, starting with 0, has dispStatus "0",
                // which makes 1 000 of the 50 000; the others have "1".
                products.upsert({.productId = id,
                                 .productCode = QStringLiteral("SP%1").arg(i),
                                 .productName = productName(i),
                                 .price = Decimal(1000 + (i % 97) * 500),
                                 .priceBigSale = Decimal(900 + (i % 97) * 500),
                                 .wholesalePrice = dec("850.5"),
                                 .unitName = QStringLiteral("Cái"),
                                 .categoryName = QStringLiteral("Đồ uống"),
                                 .taxPercent = Decimal(8),
                                 .costPrice = Decimal(700),
                                 .imageData = QStringLiteral("https://img.example.com/p/%1.png").arg(i),
                                 .locationId = kLocation,
                                 .dispStatus = i % 50 == 0 ? QStringLiteral("0") : QStringLiteral("1")});
                for (int u = 0; u < 2; ++u) {
                    // Unit 0 is the default with factor 1 and price 1000, unit 1 has factor 24 and
                    // price 24 000. The barcode is 89300, the six-digit product number and the
                    // unit digit, so unit 1 of product 100 gets 893000001001. FindByBarcode
                    // composes its codes by the same pattern, and a change here has to be made
                    // there too.
                    db->insertOrUpdate(
                        db->productUnits(),
                        LocalProductUnitRepository::toCompanion(
                            {.productId = id,
                             .unitId = QStringLiteral("U%1").arg(u),
                             .unitName = u ? QStringLiteral("Thùng") : QStringLiteral("Cái"),
                             .factor = Decimal(u ? 24 : 1),
                             .price = Decimal(1000 * (u ? 24 : 1)),
                             .barcode = QStringLiteral("89300%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(u),
                             .isDefault = u == 0}));
                }
            }
        });
    }

    // Filled on the first call and kept until the program ends, so each benchmark calls it ahead
    // of its loop. The benchmarks share one file: the prices written by the two watch benchmarks
    // stay in it for whatever runs later, while the number of rows stays the same.
    static Catalogue& instance() {
        static Catalogue catalogue;
        return catalogue;
    }
};

void SaleListLoad(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    for (auto _ : state) {
        // A fresh repository each time: nothing kept from an earlier round.
        LocalProductRepository products(*catalogue.db);
        benchmark::DoNotOptimize(products.saleList(kLocation));
    }
}
BENCHMARK(SaleListLoad)->Unit(benchmark::kMillisecond);

void SaleListKept(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductRepository products(*catalogue.db);
    // The first load happens here, outside the timing, so the loop measures only repeated calls on
    // the same repository, in contrast to SaleListLoad.
    products.saleList(kLocation);
    for (auto _ : state) benchmark::DoNotOptimize(products.saleList(kLocation));
}
BENCHMARK(SaleListKept)->Unit(benchmark::kMillisecond);

void FindByBarcode(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductUnitRepository units(*catalogue.db);
    int i = 0;
    for (auto _ : state) {
        // Steps through the catalogue in strides of 7919, so neighbouring rounds ask for products
        // far apart, and i % 2 alternates between the two units. Round 1 asks for product 7919,
        // unit 1: 893000079191 with two blanks before it and one after. The stored barcodes have
        // no blanks, so a hit depends on the lookup dropping them.
        const QString code =
            QStringLiteral("  89300%1%2 ").arg((i * 7919) % kProducts, 6, 10, QLatin1Char('0')).arg(i % 2);
        benchmark::DoNotOptimize(units.findByBarcode(kLocation, code));
        ++i;
    }
}
BENCHMARK(FindByBarcode)->Unit(benchmark::kMicrosecond);

void WatchAllAfterUpsert(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductRepository products(*catalogue.db);
    // Written by the callback through a reference, so it is declared before the subscription and
    // outlives it.
    std::size_t seen = 0;
    Subscription watching =
        products.watchAll(kLocation).subscribe([&](const std::vector<Product>& list) { seen = list.size(); });
    std::vector<Product> all = products.activeProducts(kLocation);
    // Takes a product from the middle of the active list as the one to edit. at() throws if the
    // list is empty, so a catalogue that failed to fill stops here instead of being measured.
    Product edited = all.at(all.size() / 2);
    int round = 0;
    for (auto _ : state) {
        // The price climbs by one each round, from 2000 upward, so every upsert carries a real
        // change compared with the round before.
        edited.price = Decimal(2000 + round++);
        products.upsert(edited);  // the watch re-runs inside the write
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(WatchAllAfterUpsert)->Unit(benchmark::kMillisecond);

/// A write the repository was not told about (the master-data pull's, for
/// one): the location is read again, unchanged products taken over.
void WatchAllAfterOtherWriter(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductRepository products(*catalogue.db);
    std::size_t seen = 0;
    Subscription watching =
        products.watchAll(kLocation).subscribe([&](const std::vector<Product>& list) { seen = list.size(); });
    int round = 0;
    for (auto _ : state) {
        // Goes straight to the database and past the products repository, which learns of it only
        // through the table name given as the last argument. The price differs in each round,
        // beginning at 3000.
        catalogue.db->rawUpdate(QStringLiteral("UPDATE products SET price = ? WHERE product_id = 'P000100'"),
                                {QString::number(3000 + round++)}, {QStringLiteral("products")});
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(WatchAllAfterOtherWriter)->Unit(benchmark::kMillisecond);

/// The sale screen's search: one keystroke over the kept sale list.
void SaleSearchKept(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductRepository products(*catalogue.db);
    // Called once for its effect of building the index before the clock starts; the loop then asks
    // the same repository again. The query in the loop is typed without accents, while the names
    // in the catalogue hold "Cà Phê".
    products.saleIndex(kLocation);
    for (auto _ : state)
        benchmark::DoNotOptimize(products.saleIndex(kLocation).matching(QStringLiteral("ca phe"), 100));
}
BENCHMARK(SaleSearchKept)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The parts of a sale-list load, measured apart.
void PartSelectRows(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    const auto& table = catalogue.db->products();
    for (auto _ : state) {
        // Stops at the table rows: db::Product is the row type of the products table, not the
        // Product the repositories return. The step from one to the other is measured by
        // PartMapRows.
        benchmark::DoNotOptimize(
            catalogue.db->select<db::Product>(table, {.where = table.column(u"location_id").equals(kLocation),
                                                      .orderBy = {table.column(u"product_name").asc()}}));
    }
}
BENCHMARK(PartSelectRows)->Unit(benchmark::kMillisecond);

void PartMapRows(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    // Read once before the loop and without a filter, so the timed part touches no database, only
    // the conversion of the 50 000 rows.
    const auto rows = catalogue.db->select<db::Product>(catalogue.db->products());
    for (auto _ : state) {
        std::vector<Product> products;
        // Reserved up front so that the time shows the conversion and one allocation, not the
        // vector growing.
        products.reserve(rows.size());
        for (const auto& row : rows) products.push_back(LocalProductRepository::fromRow(row));
        benchmark::DoNotOptimize(products);
    }
}
BENCHMARK(PartMapRows)->Unit(benchmark::kMillisecond);

void PartCopyProducts(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductRepository products(*catalogue.db);
    const std::vector<Product> all = products.activeProducts(kLocation);
    for (auto _ : state) {
        // Copies every element, but QString fields share their characters, so for them a copy
        // raises a reference count and duplicates no text. Destroying the copy is part of the
        // round.
        std::vector<Product> copy = all;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(PartCopyProducts)->Unit(benchmark::kMillisecond);

void PartDeduplicate(benchmark::State& state) {
    Catalogue& catalogue = Catalogue::instance();
    LocalProductRepository products(*catalogue.db);
    const std::vector<Product> all = products.activeProducts(kLocation);
    // Points into all, which therefore has to stay unchanged and alive while the loop runs; being
    // const, it can't reallocate. Collecting the pointers is kept out of the timing.
    std::vector<const Product*> pointers;
    for (const Product& p : all) pointers.push_back(&p);
    for (auto _ : state) benchmark::DoNotOptimize(LocalProductRepository::saleListPositions(pointers));
}
BENCHMARK(PartDeduplicate)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace product_store_bench
