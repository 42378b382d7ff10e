// Saves of table orders through the LAN order server: the server runs in its
// own process (this program started again with VYK_LAN_BENCH_SERVE) on a
// temporary database with the write-ahead log and full sync; 8 clients on
// 127.0.0.1 each save their own 20-line order 250 times, one save in flight
// each. Reports p50 and p99 of a save, beside a bare commit of the row
// (goal: p99 under 20 ms).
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
#include "domain/sale/sale_document.h"
#include "lan/lan_server.h"
#include "lan/lan_table_order_store.h"
#include "lan/local_table_order_store.h"

using namespace vyk;

namespace {

using bench::application;
using bench::kAccount;
using bench::kLocation;
using bench::stoppedEngine;

/// The server process: serves until its parent closes its input.
int serve(const QString& databasePath, const QString& portFile) {
    application();
    auto database = std::make_shared<db::PosDatabase>(databasePath);
    auto store = std::make_shared<LocalTableOrderStore>(
        database, stoppedEngine(database), []() -> QCoro::Task<std::int64_t> { co_return 7; }, kAccount, kLocation);
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = QHostAddress::LocalHost;
    options.beaconRoutes = {{QHostAddress::LocalHost, QHostAddress::LocalHost}};
    options.beaconInterval = std::chrono::hours(1);
    options.policy = LanPeerPolicy({{QHostAddress::LocalHost, 8}});
    LanServer server(
        store, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options);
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
    std::exit(serve(QString::fromUtf8(parts.value(0)), QString::fromUtf8(parts.value(1))));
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

void BM_LanSave(benchmark::State& state) {
    application();
    QTemporaryDir dir;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VYK_LAN_BENCH_SERVE"),
                       dir.filePath(QStringLiteral("server.sqlite")) + u'|' + portFile);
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
    state.counters["p99_ms"] = percentile(millis, 0.99);
    state.counters["saves"] = static_cast<double>(millis.size());
    child.kill();
    child.waitForFinished(3000);
}
BENCHMARK(BM_LanSave)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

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

}  // namespace
