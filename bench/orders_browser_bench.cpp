// The orders browser's local list over a store of 50 000 invoices and 2 000
// orders spread over 400 days: opening today's page, a pager step, the last
// page of a 31-day range, a search, a 31-day range and a three-year range
// with a search (each from the query to the page's documents decoded), the
// lookup's table filled 100 rows at a time, and the server path (5 000 rows
// reduced to one per code, sorted, and the first page modelled).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <memory>

#include "application/orders/latest_per_code.h"
#include "application/orders/order_page_source.h"
#include "application/orders/orders_table_models.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_pages.h"
#include "data/repositories/local_order_repository.h"
#include "l10n/app_localizations.h"
#include "bench_app.h"

namespace orders_browser_bench {

namespace {

using namespace vyk;

constexpr int kInvoices = 50000;
constexpr int kOrders = 2000;
constexpr int kDays = 400;

const QString kBenchAccount = QStringLiteral("acc-1");
const QString kBenchStore = QStringLiteral("loc-1");

DateTime benchNow() {
    return *DateTime::tryParse(QStringLiteral("2026-12-15T18:00:00"));
}

SaleDocument benchDocument(int i, bool order) {
    static const QStringList names{QStringLiteral("Đặng Văn Lâm"), QStringLiteral("Nguyễn Thị Hoa"),
                                   QStringLiteral("Trần Minh Khôi"), QStringLiteral("Lê Thu Trang"),
                                   QStringLiteral("Phạm Quốc Bảo")};
    SaleDocument document;
    document.id = QStringLiteral("%1%2").arg(order ? QStringLiteral("O") : QStringLiteral("I")).arg(i, 8, 10, QChar(u'0'));
    const qint64 minutes = static_cast<qint64>(i) * kDays * 24 * 60 / (order ? kOrders : kInvoices);
    const DateTime at = DateTime::fromMicrosecondsSinceEpoch(
        benchNow().microsecondsSinceEpoch() - minutes * 60 * 1000000, false);
    document.updDttm = at;
    document.code = QStringLiteral("%1.%2.01.%3")
                        .arg(order ? QStringLiteral("DH") : QStringLiteral("BL"))
                        .arg(at.toQDateTime().toString(QStringLiteral("yyMMdd")))
                        .arg(i, 5, 10, QChar(u'0'));
    document.accountId = kBenchAccount;
    document.accountNo = QStringLiteral("100");
    document.locationId = kBenchStore;
    document.customerName = names[i % names.size()] + QStringLiteral(" ") + QString::number(i % 997);
    document.amount = Decimal(100000 + i % 500 * 1000);
    document.totalAmount = document.amount;
    document.payAmount = document.amount;
    document.dispStatus = QStringLiteral("1");
    for (int line = 0; line < 4; ++line) {
        SaleLine item;
        item.id = document.id + QString::number(line);
        item.productName = QStringLiteral("Sản phẩm %1").arg(line + i % 50);
        item.quantity = Decimal(line + 1);
        item.price = Decimal(25000);
        item.amount = Decimal(25000 * (line + 1));
        document.details.push_back(item);
    }
    return document;
}

/// The store, built once for every benchmark of the run.
struct BenchStore {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<LocalOrderPages> pages;

    BenchStore() {
        vyk::bench::benchApplication();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("vyk_pos.sqlite")));
        LocalOrderRepository repository(*database, kBenchAccount);
        for (int start = 0; start < kInvoices + kOrders; start += 2000) {
            database->transaction([&] {
                for (int i = start; i < std::min(start + 2000, kInvoices + kOrders); ++i) {
                    SaleDocument document = i < kInvoices ? benchDocument(i, false) : benchDocument(i - kInvoices, true);
                    repository.save(document);
                }
            });
        }
        pages = std::make_shared<LocalOrderPages>(*database, kBenchAccount);
    }

    static BenchStore& instance() {
        static BenchStore store;
        return store;
    }
};

LocalOrderFilter benchFilter(int days, QString search = QString()) {
    LocalOrderFilter filter;
    filter.locationId = kBenchStore;
    const QDate today = benchNow().toQDateTime().date();
    filter.from = DateTime::fromQDateTime(QDateTime(today.addDays(-(days - 1)), QTime(0, 0)));
    filter.to = DateTime::fromQDateTime(QDateTime(today, QTime(23, 59, 59)));
    filter.search = std::move(search);
    return filter;
}

/// The cells of `rows` rows from `first` as a view paints them.
void benchPaintRows(const QAbstractItemModel& model, int first, int rows) {
    for (int row = first; row < std::min(first + rows, model.rowCount()); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
    }
}

