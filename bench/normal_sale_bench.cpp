// The normal sale screen's entry at the size of a large store: 100 000
// products with 200 000 units in a temporary SQLite file, a 200-line cart,
// Auto mode, stock not checked.
// - EnterUnitBarcodeToModel: Enter on a unit barcode until the new line is in
//   the table's model, beside BarcodeAddFloor (findByBarcode and
//   CurrentSale::addProduct alone, same cart, same run): goal within 1.3×;
// - EnterUnitBarcodeToRepaint: the same, then the table (900 × 600) repainted:
//   goal under 16 ms;
// - CodeLookup: the look-up a typed code and Enter costs: goal under 50 µs;
// - OpenNormalSale/300 and /100000: building the screen over a catalogue of
//   that size: goal the large within 1.2× of the small.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "application/cart/cart_lines_model.h"
#include "application/container/provider_container.h"
#include "application/sale/normal_sale_state.h"
#include "application/sale/product_entry_tables.h"
#include "application/sale/product_search_index_provider.h"
#include "bench_sale_catalogue.h"
#include "core/current_sale.h"
#include "data/local/pos_database.h"
#include "data/local/product_rows.h"
#include "data/repositories/local_product_repository.h"
#include "data/repositories/local_product_unit_repository.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/widgets/cart/cart_table.h"
#include "bench_app.h"

namespace normal_sale_bench {

using namespace vyk;
using namespace vyk::bench;

namespace {

// Times entering a product into a 200-line cart, looking up a typed code and opening the sale
// screen, all over one store database that is filled on first use and then only read. The entry
// benchmarks add one line per round and take it out again with the timer paused, so each round
// meets a cart of the same size. The floor calls the repository and the cart directly, while the
// measured entry goes through the sale state with a host that answers at once, so the difference
// is the cost of that state. The screen benchmark feeds a shortened or full product list through
// provider overrides.
constexpr int kLargeStore = 100000;
const QString kSaleLocation = QStringLiteral("L1");

// Joins a fixed prefix, the product number padded to six digits and one unit digit: product 42,
// unit 1 gives 893000000421. The benchmarks rebuild codes with this function, so filling and
// look-up have to keep using the same form.
QString normalSaleBarcode(int i, int unit) {
    return QStringLiteral("89300%1%2").arg(i, 6, 10, QLatin1Char('0')).arg(unit);
}

/// One database of the large store, filled once for the whole run.
struct NormalSaleStore {
    // The member order matters: members are destroyed in reverse, so the repositories go before
    // the database they refer to, and the directory is removed after the database object is gone.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> db;
    std::unique_ptr<LocalProductRepository> products;
    std::unique_ptr<LocalProductUnitRepository> units;

    NormalSaleStore() {
        db = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("bench.sqlite")));
        products = std::make_unique<LocalProductRepository>(*db);
        units = std::make_unique<LocalProductUnitRepository>(*db);
        // One transaction covers all 300000 rows; committing each row alone would make the fill
        // far slower.
        db->transaction([&] {
            for (int i = 0; i < kLargeStore; ++i) {
                const QString id = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
                // The price cycles with i % 97 from 1000 to 49000, so neighbouring products
                // differ.
                products->upsert({.productId = id,
                                  .productCode = QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')),
                                  .productName = QStringLiteral("Hàng hóa số %1").arg(i),
                                  .productType = QStringLiteral("1"),
                                  .price = Decimal(1000 + (i % 97) * 500),
                                  .unitName = QStringLiteral("Cái"),
                                  .categoryName = QStringLiteral("Tạp hóa"),
                                  .locationId = kSaleLocation,
                                  .dispStatus = QStringLiteral("1")});
                // Unit 0 is the default with factor 1 and price 1000; unit 1 is the pack with
                // factor 24 and price 24000.
                for (int u = 0; u < 2; ++u) {
                    db->insertOrUpdate(db->productUnits(),
                                       LocalProductUnitRepository::toCompanion(
                                           {.productId = id,
                                            .unitId = QStringLiteral("U%1-%2").arg(i).arg(u),
                                            .unitName = u ? QStringLiteral("Thùng") : QStringLiteral("Cái"),
                                            .factor = Decimal(u ? 24 : 1),
                                            .price = Decimal(1000 * (u ? 24 : 1)),
                                            .barcode = normalSaleBarcode(i, u),
                                            .isDefault = u == 0}));
                }
            }
        });
        // The first look-ups build the repositories' kept tables: not part of a round.
        units->findByBarcode(kSaleLocation, normalSaleBarcode(0, 1));
        products->saleIndex(kSaleLocation);
    }
    static NormalSaleStore& instance() {
        // Built by the first caller, so every benchmark fetches the store before its timing loop;
        // otherwise the fill would land in the first round.
        static NormalSaleStore store;
        return store;
    }
};

