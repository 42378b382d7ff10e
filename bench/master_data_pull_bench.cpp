// The product pull of 200 000 products with 3 units each from the fake web
// service on 127.0.0.1 into an empty database file, beside its floor: the same
// page bodies parsed and the same rows inserted with prepared statements in one
// transaction. A watched product list reloads on every page notice, as the
// application wires it; a 10 ms timer measures how long the event loop stalls,
// and of the longest stall how long the UI thread ran and how long it waited
// for a processor that other programs held.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_app.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/permission_denied_tick.h"
#include "data/remote/session_rejected_notifier.h"
#include "data/remote/v3/master_data_gateway_v3.h"
#include "data/repositories/local_product_repository.h"
#include "data/sync/master_data_sync.h"
#include "domain/json.h"
#include "domain/promotion/promotion_engine.h"
#include "support/fake_web_service.h"

namespace vyk::master_data_pull_bench {

// Measures the same 200 000 products going into SQLite by two paths. Both take their input from
// the page bodies, which are built once and kept. The floor path parses them and inserts the rows
// directly; the pull path serves them from a local fake service to the sync and turns the event
// loop until its coroutine reports the end. During the pull a timer and the page notice write into
// one figures struct without a lock, so both must run on the same thread. Each round runs the
// floor first, then the pull, on separate files in a fresh directory.
constexpr int kProducts = 200000;
// Must divide kProducts evenly, because a page is filled to its full size without a check against
// the total. 200000 / 500 gives 400 pages; 200100 products would give 401 pages holding 200500
// rows.
constexpr int kPageSize = 500;
const QString kLocation = QStringLiteral("9001");

// Gives one product with its units nested, all numbers written as text. For n = 2 the id is
// 1000002 and the units are 1000002-0 to 1000002-2, priced 15000, 90000 and 360000. The barcode
// number adds n * 3 + u, so no two units share one: here 8936000000006 to 8936000000008.
Json productRow(int n) {
    // The offset keeps every id at seven digits, 1000000 to 1199999, so text order and number
    // order agree.
    const std::string id = std::to_string(1000000 + n);
    Json units = Json::array();
    const int factors[] = {1, 6, 24};
    for (int u = 0; u < 3; ++u) {
        units.push_back({{"product_unit_id", id + "-" + std::to_string(u)},
                         {"product_id", id},
                         {"unit_name", u == 0 ? "lon" : (u == 1 ? "lốc 6" : "thùng 24")},
                         {"quantity", std::to_string(factors[u])},
                         {"price", std::to_string(15000 * factors[u])},
                         {"price_big_sale", std::to_string(15000 * factors[u])},
                         {"wholesale_price", std::to_string(13800 * factors[u])},
                         {"default_unit", u == 0 ? "1" : "0"},
                         {"disp_status", "1"},
                         {"barcode", "893" + std::to_string(6000000000LL + n * 3 + u)}});
    }
    return {{"product_id", id},
            {"product_code", "SP" + std::to_string(n)},
            {"product_name", "Sản phẩm số " + std::to_string(n)},
            {"product_type", "1"},
            {"price", "15000"},
            {"price_big_sale", "15000"},
            {"wholesale_price", "13800"},
            {"default_product_unit_id", id + "-0"},
            {"default_unit", {{"unit_name", "lon"}}},
            {"default_product_category_id", "77"},
            {"default_category", {{"category_name", "Bia"}}},
            {"default_tax_category_id", "1"},
            {"tax_percent", "8"},
            {"disp_status", "1"},
            {"location_id", kLocation.toStdString()},
            {"avatar", "https://img.example/p.jpg"},
            {"product_unit_products", units}};
}

/// The page bodies, built before any timing.
const std::vector<QByteArray>& pageBodies() {
    // The first call builds the bodies and later calls return the same vector, so references into
    // it stay valid. That first call has to come before any clock starts, since both measured
    // paths call this function while their clocks run.
    static const std::vector<QByteArray> bodies = [] {
        std::vector<QByteArray> out;
        for (int first = 0; first < kProducts; first += kPageSize) {
            Json rows = Json::array();
            for (int n = first; n < first + kPageSize; ++n) rows.push_back(productRow(n));
            // The count is the total over all pages, not the rows in this one: each body says
            // 200000 and carries 500 rows.
            out.push_back(json::dump(Json{{"success", true}, {"data", rows}, {"count", kProducts}}));
        }
        return out;
    }();
    return bodies;
}

/// Parses every body and inserts the rows with prepared statements in one
/// transaction; gives the seconds it took.
double floorSeconds(const QString& path) {
    // The path must name a file without these tables, because the schema is created here. Schema
    // and statement preparation stay outside the measured time.
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE products (product_id TEXT PRIMARY KEY, product_code TEXT, product_name TEXT,"
                 " product_type TEXT, price TEXT, price_big_sale TEXT, wholesale_price TEXT, tax_percent TEXT,"
                 " default_product_unit_id TEXT, unit_name TEXT, default_product_category_id TEXT, category_name TEXT,"
                 " default_tax_category_id TEXT, image_data TEXT, disp_status TEXT, location_id TEXT);"
                 "CREATE TABLE product_units (product_id TEXT, product_unit_id TEXT, unit_name TEXT, quantity TEXT,"
                 " price TEXT, price_big_sale TEXT, wholesale_price TEXT, barcode TEXT, is_default INTEGER,"
                 " PRIMARY KEY (product_id, product_unit_id));",
                 nullptr, nullptr, nullptr);
    // Prepared only after the tables exist, because SQLite resolves table and column names while
    // preparing. The placeholders are positional, so the binding order below has to follow the
    // column order of CREATE TABLE.
    sqlite3_stmt* product = nullptr;
    sqlite3_stmt* unit = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO products VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &product, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO product_units VALUES (?,?,?,?,?,?,?,?,?)", -1, &unit, nullptr);
    // SQLITE_TRANSIENT makes SQLite copy the text at once; the local string is gone when the
    // lambda returns, before the statement is stepped. A value that is not a string is bound as
    // its JSON text.
    const auto text = [](sqlite3_stmt* statement, int index, const Json& value) {
        const std::string s = value.is_string() ? value.get<std::string>() : value.dump();
        sqlite3_bind_text(statement, index, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    };
    QElapsedTimer clock;
    clock.start();
    // Without an open transaction each of the 800000 inserts (200000 products and 600000 units)
    // would commit on its own, and the floor would measure commits instead of inserts.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const QByteArray& body : pageBodies()) {
        const Json page = Json::parse(body.constData(), body.constData() + body.size());
        for (const Json& row : page["data"]) {
            const char* keys[] = {"product_id",      "product_code", "product_name",
                                  "product_type",    "price",        "price_big_sale",
                                  "wholesale_price", "tax_percent",  "default_product_unit_id"};
            // SQLite counts parameters from 1. The nine keys fill 1 to 9, and the single calls
            // after them fill 10 to 16 in column order.
            int i = 1;
            for (const char* key : keys) text(product, i++, row[key]);
            text(product, i++, row["default_unit"]["unit_name"]);
            text(product, i++, row["default_product_category_id"]);
            text(product, i++, row["default_category"]["category_name"]);
            text(product, i++, row["default_tax_category_id"]);
            text(product, i++, row["avatar"]);
            text(product, i++, row["disp_status"]);
            text(product, i++, row["location_id"]);
            sqlite3_step(product);
            // A reset lets the statement run again but keeps the old bindings, so each row must
            // bind every parameter or it would inherit a value from the row before.
            sqlite3_reset(product);
            for (const Json& u : row["product_unit_products"]) {
                const char* unitKeys[] = {"product_id", "product_unit_id", "unit_name",       "quantity",
                                          "price",      "price_big_sale",  "wholesale_price", "barcode"};
                int k = 1;
                for (const char* key : unitKeys) text(unit, k++, u[key]);
                // After the eight text keys k is 9, the is_default column. On a unit, default_unit
                // is the text 1 or 0, while on the product the same key holds an object.
                sqlite3_bind_int(unit, k, u["default_unit"].get<std::string>() == "1" ? 1 : 0);
                sqlite3_step(unit);
                sqlite3_reset(unit);
            }
        }
    }
    // The commit belongs to the measured time: with WAL and synchronous=FULL this is where the log
    // is synced to disk.
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // Both statements are finalized before the close, since sqlite3_close refuses a connection
    // that still has open statements.
    sqlite3_finalize(product);
    sqlite3_finalize(unit);
    sqlite3_close(db);
    return seconds;
}

/// What the calling thread has spent since it started: running, and ready
/// to run but waiting for a processor (Linux; zero elsewhere).
struct ThreadTimes {
    double runningMs = 0;
    double waitingMs = 0;

