// The status screens over a busy terminal: a temporary database with 10 000
// waiting 30-line invoices (1 000 failed, 500 of another user) and 100 000
// sent rows. Reading "/orders/pending" (the count and the oldest 200, code
// and amount taken from the stored JSON), the statistics record and "Fix
// error" on the 1 000 failed rows (in place, and on a worker as the dialog
// runs it, with the UI thread's own share); the first is
// beside the old way, decoding each listed document, as a floor to beat.
// - SyncStripProgressOverSale: one progress report of a running product
//   download while the sale page shows the 100 000-product tile grid: the
//   strip's repaint only (the page painting again fails the case): goal
//   under 1 ms;
// - CustomerDisplayCartAdd: an add to a 200-line cart with the customer
//   display open at 1920 × 1080 (its model and repaint), beside the same
//   add without it (CustomerDisplayCartAddFloor): goal within 4 ms of it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <ctime>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/pending_sync_provider.h"
#include "application/providers/sale_providers.h"
#include "application/sale/quick/quick_catalogue.h"
#include "application/sale/quick/quick_catalogue_model.h"
#include "bench_sale_catalogue.h"
#include "core/current_sale.h"
#include "ui/screens/pos/quick_sale_painting.h"
#include "ui/screens/status/customer_display_screen.h"
#include "ui/screens/status/status_banners.h"
#include "ui/widgets/sync_status_strip.h"
#include "ui/widgets/tile_grid_view.h"
#include "application/status/statistics_state.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/order_json_dto.h"
#include "domain/sale/sale_document.h"
#include "bench_app.h"

namespace status_screens_bench {

namespace {

using namespace vyk;

QString thirtyLineInvoice() {
    SaleDocument doc{.id = QStringLiteral("I"), .code = QStringLiteral("BL.1"), .accountId = QStringLiteral("A1"),
                     .locationId = QStringLiteral("L1")};
    for (int i = 0; i < 30; ++i) {
        SaleLine line;
        line.productId = QStringLiteral("P%1").arg(i);
        line.productName = QStringLiteral("Nước ngọt có ga chai 390ml số %1").arg(i);
        line.quantity = Decimal(i % 4 + 1);
        line.price = Decimal(12000);
        line.amount = Decimal(12000 * (i % 4 + 1));
        doc.details.push_back(line);
    }
    doc.amount = Decimal(540000);
    return OrderJsonDto::encodeToString(doc);
}

/// The busy terminal's database, built once.
struct StatusBenchStore {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    Session session;

    StatusBenchStore() {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("status.sqlite")));
        session.accountId = QStringLiteral("A1");
        session.username = QStringLiteral("quanly");
        session.locationId = QStringLiteral("L1");
        const QString payload = thirtyLineInvoice();
        const auto insert = [&](int count, const QString& status, const QString& user) {
            database->rawUpdate(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, attempts, "
                               "created_at, synced_at, owner_account_id, owner_user_name, owner_location_id) "
                               "SELECT 'Invoice', 'E' || i, json_set(?, '$.orderCode', 'BL.' || i), ?, 0, "
                               "strftime('%s', 'now'), CASE WHEN ? = 'SUCCESS' THEN strftime('%s', 'now') END, "
                               "'A1', ?, 'L1' FROM n"),
                {std::int64_t(count), payload, status, status, user}, {QStringLiteral("sync_queue")},
                db::UpdateKind::Insert);
        };
        insert(100000, QStringLiteral("SUCCESS"), QStringLiteral("quanly"));
        insert(8500, QStringLiteral("PENDING"), QStringLiteral("quanly"));
        insert(1000, QStringLiteral("FAILED"), QStringLiteral("quanly"));
        insert(500, QStringLiteral("PENDING"), QStringLiteral("lan"));
        SyncQueue::ensureIndexes(*database);  // as the upload engine does at start
    }
};

StatusBenchStore& statusBenchStore() {
    vyk::bench::benchApplication();
    static StatusBenchStore store;
    return store;
}

