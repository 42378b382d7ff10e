// The quick sale screen's catalogue and entry at the size of a large store,
// in memory (the screen works on the kept search index, not on the
// database): 100 000 products in 2 000 categories on three levels, 100 000
// customers, a 200-line cart.
// - CategoryTreeBuild: the tree filed by position: goal under 16 ms;
// - ListSearchKeystroke / GridSearchKeystroke: one keystroke's filter and
//   model reset: goal under 16 ms with the repaint;
// - FolderSwitch: into the largest folder (20 000 products) and back to the
//   top: goal under 16 ms;
// - GridPagePaint: one page of tiles painted: goal under 8 ms;
// - CustomerSearchKeystroke: the customers tab's filter and model: goal
//   under 16 ms;
// - EnterCodeToCart / EnterCodeFloor: Enter on a product code (Auto, stock
//   unchecked) until the line is in the cart, beside matchExactCode plus
//   CurrentSale::addProduct alone: goal within 1.3×;
// - OpenPosQuick/300 and /100000: "/pos" built over the warm index of that
//   size, shown, laid out and painted once: goal the large within 1.2× of the
//   small.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "application/container/provider_container.h"
#include "application/sale/product_entry_tables.h"
#include "application/sale/product_search_index_provider.h"
#include "application/sale/quick/quick_catalogue.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "application/sale/quick/quick_customer_model.h"
#include "application/sale/quick/quick_sale_state.h"
#include "bench_sale_catalogue.h"
#include "core/current_sale.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/screens/pos/quick_sale_painting.h"
#include "ui/widgets/tile_grid_view.h"
#include "bench_app.h"

namespace quick_sale_bench {

using namespace vyk;
using namespace vyk::bench;

namespace {

// Has to stay above 51 000: the two EnterCode benchmarks ask for products 50 000 to 50 999, and
// the floor dereferences the match unchecked.
constexpr int kQuickProducts = 100000;
constexpr int kQuickCustomers = 100000;

/// 20 top folders, 100 under each, 19 leaves of 5 products under each of
/// those, plus one leaf holding 20 000 products.
struct QuickStore {
    ProductSearchIndex index;
    std::shared_ptr<const std::vector<ProductCategory>> categories;
    std::vector<Customer> customers;

