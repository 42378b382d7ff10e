// The status screens over a busy terminal: a temporary database with 10 000
// waiting 30-line invoices (1 000 failed, 500 of another user) and 100 000
// sent rows. Reading "/orders/pending" (the count and the oldest 200, code
// and amount taken from the stored JSON), the statistics record and "Fix
// error" on the 1 000 failed rows; the first is beside the old way, decoding
// each listed document, as a floor to beat.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "application/providers/pending_sync_provider.h"
#include "application/status/statistics_state.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/order_json_dto.h"
#include "domain/sale/sale_document.h"

namespace status_screens_bench {

namespace {

using namespace vyk;

void ensureStatusBenchApplication() {
    static int argc = 1;
    static char name[] = "status_screens_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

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
    ensureStatusBenchApplication();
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

void BM_FixErrorOn1000Rows(benchmark::State& state) {
    StatusBenchStore& store = statusBenchStore();
    for (auto _ : state) {
        state.PauseTiming();
        store.database->rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'FAILED', attempts = 5 "
                                                 "WHERE id IN (SELECT id FROM sync_queue WHERE sync_status = "
                                                 "'PENDING' ORDER BY id LIMIT 1000)"),
                                  {}, {QStringLiteral("sync_queue")});
        state.ResumeTiming();
        requeueFailedUploads(*store.database);
    }
}
BENCHMARK(BM_FixErrorOn1000Rows)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace status_screens_bench