void BM_PendingListRead(benchmark::State& state) {
    StatusBenchStore& store = statusBenchStore();
    for (auto _ : state) {
        PendingSyncList list = readPendingSyncList(*store.database, store.session);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_PendingListRead)->Unit(benchmark::kMillisecond);

void BM_PendingListDecodingEachDocument(benchmark::State& state) {
    StatusBenchStore& store = statusBenchStore();
    for (auto _ : state) {
        std::vector<SaleDocument> docs;
        for (const auto& row : SyncQueueInspection(*store.database).unsyncedRows())
            docs.push_back(OrderJsonDto::decode(row.payload));
        benchmark::DoNotOptimize(docs);
    }
}
BENCHMARK(BM_PendingListDecodingEachDocument)->Unit(benchmark::kMillisecond);

void BM_StatisticsRecord(benchmark::State& state) {
    StatusBenchStore& store = statusBenchStore();
    for (auto _ : state) {
        StatisticsRecord record = readStatisticsRecord(*store.database, std::nullopt);
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_StatisticsRecord)->Unit(benchmark::kMillisecond);

/// Marks 1000 pending uploads failed, as "Fix error" finds them.
void statusBenchFailThousandUploads(db::PosDatabase& database) {
    database.rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'FAILED', attempts = 5 "
                                      "WHERE id IN (SELECT id FROM sync_queue WHERE sync_status = "
                                      "'PENDING' ORDER BY id LIMIT 1000)"),
                       {}, {QStringLiteral("sync_queue")});
}

void BM_FixErrorOn1000Rows(benchmark::State& state) {
    StatusBenchStore& store = statusBenchStore();
    for (auto _ : state) {
        state.PauseTiming();
        statusBenchFailThousandUploads(*store.database);
        state.ResumeTiming();
        requeueFailedUploads(*store.database);
    }
}
BENCHMARK(BM_FixErrorOn1000Rows)->Unit(benchmark::kMillisecond);

/// The CPU time the calling thread has used so far (ms).
double statusBenchThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QCoro::Task<> statusBenchFixOffThread(std::shared_ptr<db::PosDatabase> database, bool* done) {
    co_await requeueFailedUploadsOffThread(database);
    *done = true;
}

