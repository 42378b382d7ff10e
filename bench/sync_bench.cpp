// The upload engine's two costs, each beside its reference in one run:
// - one sale's save and enqueue on a file database with the write-ahead log
//   and full sync, beside the rollback journal with full sync (goal < 10 ms);
// - draining 10 000 queued invoices through the current API client against
//   the fake service on 127.0.0.1, beside a bare client posting the same
//   bodies one after another (the floor; goal >= 50 % of its rate), by wall
//   time and by the process's processor time (steadier on a busy machine).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/remote/order_json_dto.h"
#include "data/remote/v3/invoice_v3_dto.h"
#include "data/repositories/local_order_repository.h"
#include "data/sync/sync_engine.h"
#include "domain/gateway/order_gateway.h"
#include "domain/gateway/pos_session_gateway.h"
#include "domain/sale/sale_document.h"
#include "support/fake_event_loop.h"
#include "support/fake_invoice_store.h"
#include "support/fake_web_service.h"
#include "sync/http_upload_stack.h"
#include "bench_app.h"

namespace sync_bench {

using namespace vyk;

namespace {

const PosIdentity kIdentity{QStringLiteral("501"), QStringLiteral("ACC1"), QStringLiteral("77"), QStringLiteral("T1")};

SaleDocument sale(int n) {
    SaleLine line;
    line.id = QStringLiteral("L%1").arg(n);
    line.productId = QStringLiteral("P-7");
    line.productCode = QStringLiteral("CF01");
    line.productName = QStringLiteral("Cà phê sữa đá");
    line.quantity = line.baseQuantity = Decimal(2);
    line.productPrice = line.price = Decimal(25000);
    line.amount = line.productAmount = line.receiveAmount = Decimal(50000);
    SaleDocument d;
    d.id = QStringLiteral("S%1").arg(n, 6, 10, QLatin1Char('0'));
    d.code = QStringLiteral("BL.250131.7.%1").arg(n, 5, 10, QLatin1Char('0'));
    d.accountId = kIdentity.accountId;
    d.accountNo = kIdentity.accountNo;
    d.locationId = kIdentity.locationId;
    d.details = {line, line, line};
    d.quantity = Decimal(6);
    d.amount = d.totalAmount = d.payAmount = Decimal(150000);
    d.paymentStatus = d.dispStatus = QStringLiteral("1");
    d.sessionId = QStringLiteral("S-1");
    return d;
}

/// Gateways the drain never calls for invoices.
class NoOrders : public OrderGateway {
public:
    QCoro::Task<SaveResult> saveOrderWithLog(PosIdentity, SaleDocument) override { co_return SaveResult::success(); }
    QCoro::Task<SaveResult> cancelOrder(PosIdentity, SaleDocument) override { co_return SaveResult::success(); }
    QCoro::Task<std::optional<SaleDocument>> getOrderByCode(PosIdentity, QString) override { co_return std::nullopt; }
    QCoro::Task<std::vector<SaleDocument>> searchOrders(PosIdentity, DateTime, DateTime, OrderSearchFilter) override {
        co_return std::vector<SaleDocument>{};
    }
};
class NoSessions : public PosSessionGateway {
public:
    QCoro::Task<SaveResult> startSession(PosIdentity, QString) override { co_return SaveResult::success(); }
    QCoro::Task<SaveResult> finishSession(PosIdentity, QString) override { co_return SaveResult::success(); }
};

std::shared_ptr<SyncEngine> engineOn(std::shared_ptr<db::PosDatabase> database,
                                     std::shared_ptr<InvoiceGateway> invoices, std::shared_ptr<UtilGateway> util) {
    SyncEngine::Dependencies deps;
    deps.database = std::move(database);
    deps.orders = std::make_shared<NoOrders>();
    deps.invoices = std::move(invoices);
    deps.util = std::move(util);
    deps.sessions = std::make_shared<NoSessions>();
    deps.identityOf = [] { return kIdentity; };
    deps.userNameOf = [] { return QStringLiteral("thu.ngan"); };
    deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
    deps.interval = std::chrono::hours(1);
    return SyncEngine::create(std::move(deps));
}

/// Milliseconds per sale of `count` saves with enqueue, the engine stopped so
/// that only the local work is measured.
double saveAndEnqueueMs(bool writeAheadLog, int count) {
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("bench.sqlite")));
    database->open();
    if (!writeAheadLog) database->execute(QStringLiteral("PRAGMA journal_mode = DELETE;"));
    auto engine = engineOn(database, nullptr, nullptr);
    engine->stop();
    LocalOrderRepository repository(*database, kIdentity.accountId);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        SaleDocument document = sale(i);
        engine->enqueueInvoice(document, [&] { repository.save(document); });
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6 / count;
}