// Stands in for the screen: it reports itself as shown, ignores focus, text and navigation, and
// declines every dialog. Its coroutines return without suspending, which the entry benchmark needs
// because it never waits for the submitted task.
class BenchSaleHost : public NormalSaleHost {
public:
    bool isShown() const override { return true; }
    void showSnackBar(const QString&) override {}
    QObject* dialogAnchor() override { return nullptr; }
    void focusSearch() override {}
    void focusQuantity() override {}
    QString searchText() const override { return {}; }
    void setSearchText(const QString&) override {}
    void go(const QString&) override {}
    void push(const QString&) override {}
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return false; }
    bool typing() const override { return false; }
};

std::unique_ptr<CurrentSale> benchCart() {
    auto calculator = std::make_shared<const OrderCalculator>(makeCalculator());
    CurrentSale::Services services;
    // The lambda holds its own share of the calculator, which keeps it alive after this function
    // returns.
    services.calculator = [calculator] { return calculator; };
    services.session = [] {
        Session s;
        s.accountId = QStringLiteral("A1");
        s.accountNo = QStringLiteral("1001");
        s.username = QStringLiteral("lan");
        s.locationId = kSaleLocation;
        s.userType = QStringLiteral("1");
        return std::optional<Session>(s);
    };
    auto cart = std::make_unique<CurrentSale>(services);
    cart->load(cartOf(*calculator, 200));
    return cart;
}

/// The state's dependencies over the store: the kept sale index and the
/// local unit barcodes; stock not checked.
NormalSaleState::Dependencies benchDeps(std::shared_ptr<const ProductEntryTables> tables) {
    NormalSaleStore& store = NormalSaleStore::instance();
    NormalSaleState::Dependencies d;
    d.catalogue = [tables] { return tables; };
    LocalProductUnitRepository* units = store.units.get();
    // The body has no suspension point, so the look-up is finished when the call returns. The raw
    // pointer is valid throughout because the store is a static object.
    d.unitLookup = [units](QString text, bool) -> QCoro::Task<std::optional<UnitBarcodeHit>> {
        co_return units->findByBarcode(kSaleLocation, text.trimmed());
    };
    return d;
}

// Removes from the front until the given count is left, so it relies on new lines being placed
// first; with 201 lines and a count of 200 it takes one. A cart already at the count is left
// alone.
void removeLastAdded(CurrentSale& cart, std::size_t lines) {
    while (cart.state().details.size() > lines) cart.removeLine(cart.state().details.front().id);
}

void BarcodeAddFloor(benchmark::State& state) {
    vyk::bench::benchApplication();
    NormalSaleStore& store = NormalSaleStore::instance();
    auto cart = benchCart();
    CartLinesModel model(*cart);
    const std::size_t lines = cart->state().details.size();
    int i = 0;
    for (auto _ : state) {
        // The stride 7919 shares no factor with 100000, so successive rounds jump through the
        // store (0, 7919, 15838, 23757) instead of reading neighbours. The entry benchmark builds
        // its code the same way, so that cost is in both sides of the comparison.
        const QString code = normalSaleBarcode((i++ * 7919) % kLargeStore, 1);
        // The hit is used without a check because every code made here belongs to a unit the store
        // was filled with.
        auto hit = store.units->findByBarcode(kSaleLocation, code);
        cart->addProduct(hit->product, false, Decimal(1), hit->unit);
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        removeLastAdded(*cart, lines);
        state.ResumeTiming();
    }
}
BENCHMARK(BarcodeAddFloor)->Unit(benchmark::kMicrosecond);