    // Reads the first two numbers of the kernel's schedstat for the calling thread, which are
    // nanoseconds, and turns them into milliseconds: 2500000 becomes 2.5. They are running totals,
    // so only the difference of two readings taken on the same thread says anything about a span.
    static ThreadTimes now() {
        ThreadTimes times;
#ifdef Q_OS_LINUX
        if (FILE* file = std::fopen("/proc/thread-self/schedstat", "r")) {
            unsigned long long running = 0;
            unsigned long long waiting = 0;
            // Both numbers are taken or neither; a file that cannot be opened or read leaves the
            // zeros.
            if (std::fscanf(file, "%llu %llu", &running, &waiting) == 2) {
                times.runningMs = static_cast<double>(running) / 1e6;
                times.waitingMs = static_cast<double>(waiting) / 1e6;
            }
            std::fclose(file);
        }
#endif
        return times;
    }
};

struct PullFigures {
    double seconds = 0;
    // Measured from tick to tick, so it includes the timer's own 10 ms: an idle loop shows about
    // 10 here, not 0.
    double longestGapMs = 0;
    /// Of the longest stall: how long the UI thread ran, and how long it was
    /// ready but got no processor (other programs' load, not this code).
    double longestGapRunningMs = 0;
    double longestGapWaitingMs = 0;
    /// The most the UI thread ran between two ticks.
    double longestRunMs = 0;
    std::int64_t rows = 0;
    int listReloads = 0;
    double longestReloadMs = 0;
};

// The shared pointer is taken by value so that the coroutine frame keeps the sync alive across
// suspensions. The flag belongs to the caller, whose loop ends only when it is set; catching the
// error here lets a failed pull set it too instead of leaving that loop running.
QCoro::Task<void> runPull(std::shared_ptr<MasterDataSync> sync, bool* done) {
    try {
        co_await sync->syncAll(true);
    } catch (const std::exception& error) {
        qWarning("pull failed: %s", error.what());
    }
    *done = true;
}

// Wires the sync to the fake service and an empty database, starts it, and turns the event loop
// until it ends. The lambdas hold references to locals of this function, so those locals must stay
// alive until the pull is done.
PullFigures pullSeconds(const QString& path) {
    test::FakeWebService service;
    service.route("POST", "/api/product/search", [](const test::RecordedRequest& request) {
        const auto body = json::parse(request.body);
        const std::int64_t number = body ? (*body)["params"]["paging"]["pageNumber"].get<std::int64_t>() : 1;
        const auto& bodies = pageBodies();
        // Page numbers start at 1. Page 401 gives index 400, past the last body, and gets an empty
        // page; page 0 would wrap to a huge unsigned index and get the same answer.
        const auto index = static_cast<std::size_t>(number - 1);
        return index < bodies.size() ? test::FakeReply::jsonText(bodies[index])
                                     : test::FakeReply::jsonText(R"({"success":true,"data":[],"count":0})");
    });
    service.fallback(
        [](const test::RecordedRequest&) { return test::FakeReply::jsonText(R"({"success":true,"data":[]})"); });

    AuthTokenNotifier token;
    SessionRejectedNotifier rejected{token};
    PermissionDeniedTick tick;
    ApiConfig config;
    config.v3BaseUrl = service.url();
    auto auth =
        std::make_shared<AuthInterceptor>(std::make_shared<TokenAuthStrategy>([&token] { return token.state(); }));
    auto client = makeV3HttpClient(config, auth, token, rejected, tick);

    auto database = std::make_shared<db::PosDatabase>(path);
    database->open();
    LocalProductRepository products(*database);
    PullFigures figures;

    MasterDataSync::Dependencies deps;
    deps.database = database;
    deps.gateway = std::make_shared<MasterDataGatewayV3>(client);
    deps.promotions = std::make_shared<PromotionEngine>();
    deps.identityOf = [] { return PosIdentity{.accountId = "1", .accountNo = "A", .locationId = kLocation}; };
    // The product list screens watch reloads on every notice, as the
    // application's invalidation of the product list does.
    deps.onPageWritten = [&products, &figures] {
        // The reload runs inside the pull, so its cost counts towards the pull's seconds and can
        // lengthen a stall.
        QElapsedTimer reload;
        reload.start();
        benchmark::DoNotOptimize(products.saleList(kLocation).size());
        figures.longestReloadMs = std::max(figures.longestReloadMs, static_cast<double>(reload.nsecsElapsed()) / 1e6);
        ++figures.listReloads;
    };
    auto sync = MasterDataSync::create(std::move(deps));

    QElapsedTimer gapClock;
    QTimer ticker;
    ticker.setInterval(10);
    qint64 last = 0;
    ThreadTimes lastTimes;
    // The slot can only run when the event loop turns, so a late tick shows how long something
    // held the thread. With the last tick at 20 ms and the next at 95 ms the gap is 75 ms; if 50
    // of it were running and 20 waiting, the other 5 were spent blocked or asleep.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = gapClock.nsecsElapsed();
        const ThreadTimes times = ThreadTimes::now();
        const double gapMs = static_cast<double>(now - last) / 1e6;
        const double runningMs = times.runningMs - lastTimes.runningMs;
        // Running and waiting time are replaced only together with the gap, so the three figures
        // describe the same stall. The longest run below is kept apart because it may fall in
        // another gap.
        if (gapMs > figures.longestGapMs) {
            figures.longestGapMs = gapMs;
            figures.longestGapRunningMs = runningMs;
            figures.longestGapWaitingMs = times.waitingMs - lastTimes.waitingMs;
        }
        figures.longestRunMs = std::max(figures.longestRunMs, runningMs);
        last = now;
        lastTimes = times;
    });

    bool done = false;
    QElapsedTimer clock;
    // The clocks and the first thread reading come before runPull, because a QCoro task starts at
    // once and runs up to its first suspension inside the call.
    clock.start();
    gapClock.start();
    ticker.start();
    lastTimes = ThreadTimes::now();
    auto task = runPull(sync, &done);
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    figures.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    ticker.stop();
    // Counted from the database after the clock was read, so it shows what really arrived without
    // adding to the time.
    figures.rows = database->rawSelect("SELECT COUNT(*) AS n FROM products").front().integer(u"n").value_or(0);
    return figures;
}