/// One browser load: the matching ids (in the application on a reader
/// connection off the UI thread), then the first page decoded and modelled
/// (the UI thread's part, reported as `ui_ms`).
void benchLoad(benchmark::State& state, const LocalOrderFilter& filter) {
    BenchStore& store = BenchStore::instance();
    std::size_t rows = 0;
    double uiMs = 0;
    OrdersPageModel model;
    const AppLocalizations& texts = lookupAppLocalizations(AppLanguage::Vi);
    for (auto _ : state) {
        auto source = localOrderPageSource(store.pages, store.pages->matchingIds(filter));
        QElapsedTimer ui;
        ui.start();
        model.setRows(source->rows(0, 20), texts);
        benchPaintRows(model, 0, 20);
        uiMs += static_cast<double>(ui.nsecsElapsed()) / 1e6;
        rows = static_cast<std::size_t>(source->count());
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["ui_ms"] = benchmark::Counter(uiMs, benchmark::Counter::kAvgIterations);
}

void BM_OrdersOpenToday(benchmark::State& state) {
    benchLoad(state, benchFilter(1));
}
BENCHMARK(BM_OrdersOpenToday)->Unit(benchmark::kMillisecond);

void BM_OrdersSearchToday(benchmark::State& state) {
    benchLoad(state, benchFilter(1, QStringLiteral("đặng")));
}
BENCHMARK(BM_OrdersSearchToday)->Unit(benchmark::kMillisecond);

void BM_OrdersRange31Days(benchmark::State& state) {
    benchLoad(state, benchFilter(31));
}
BENCHMARK(BM_OrdersRange31Days)->Unit(benchmark::kMillisecond);

void BM_OrdersThreeYearsWithSearch(benchmark::State& state) {
    benchLoad(state, benchFilter(3 * 366, QStringLiteral("đặng văn lâm 5")));
}
BENCHMARK(BM_OrdersThreeYearsWithSearch)->Unit(benchmark::kMillisecond);

void BM_OrdersPagerStep(benchmark::State& state) {
    BenchStore& store = BenchStore::instance();
    auto source = localOrderPageSource(store.pages, store.pages->matchingIds(benchFilter(31)));
    int page = 0;
    const int pages = std::max(1, source->count() / 20);
    OrdersPageModel model;
    for (auto _ : state) {
        page = (page + 1) % pages;
        model.setRows(source->rows(page * 20, 20), lookupAppLocalizations(AppLanguage::Vi));
        benchPaintRows(model, 0, 20);
    }
}
BENCHMARK(BM_OrdersPagerStep)->Unit(benchmark::kMillisecond);

void BM_OrdersLastPage(benchmark::State& state) {
    BenchStore& store = BenchStore::instance();
    auto source = localOrderPageSource(store.pages, store.pages->matchingIds(benchFilter(31)));
    const int last = (source->count() - 1) / 20;
    OrdersPageModel model;
    for (auto _ : state) {
        model.setRows(source->rows(last * 20, 20), lookupAppLocalizations(AppLanguage::Vi));
        benchPaintRows(model, 0, 20);
    }
}
BENCHMARK(BM_OrdersLastPage)->Unit(benchmark::kMillisecond);

/// The lookup over every stored document: each step reads the next 100 rows
/// into the model, as a view scrolled to the end asks, and paints the 20 a
/// viewport shows.
void BM_LookupScrollViewport(benchmark::State& state) {
    BenchStore& store = BenchStore::instance();
    LocalOrderFilter everything;
    everything.locationId = kBenchStore;
    auto source = localOrderPageSource(store.pages, store.pages->matchingIds(everything));
    LookupResultsModel model;
    model.setSource(source, false, lookupAppLocalizations(AppLanguage::Vi));
    for (auto _ : state) {
        if (!model.canFetchMore({})) {
            state.PauseTiming();
            model.setSource(source, false, lookupAppLocalizations(AppLanguage::Vi));
            state.ResumeTiming();
        }
        const int first = model.rowCount();
        model.fetchMore({});
        benchPaintRows(model, first, 20);
    }
    state.counters["rows"] = static_cast<double>(source->count());
}
BENCHMARK(BM_LookupScrollViewport)->Unit(benchmark::kMillisecond);

/// The server path: 5 000 listed rows reduced, sorted and the first page modelled.
void BM_ServerRowsFirstPage(benchmark::State& state) {
    vyk::bench::benchApplication();
    std::vector<SaleDocument> rows;
    for (int i = 0; i < 5000; ++i) {
        SaleDocument document = benchDocument(i * 7 % 5000, false);
        document.details.clear();
        rows.push_back(document);
    }
    OrdersPageModel model;
    for (auto _ : state) {
        // The screens take the gateway's list by move: the copy is not theirs.
        state.PauseTiming();
        std::vector<SaleDocument> listed = rows;
        state.ResumeTiming();
        std::vector<std::size_t> order = latestPerCodeOrder(listed);
        auto source = memoryOrderPages(std::move(listed), std::move(order));
        model.setRows(source->rows(0, 20), lookupAppLocalizations(AppLanguage::Vi));
        benchmark::DoNotOptimize(model.rowCount());
        state.PauseTiming();
        source.reset();  // freeing the list is not timed either
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ServerRowsFirstPage)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace orders_browser_bench