void enterUnitBarcode(benchmark::State& state, bool repaint) {
    vyk::bench::benchApplication();
    NormalSaleStore& store = NormalSaleStore::instance();
    auto tables = std::make_shared<const ProductEntryTables>(store.products->saleIndex(kSaleLocation));
    auto cart = benchCart();
    BenchSaleHost host;
    // The state is given the cart and the host by reference, so both are declared before it and
    // outlive it.
    NormalSaleState entry(*cart, benchDeps(tables), host, false);
    entry.toggleAuto(true);
    CartLinesModel model(*cart);
    std::unique_ptr<CartTable> table;
    if (repaint) {
        table = std::make_unique<CartTable>(model, CartTable::Actions{});
        table->resize(900, 600);
        table->show();
        // Handles the events of the first show before timing starts, so they are not charged to
        // round one.
        QApplication::processEvents();
    }
    const std::size_t lines = cart->state().details.size();
    int i = 0;
    for (auto _ : state) {
        const QString code = normalSaleBarcode((i++ * 7919) % kLargeStore, 1);
        // Every step of this flow finishes without waiting: the task is done on return.
        auto task = entry.submitSearchText(code);
        benchmark::DoNotOptimize(model.rowCount());
        // repaint() draws at once, whereas update() would only queue the drawing and leave it out
        // of the measured time.
        if (table) table->repaint();
        state.PauseTiming();
        // Exactly one new line must appear. A code that was not found, or one merged into an
        // existing line, would otherwise be timed as a quick success.
        if (cart->state().details.size() != lines + 1) state.SkipWithError("the line was not added");
        removeLastAdded(*cart, lines);
        state.ResumeTiming();
    }
}

void EnterUnitBarcodeToModel(benchmark::State& state) { enterUnitBarcode(state, false); }
BENCHMARK(EnterUnitBarcodeToModel)->Unit(benchmark::kMicrosecond);

void EnterUnitBarcodeToRepaint(benchmark::State& state) { enterUnitBarcode(state, true); }
BENCHMARK(EnterUnitBarcodeToRepaint)->Unit(benchmark::kMillisecond);

void CodeLookup(benchmark::State& state) {
    NormalSaleStore& store = NormalSaleStore::instance();
    const ProductEntryTables tables(store.products->saleIndex(kSaleLocation));
    int i = 0;
    for (auto _ : state) {
        // Typed in lower case while the stored codes begin with SP, so the look-up meets a code in
        // a different case from the catalogue's.
        const QString typed = QStringLiteral("sp%1").arg((i++ * 7919) % kLargeStore, 6, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(tables.resolveScaleLabel(typed));
        benchmark::DoNotOptimize(tables.exactCodeOrName(typed));
    }
}
BENCHMARK(CodeLookup)->Unit(benchmark::kMicrosecond);

void OpenNormalSale(benchmark::State& state) {
    vyk::bench::benchApplication();
    NormalSaleStore& store = NormalSaleStore::instance();
    const int size = static_cast<int>(state.range(0));
    std::vector<Product> all = store.products->saleList(kSaleLocation);
    // Cuts the full list to the asked size. The size must not exceed the list, since resize would
    // then pad it with blank products.
    all.resize(static_cast<std::size_t>(size));
    const ProductSearchIndex index(all);
    auto tables = std::make_shared<const ProductEntryTables>(index);
    // Both overrides come from the same cut list, so the index and the entry tables agree on the
    // size. They are built before the loop, which leaves their cost out of the measured time.
    ProviderContainer container({productSearchIndexProvider.overrideWithValue(index),
                                 productEntryTablesProvider.overrideWithValue(tables)});
    auto cart = benchCart();
    for (auto _ : state) {
        // The screen lives for one round, so its destruction is timed along with its building; the
        // cart and the container are reused.
        NormalSaleScreen screen(container, false, NormalSaleScreen::Navigation{},
                                [&](NormalSaleHost& host) {
                                    return std::make_unique<NormalSaleState>(*cart, benchDeps(tables), host, false);
                                });
        screen.resize(1280, 720);
        screen.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(screen.state().view().titleText);
    }
}
BENCHMARK(OpenNormalSale)->Arg(300)->Arg(kLargeStore)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace normal_sale_bench