/// "Fix error" as the statistics dialog runs it: the rows rewritten on a
/// worker's connection. Timed whole; ui_cpu_ms is the CPU time the UI
/// thread spent on it meanwhile, so no stall of the loop is longer (goal
/// under 16 ms). The loop sleeps while it waits.
void BM_FixErrorOn1000RowsOffThread(benchmark::State& state) {
    StatusBenchStore& store = statusBenchStore();
    double longestMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        statusBenchFailThousandUploads(*store.database);
        bool done = false;
        const double cpuBefore = statusBenchThreadCpuMs();
        state.ResumeTiming();
        auto fixing = statusBenchFixOffThread(store.database, &done);
        while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        longestMs = std::max(longestMs, statusBenchThreadCpuMs() - cpuBefore);
        state.ResumeTiming();
    }
    state.counters["ui_cpu_ms"] = longestMs;
}
BENCHMARK(BM_FixErrorOn1000RowsOffThread)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Counts the paints a widget gets.
class StatusBenchPaintCounter : public QObject {
public:
    explicit StatusBenchPaintCounter(QWidget* watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

/// The sale page's 100 000-product tile grid in a window with the status
/// strips under it, as the root lays them out.
struct StatusBenchSaleWindow {
    QWidget window;
    vyk::ProductSearchIndex index;
    QuickCatalogueModel model;
    TileGridView* grid = nullptr;
    StatusBanners* banners = nullptr;

    explicit StatusBenchSaleWindow(ProviderContainer& container) {
        std::vector<Product> products;
        products.reserve(100000);
        for (int i = 0; i < 100000; ++i) {
            Product p = bench::product(i);
            p.productName = QStringLiteral("Sản phẩm số %1 loại %2").arg(i).arg(i % 37);
            products.push_back(std::move(p));
        }
        index = ProductSearchIndex(std::move(products));
        QuickCatalogue catalogue;
        catalogue.setInputs(index, std::make_shared<const std::vector<ProductCategory>>(), QStringLiteral("Khác"));
        model.setRows(index, catalogue.listRows(QString()));
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        grid = new TileGridView([this](QPainter& p, const QRect& box, int row, bool current, bool focused) {
            paintQuickCatalogueTile(p, box, model, row, current, focused, 1.0);
        });
        grid->setTileMetrics(140, 134, 16, 12);
        grid->setModel(&model);
        column->addWidget(grid, 1);
        banners = new StatusBanners(container, &window, &window);
        column->addWidget(banners);
        window.resize(1280, 720);
        window.show();
    }
};

SyncProgress statusBenchProgress(int loaded) {
    SyncProgress progress;
    progress.stage = SyncStage::products;
    progress.done = loaded;
    progress.total = 100000;
    progress.pageSize = 500;
    progress.running = true;
    return progress;
}

void SyncStripProgressOverSale(benchmark::State& state) {
    vyk::bench::benchApplication();
    ProviderContainer container;
    StatusBenchSaleWindow sale(container);
    auto& progress = container.read(syncProgressProvider);
    // The first report shows the strip, and the page gives it room once.
    progress.setState(statusBenchProgress(500));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    StatusBenchPaintCounter page(sale.grid->viewport());
    StatusBenchPaintCounter strip(sale.banners->syncStrip());
    int loaded = 500;
    int reports = 0;
    for (auto _ : state) {
        loaded = loaded >= 99500 ? 1000 : loaded + 500;
        progress.setState(statusBenchProgress(loaded));
        QApplication::sendPostedEvents();
        ++reports;
    }
    if (page.paints > 0) state.SkipWithError("the sale page painted again on a progress report");
    if (strip.paints < reports) state.SkipWithError("the strip was not repainted on every report");
    state.counters["page_paints"] = page.paints;
}
BENCHMARK(SyncStripProgressOverSale)->Unit(benchmark::kMicrosecond);

/// A container whose cart holds 200 lines priced by the shared catalogue.
std::unique_ptr<ProviderContainer> displayBenchContainer() {
    auto calculator = std::make_shared<const OrderCalculator>(bench::makeCalculator());
    return std::make_unique<ProviderContainer>(
        std::vector<Override>{currentSaleProvider.overrideWith([calculator](const Ref&) {
            CurrentSale::Services services;
            services.calculator = [calculator] { return calculator; };
            auto cart = std::make_unique<CurrentSale>(services);
            cart->load(bench::cartOf(*calculator, 200));
            return cart;
        })});
}

/// One add and what the window system then repaints (the display's rows
/// and total, when it is open); the removal that keeps the cart at 200
/// lines is not timed.
void displayBenchAdds(benchmark::State& state, CurrentSale& cart) {
    const Product added = bench::product(bench::kCatalogue - 1);
    for (auto _ : state) {
        cart.addProduct(added, false, Decimal(1));
        // The list lays its rows out on a zero timer, then paints.
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        state.PauseTiming();
        cart.removeLine(cart.state().details.front().id);
        QApplication::processEvents();
        QApplication::sendPostedEvents();
        state.ResumeTiming();
    }
}

void CustomerDisplayCartAddFloor(benchmark::State& state) {
    vyk::bench::benchApplication();
    auto container = displayBenchContainer();
    displayBenchAdds(state, container->read(currentSaleProvider));
}
BENCHMARK(CustomerDisplayCartAddFloor)->Unit(benchmark::kMillisecond);

void CustomerDisplayCartAdd(benchmark::State& state) {
    vyk::bench::benchApplication();
    auto container = displayBenchContainer();
    CustomerDisplayScreen display(*container, {});
    display.resize(1920, 1080);
    display.show();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    StatusBenchPaintCounter total(display.findChild<QWidget*>(QStringLiteral("CustomerDisplayTotal")));
    StatusBenchPaintCounter rows(display.list()->viewport());
    displayBenchAdds(state, container->read(currentSaleProvider));
    if (total.paints < int(state.iterations())) state.SkipWithError("the total was not repainted on every add");
    if (rows.paints < int(state.iterations())) state.SkipWithError("the rows were not repainted on every add");
    state.counters["row_paints"] = double(rows.paints) / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(CustomerDisplayCartAdd)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace status_screens_bench