    // Built on the first call and shared by all benchmarks until the program ends; the private
    // constructor leaves this as the only way in. Callers fetch it before their loops so that the
    // build is never timed.
    static QuickStore& instance() {
        static QuickStore store;
        return store;
    }

private:
    QuickStore() {
        // Filled through a pointer to a mutable vector and then stored as a pointer to a const
        // one, so after construction the categories can only be read through the store.
        auto list = std::make_shared<std::vector<ProductCategory>>();
        for (int top = 0; top < 20; ++top) {
            list->push_back(ProductCategory{.id = QStringLiteral("T%1").arg(top), .parent = "0",
                                            .name = QStringLiteral("Nhóm %1").arg(top)});
            // Makes 20 top folders and 20 × 99 = 1 980 below them; with BIG under T0 the list
            // comes to 2 001 entries.
            for (int mid = 0; mid < 99; ++mid)
                list->push_back(ProductCategory{.id = QStringLiteral("M%1_%2").arg(top).arg(mid),
                                                .parent = QStringLiteral("T%1").arg(top),
                                                .name = QStringLiteral("Loại %1 %2").arg(top).arg(mid)});
        }
        list->push_back(ProductCategory{.id = "BIG", .parent = "T0", .name = QStringLiteral("Nước ngọt")});
        categories = list;
        std::vector<Product> products;
        products.reserve(kQuickProducts);
        for (int i = 0; i < kQuickProducts; ++i) {
            Product p = product(i);
            // Replaces the helper's code with a six-digit one, so product 50 000 is SP050000.
            // EnterCodeToCart and EnterCodeFloor build their codes in the same form and would find
            // nothing if the padding changed.
            p.productCode = QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0'));
            p.productName = QStringLiteral("Sản phẩm số %1 loại %2").arg(i).arg(i % 37);
            // The first 20 000 products all go into BIG, the folder FolderSwitch and GridPagePaint
            // open. The rest are dealt out evenly: product 20 000 lands in M0_10, since 20 000 /
            // 20 = 1000 and 1000 % 99 = 10, and product 20 001 in M1_10. Each of those folders
            // ends up with 40 or 41 products.
            p.defaultProductCategoryId =
                i < 20000 ? QStringLiteral("BIG") : QStringLiteral("M%1_%2").arg(i % 20).arg((i / 20) % 99);
            products.push_back(std::move(p));
        }
        // The vector is moved into the index, so from here on the products are reached through
        // index.products() only.
        index = ProductSearchIndex(std::move(products));
        customers.reserve(kQuickCustomers);
        for (int i = 0; i < kQuickCustomers; ++i)
            customers.push_back(Customer{.customerId = QStringLiteral("K%1").arg(i),
                                         .customerName = QStringLiteral("Khách hàng %1").arg(i),
                                         .customerPhone = QStringLiteral("09%1").arg(i, 8, 10, QLatin1Char('0')),
                                         .customerCategoryName = QStringLiteral("Nhóm %1").arg(i % 30)});
    }
};

void CategoryTreeBuild(benchmark::State& state) {
    QuickStore& store = QuickStore::instance();
    for (auto _ : state) {
        // Built from the list and the order that the index holds, so the positions filed in the
        // tree refer to index.products() and are meaningless for any other list.
        CategoryTree tree = CategoryTree::buildPositions(*store.categories, QStringLiteral("Khác"),
                                                         store.index.products());
        benchmark::DoNotOptimize(tree);
    }
}
BENCHMARK(CategoryTreeBuild)->Unit(benchmark::kMillisecond);

void ListSearchKeystroke(benchmark::State& state) {
    QuickStore& store = QuickStore::instance();
    QuickCatalogue catalogue;
    // Done once before the loop, as on a screen whose inputs have not changed between two
    // keystrokes.
    catalogue.setInputs(store.index, store.categories, QStringLiteral("Khác"));
    QuickCatalogueModel model;
    // Typed without accents against names such as "Sản phẩm số 12 loại 12". The rounds rotate
    // through the three texts, so the result is a mean over two very short inputs and one long
    // one.
    const QStringList keys{QStringLiteral("s"), QStringLiteral("sa"), QStringLiteral("san pham so 12")};
    int k = 0;
    for (auto _ : state) {
        // Filter and model reset are timed together. The rows come from a catalogue that was given
        // the same index, which is passed along because the model is handed both.
        model.setRows(store.index, catalogue.listRows(keys[k++ % keys.size()]));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(ListSearchKeystroke)->Unit(benchmark::kMillisecond);

void GridSearchKeystroke(benchmark::State& state) {
    QuickStore& store = QuickStore::instance();
    QuickCatalogue catalogue;
    catalogue.setInputs(store.index, store.categories, QStringLiteral("Khác"));
    QuickCatalogueModel model;
    for (auto _ : state) {
        // Searches with no folder chosen. Names end in i % 37, so, accents aside, "loai 3" occurs
        // in those ending in 3 or in 30 to 36: 8 of 37 endings, roughly 21 600 products.
        model.setRows(store.index, catalogue.gridRows(QStringLiteral("loai 3"), std::nullopt));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(GridSearchKeystroke)->Unit(benchmark::kMillisecond);

void FolderSwitch(benchmark::State& state) {
    QuickStore& store = QuickStore::instance();
    QuickCatalogue catalogue;
    catalogue.setInputs(store.index, store.categories, QStringLiteral("Khác"));
    // Asks for the tree once in advance so that its building, measured by CategoryTreeBuild, does
    // not fall into the first timed switch.
    catalogue.tree();
    QuickCatalogueModel model;
    for (auto _ : state) {
        // One round holds two switches, into the 20 000 products of BIG and back to the top, so
        // the reported time is for the pair.
        model.setRows(store.index, catalogue.gridRows(QString(), QStringLiteral("BIG")));
        model.setRows(store.index, catalogue.gridRows(QString(), std::nullopt));
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(FolderSwitch)->Unit(benchmark::kMillisecond);

void GridPagePaint(benchmark::State& state) {
    // Qt needs its application object before the first widget is created, so this comes ahead of
    // the grid.
    vyk::bench::benchApplication();
    QuickStore& store = QuickStore::instance();
    QuickCatalogue catalogue;
    catalogue.setInputs(store.index, store.categories, QStringLiteral("Khác"));
    QuickCatalogueModel model;
    model.setRows(store.index, catalogue.gridRows(QString(), QStringLiteral("BIG")));
    // The painter callback holds the model by reference and the grid is also given its address, so
    // the model is declared first and is destroyed after the grid.
    TileGridView grid([&model](QPainter& p, const QRect& box, int row, bool current, bool focused) {
        paintQuickCatalogueTile(p, box, model, row, current, focused, 1.0);
    });
    grid.setTileMetrics(140, 134, 16, 12);
    grid.setModel(&model);
    grid.resize(900, 600);
    QImage image(900, 600, QImage::Format_ARGB32_Premultiplied);
    grid.viewport()->render(&image);  // fonts and glyphs loaded once, outside the timing
    int page = 0;
    for (auto _ : state) {
        // Moves the current tile on by 24 in each round and starts over after 50 steps: 0, 24, up
        // to 49 × 24 = 1176. That stays well within the 20 000 rows of BIG, and neighbouring
        // rounds never ask for the same tile.
        grid.setCurrent((page++ % 50) * 24);
        // Paints at once into the image, without waiting for the event loop, so the whole paint
        // falls inside the round.
        grid.viewport()->render(&image);
    }
}
BENCHMARK(GridPagePaint)->Unit(benchmark::kMillisecond);

void CustomerSearchKeystroke(benchmark::State& state) {
    QuickStore& store = QuickStore::instance();
    QuickCustomerModel model;
    // Passes the address of the store's vector; the store lives until the program ends, so the
    // pointer outlasts the model.
    model.setInputs(&store.customers, nullptr);
    // One letter, a name typed without accents, and the start of a phone number. Phones are 09
    // followed by eight digits, so "0900001" begins those of customers 1000 to 1999, for instance
    // 0900001234.
    const QStringList keys{QStringLiteral("k"), QStringLiteral("khach hang 99"), QStringLiteral("0900001")};
    int k = 0;
    for (auto _ : state) {
        model.show(false, keys[k++ % keys.size()], std::nullopt);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(CustomerSearchKeystroke)->Unit(benchmark::kMillisecond);

// Returns a fresh cart already holding 200 lines, so that both EnterCode benchmarks add their
// product to a cart of the same size.
std::unique_ptr<CurrentSale> quickBenchCart() {
    auto calculator = std::make_shared<const OrderCalculator>(makeCalculator());
    CurrentSale::Services services;
    // Captures the shared pointer by value, so the calculator lives on after this function
    // returns, and the cart is given the same calculator that its lines were made with.
    services.calculator = [calculator] { return calculator; };
    auto cart = std::make_unique<CurrentSale>(services);
    cart->load(cartOf(*calculator, 200));
    return cart;
}

// A host without a screen: each question is answered at once with no value or false, and none of
// its coroutines suspends. EnterCodeToCart relies on this, because it runs no event loop that
// could resume a waiting task. The search text is kept, since the state may read it back and set
// it.
class QuickBenchHost : public QuickSaleHost {
public:
    QString search;
    bool isShown() const override { return true; }
    void showSnackBar(const QString&) override {}
    QObject* dialogAnchor() override { return nullptr; }
    void focusSearch() override {}
    QString searchText() const override { return search; }
    void setSearchText(const QString& text) override { search = text; }
    bool searchFocused() const override { return true; }
    bool caretInTextField() const override { return false; }
    QCoro::Task<std::optional<Decimal>> askQuantity(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> editInvoiceNote(QString) override { co_return std::nullopt; }
    QCoro::Task<bool> confirm(QString, QString, QString, QString) override { co_return false; }
    QCoro::Task<std::optional<SaleDocument>> lookupDocument(bool, QString) override { co_return std::nullopt; }
    QCoro::Task<void> showHeldSalesSheet() override { co_return; }
    QCoro::Task<bool> editProduct(Product) override { co_return false; }
    void go(const QString&) override {}
    void push(const QString&) override {}
};

void EnterCodeToCart(benchmark::State& state) {
    vyk::bench::benchApplication();
    QuickStore& store = QuickStore::instance();
    // Built once from the index and handed out by the catalogue callback as the same shared
    // object, so making the tables is not part of the measured Enter.
    auto tables = std::make_shared<const ProductEntryTables>(store.index);
    QuickSaleState::Dependencies deps;
    deps.sale.catalogue = [tables] { return tables; };
    QuickBenchHost host;
    int i = 0;
    for (auto _ : state) {
        // The cart and the state are made anew while the clock stands still. With a single cart
        // the lines would add up from round to round and later rounds would measure something
        // else.
        state.PauseTiming();
        auto cart = quickBenchCart();
        QuickSaleState quick(*cart, deps, host);
        // Cycles through 1 000 codes, SP050000 to SP050999. EnterCodeFloor uses the same formula,
        // so both look up the same products in the same order.
        const QString code = QStringLiteral("SP%1").arg(50000 + (i++ % 1000), 6, 10, QLatin1Char('0'));
        // Puts the code into the host as well, so the search field and the submitted text agree,
        // as they do when Enter is pressed.
        host.search = code;
        state.ResumeTiming();
        // Every step completes at once here: the task ends inside the call.
        auto task = quick.onSearchSubmit(code);
        benchmark::DoNotOptimize(cart->state().details.size());
    }
}
BENCHMARK(EnterCodeToCart)->Unit(benchmark::kMicrosecond);

void EnterCodeFloor(benchmark::State& state) {
    QuickStore& store = QuickStore::instance();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cart = quickBenchCart();
        const QString code = QStringLiteral("SP%1").arg(50000 + (i++ % 1000), 6, 10, QLatin1Char('0'));
        state.ResumeTiming();
        // The least work that gives the same result: one exact match and one line added, without
        // the state, the host or the tables. The match is used unchecked because every code made
        // above belongs to a product in the store.
        const auto product = store.index.matchExactCode(code);
        cart->addProduct(*product, false, Decimal(1));
        benchmark::DoNotOptimize(cart->state().details.size());
    }
}
BENCHMARK(EnterCodeFloor)->Unit(benchmark::kMicrosecond);

/// The first `size` products of the large store.
ProductSearchIndex quickIndexOf(int size) {
    // size must not exceed the number of products, as the iterator range is not checked. The
    // products are copied into an index of their own and the large store stays untouched.
    const OrderedProducts& all = QuickStore::instance().index.products();
    return ProductSearchIndex(std::vector<Product>(all.begin(), all.begin() + size));
}

/// Opening "/pos": the whole screen built over the warm index, shown and
/// its first frame laid out and painted.
void OpenPosQuick(benchmark::State& state) {
    vyk::bench::benchApplication();
    const ProductSearchIndex index = quickIndexOf(static_cast<int>(state.range(0)));
    // Replaces the provider's value with the finished index, so no round builds one. The container
    // is made once and outlives every screen of the loop.
    ProviderContainer container({productSearchIndexProvider.overrideWithValue(index)});
    QImage image(1280, 720, QImage::Format_ARGB32_Premultiplied);
    int rows = 0;
    for (auto _ : state) {
        // Built and destroyed in each round, so nothing kept inside a screen can speed up the next
        // opening.
        PosQuickScreen screen(container, PosQuickScreen::Navigation{});
        screen.resize(1280, 720);
        screen.show();
        // Delivers the events queued by show() and resize() before the picture is taken, so the
        // layout they cause belongs to the measured opening.
        QApplication::processEvents();
        screen.render(&image);
        // Reported as a counter after the loop, which shows next to the time how many rows the
        // screen's model really held.
        rows = screen.catalogueModel()->rowCount();
    }
    state.counters["rows"] = rows;
}
// Runs the same code with 300 and with 100 000 products; the two times are meant to be read as a
// ratio.
BENCHMARK(OpenPosQuick)->Arg(300)->Arg(kQuickProducts)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quick_sale_bench
