// Saves of table orders through the LAN order server: the server runs in its
// own process (this program started again with VYK_LAN_BENCH_SERVE) on a
// temporary database with the write-ahead log and full sync, answering on its
// request thread as the application wires it; 8 clients on
// 127.0.0.1 each save their own 20-line order 250 times, one save in flight
// each. Reports p50 and p99 of a save, beside a bare commit of the row
// (goal: p99 under 20 ms). The "watched" run adds the serving terminal's own
// floor plan, which listens to the open orders while the clients save.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "bench_table_orders.h"
#include "data/local/orders_table.h"
#include "data/local/pos_database.h"
#include "data/remote/order_json_dto.h"
#include "data/sync/sync_engine.h"
#include "domain/json.h"
#include "domain/sale/sale_document.h"
#include "lan/lan_request_worker.h"
#include "lan/lan_router.h"
#include "lan/lan_server.h"
#include "lan/lan_table_order_store.h"
#include "lan/local_table_order_store.h"
#include "bench_app.h"

namespace lan_save_bench {

using namespace vyk;

namespace {

using bench::kAccount;
using bench::kLocation;
using bench::stoppedEngine;

/// The server process: serves until its parent kills it.
int serve(const QString& databasePath, const QString& portFile, bool watched) {
    vyk::bench::benchApplication();
    auto database = std::make_shared<db::PosDatabase>(databasePath);
    auto store = std::make_shared<LocalTableOrderStore>(
        database, stoppedEngine(database), []() -> QCoro::Task<std::int64_t> { co_return 7; }, kAccount, kLocation);
    std::size_t tables = 0;
    Subscription floorPlan;
    if (watched)
        floorPlan = store->openTableSummaries().subscribe(
            [&tables](const std::map<QString, OpenTableSummary>& summaries) { tables = summaries.size(); });
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = QHostAddress::LocalHost;
    options.beaconRoutes = {{QHostAddress::LocalHost, QHostAddress::LocalHost}};
    options.beaconInterval = std::chrono::hours(1);
    options.policy = LanPeerPolicy({{QHostAddress::LocalHost, 8}});
    // As the application serves: requests go to the request thread, whose
    // writes the terminal's own store then adopts.
    auto worker = std::make_shared<LanRequestWorker>(LanRequestWorker::Scope{.databasePath = databasePath,
                                                                             .accountId = kAccount,
                                                                             .locationId = kLocation,
                                                                             .userName = QStringLiteral("bench"),
                                                                             .policy = *options.policy},
                                                     store, [] {});
    LanServer server(
        store, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options, worker);
    auto start = [&]() -> QCoro::Task<void> {
        co_await server.start();
        QFile file(portFile);
        if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::number(server.port()));
    };
    auto started = start();
    return QCoreApplication::exec();
}

const int kServing = [] {
    const QByteArray serveRequest = qgetenv("VYK_LAN_BENCH_SERVE");
    if (serveRequest.isEmpty()) return 0;
    const QList<QByteArray> parts = serveRequest.split('|');
    std::exit(serve(QString::fromUtf8(parts.value(0)), QString::fromUtf8(parts.value(1)), parts.value(2) == "watched"));
}();

SaleDocument orderOf(int client) {
    SaleDocument order;
    order.id = QStringLiteral("BENCH-%1").arg(client);
    order.accountId = kAccount;
    order.accountNo = QStringLiteral("N1");
    order.locationId = kLocation;
    order.tableId = QStringLiteral("T%1").arg(client);
    order.dispStatus = QStringLiteral("OPEN");
    order.details.resize(20);
    for (int i = 0; i < 20; ++i)
        order.details[static_cast<std::size_t>(i)].productName = QStringLiteral("Dish %1").arg(i);
    return order;
}

QCoro::Task<void> saveRepeatedly(std::shared_ptr<LanTableOrderStore> store, int client, int times,
                                 std::vector<double>* millis, int* running) {
    SaleDocument order = orderOf(client);
    for (int i = 0; i < times; ++i) {
        QElapsedTimer timer;
        timer.start();
        order = co_await store->saveOpen(order);
        millis->push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    --*running;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

/// range(0): clients; range(1): 1 when the server's floor plan watches.
void BM_LanSave(benchmark::State& state) {
    vyk::bench::benchApplication();
    QTemporaryDir dir;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VYK_LAN_BENCH_SERVE"),
                       dir.filePath(QStringLiteral("server.sqlite")) + u'|' + portFile + u'|' +
                           (state.range(1) ? QStringLiteral("watched") : QString()));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    quint16 port = 0;
    for (int i = 0; i < 500 && port == 0; ++i) {
        QThread::msleep(10);
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) port = static_cast<quint16>(file.readAll().toUInt());
    }
    if (port == 0) {
        state.SkipWithError("server process did not start");
        child.kill();
        child.waitForFinished(3000);
        return;
    }
    std::vector<double> millis;
    auto local = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("client.sqlite")));
    for (auto _ : state) {
        std::vector<std::shared_ptr<LanTableOrderStore>> clients;
        std::vector<QCoro::Task<void>> loops;
        const int count = static_cast<int>(state.range(0));
        int running = count;
        for (int c = 0; c < count; ++c) {
            clients.push_back(std::make_shared<LanTableOrderStore>(
                local, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"), .port = port}));
        }
        for (int c = 0; c < count; ++c)
            loops.push_back(saveRepeatedly(clients[static_cast<std::size_t>(c)], c, 250, &millis, &running));
        QElapsedTimer limit;
        limit.start();
        while (running > 0 && limit.elapsed() < 120000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.counters["p50_ms"] = percentile(millis, 0.50);
    state.counters["p90_ms"] = percentile(millis, 0.90);
    state.counters["p99_ms"] = percentile(millis, 0.99);
    state.counters["max_ms"] = percentile(millis, 1.0);
    state.counters["saves"] = static_cast<double>(millis.size());
    child.kill();
    child.waitForFinished(3000);
}
BENCHMARK(BM_LanSave)
    ->ArgNames({"clients", "watched"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Args({8, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// The server's share of one save, without the network: the save route of
/// the router on the same kind of file, one order saved again and again.
/// range(0) 1: seven more tables are open and the floor plan watches.
void BM_RouterSave(benchmark::State& state) {
    vyk::bench::benchApplication();
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("router.sqlite")));
    auto store = std::make_shared<LocalTableOrderStore>(
        database, stoppedEngine(database), []() -> QCoro::Task<std::int64_t> { co_return 7; }, kAccount, kLocation);
    Subscription floorPlan;
    if (state.range(0)) {
        for (int table = 1; table < 8; ++table) store->saveOpenWith(orderOf(table), 7);
        floorPlan = store->openTableSummaries().subscribe(
            [](const std::map<QString, OpenTableSummary>& summaries) { benchmark::DoNotOptimize(summaries.size()); });
    }
    const LanRouter router(store, LanPeerPolicy({{QHostAddress::LocalHost, 8}}));
    LanRequest request{
        .method = "POST", .path = "/qj/orders/save", .query = {}, .peer = QHostAddress::LocalHost, .body = {}};
    Json body = Json::object();
    body["order"] = OrderJsonDto::toJson(orderOf(0));
    body["finalized"] = false;
    std::vector<double> millis;
    for (auto _ : state) {
        request.body = json::dump(body);
        QElapsedTimer timer;
        timer.start();
        const LanReply reply = router.route(request, 7);
        millis.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        const std::optional<Json> parsed = json::parse(reply.body);
        if (reply.status != 200 || !parsed) {
            state.SkipWithError("save refused");
            return;
        }
        body["order"]["version"] = json::member(*parsed, "version");
        body["order"]["orderCode"] = json::member(*parsed, "code");
        body["order"]["posToken"] = json::member(*parsed, "posToken");
    }
    // The route's own spread, without the network or other clients' saves.
    state.counters["route_p50_ms"] = percentile(millis, 0.50);
    state.counters["route_p99_ms"] = percentile(millis, 0.99);
    state.counters["route_max_ms"] = percentile(millis, 1.0);
}
BENCHMARK(BM_RouterSave)->ArgName("watched")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The floor: one row of the same order committed on the same kind of file.
void BM_BareRowCommit(benchmark::State& state) {
    QTemporaryDir dir;
    db::PosDatabase database(dir.filePath(QStringLiteral("bare.sqlite")));
    SaleDocument order = orderOf(0);
    for (auto _ : state) {
        ++order.version;
        db::OrdersCompanion row = db::OrdersCompanion::insert(order.id, order.accountId, order.accountNo,
                                                              order.locationId, OrderJsonDto::encodeToString(order));
        row.tableId = order.tableId;
        row.dispStatus = order.dispStatus;
        database.insertOrUpdate(database.orders(), row);
    }
}
BENCHMARK(BM_BareRowCommit)->Unit(benchmark::kMillisecond);

/// The order's text, written three times per save: the client's body, the
/// server's check that the body is this system's own text, the stored row.
void BM_LanOrderEncode(benchmark::State& state) {
    const SaleDocument order = orderOf(0);
    for (auto _ : state) benchmark::DoNotOptimize(OrderJsonDto::encode(order));
    state.counters["bytes"] = static_cast<double>(OrderJsonDto::encode(order).size());
}
BENCHMARK(BM_LanOrderEncode)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace lan_save_bench