void BM_SaleSaveAndEnqueue(benchmark::State& state) {
    vyk::bench::benchApplication();
    for (auto _ : state) {
        const double wal = saveAndEnqueueMs(true, 200);
        const double rollback = saveAndEnqueueMs(false, 200);
        state.SetIterationTime(wal / 1000.0);
        state.counters["wal_full_ms"] = wal;
        state.counters["rollback_full_ms"] = rollback;
        state.counters["rollback_over_wal"] = rollback / wal;
    }
}
BENCHMARK(BM_SaleSaveAndEnqueue)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Seconds of processor time the whole process (service included) has used.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Invoices per second of wall time and of processor time.
struct Rate {
    double wall = 0;
    double cpu = 0;
};

/// The rates of a drain of `count` queued invoices.
Rate drainRate(int count) {
    test::FakeWebService service;
    test::FakeInvoiceStore store(service);
    test::HttpUploadStack stack(service.url(), std::chrono::seconds(10));
    QTemporaryDir dir;
    auto database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("drain.sqlite")));
    auto engine = engineOn(database, stack.invoices, stack.ping);
    engine->stop();
    LocalOrderRepository repository(*database, kIdentity.accountId);
    database->transaction([&] {
        for (int i = 0; i < count; ++i) {
            SaleDocument document = sale(i);
            engine->enqueueInvoice(document, [&] { repository.save(document); });
        }
    });
    engine->start();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processSeconds();
    const auto result = test::awaitTask(engine->pushPending(true), std::chrono::minutes(10));
    const double cpu = processSeconds() - cpuStart;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    engine->stop();
    if (!result.value || result.value->pushed != count || store.size() != count) {
        qFatal("drain did not push every invoice");
    }
    return {count / seconds, count / cpu};
}

QCoro::Task<int> postAll(std::shared_ptr<HttpClient> client, std::vector<Json> bodies) {
    for (auto& body : bodies) co_await client->post(QStringLiteral("invoice"), HttpBody::json(std::move(body)));
    co_return static_cast<int>(bodies.size());
}

/// The rates of a bare client posting the same bodies in turn.
Rate floorRate(int count) {
    test::FakeWebService service;
    test::FakeInvoiceStore store(service);
    test::HttpUploadStack stack(service.url(), std::chrono::seconds(10));
    std::vector<Json> bodies;
    bodies.reserve(count);
    for (int i = 0; i < count; ++i) bodies.push_back(InvoiceV3Dto::toJson(kIdentity, sale(i)));
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = processSeconds();
    const auto result = test::awaitTask(postAll(stack.client, std::move(bodies)), std::chrono::minutes(10));
    const double cpu = processSeconds() - cpuStart;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    if (!result.value || store.size() != count) qFatal("the floor did not post every invoice");
    return {count / seconds, count / cpu};
}

void BM_DrainTenThousandInvoices(benchmark::State& state) {
    vyk::bench::benchApplication();
    constexpr int kCount = 10000;
    for (auto _ : state) {
        const Rate floor = floorRate(kCount);
        const Rate drain = drainRate(kCount);
        state.SetIterationTime(kCount / drain.wall);
        state.counters["drain_per_s"] = drain.wall;
        state.counters["floor_per_s"] = floor.wall;
        state.counters["drain_over_floor"] = drain.wall / floor.wall;
        // Processor time is steadier than wall time on a shared machine.
        state.counters["drain_per_cpu_s"] = drain.cpu;
        state.counters["floor_per_cpu_s"] = floor.cpu;
        state.counters["cpu_drain_over_floor"] = drain.cpu / floor.cpu;
    }
}
BENCHMARK(BM_DrainTenThousandInvoices)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace sync_bench