void BM_ProductPullBesideFloor(benchmark::State& state) {
    vyk::bench::benchApplication();
    pageBodies();
    for (auto _ : state) {
        QTemporaryDir dir;
        const double floor = floorSeconds(dir.filePath("floor.sqlite"));
        const PullFigures pull = pullSeconds(dir.filePath("pull.sqlite"));
        // With UseManualTime this is the time the benchmark reports, so the floor and the setup of
        // both paths stay out of it.
        state.SetIterationTime(pull.seconds);
        state.counters["floor_s"] = floor;
        state.counters["pull_s"] = pull.seconds;
        // Both paths handle the same rows, so the ratio of times is the ratio of rates: a floor of
        // 4 s and a pull of 5 s give 0.8, and 1 would match the floor.
        state.counters["ratio_of_floor_rate"] = floor / pull.seconds;
        state.counters["longest_stall_ms"] = pull.longestGapMs;
        state.counters["stall_running_ms"] = pull.longestGapRunningMs;
        state.counters["stall_waiting_cpu_ms"] = pull.longestGapWaitingMs;
        state.counters["longest_ui_run_ms"] = pull.longestRunMs;
        state.counters["rows"] = static_cast<double>(pull.rows);
        state.counters["list_reloads"] = pull.listReloads;
        state.counters["longest_reload_ms"] = pull.longestReloadMs;
    }
}
// One iteration is enough for this size, and the counters are assigned rather than summed, so with
// more rounds only the last would show.
BENCHMARK(BM_ProductPullBesideFloor)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace vyk::master_data_pull_bench
