// A server switch on a busy terminal: 10 000 waiting uploads and 5 000
// customers marked for upload in a temporary database. The switch holds them
// all for the server left (in the settings write's turn, so it must stay
// within a frame), and the drain's next page, which skips held rows, beside
// the same page on a queue without held rows.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/upload_holds.h"
#include "domain/date_time.h"

namespace settings_screens_bench {

namespace {

using namespace vyk;

void ensureSettingsBenchApplication() {
    static int argc = 1;
    static char name[] = "settings_screens_bench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

const QString kSettingsBenchLegacy = QStringLiteral("http://legacy.shop.test:8180");
const QString kSettingsBenchV3 = QStringLiteral("https://api.shop.test:443");

/// A database with `waiting` pending invoices and `marked` dirty customers.
struct SettingsBenchStore {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    SyncOwner owner{QStringLiteral("A1"), QStringLiteral("quanly"), QStringLiteral("L1")};

    SettingsBenchStore(const QString& file, int waiting, int marked) {
        database = std::make_shared<db::PosDatabase>(dir.filePath(file));
        database->rawUpdate(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, attempts, created_at, "
                           "owner_account_id, owner_user_name, owner_location_id) "
                           "SELECT 'Invoice', 'E' || i, '{\"orderCode\":\"BL.' || i || '\"}', 'PENDING', 0, "
                           "strftime('%s', 'now'), 'A1', 'quanly', 'L1' FROM n"),
            {std::int64_t(waiting)}, {QStringLiteral("sync_queue")}, db::UpdateKind::Insert);
        database->rawUpdate(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO customers (customer_id, customer_name, is_dirty) "
                           "SELECT 'C' || i, 'Khách ' || i, 1 FROM n"),
            {std::int64_t(marked)}, {QStringLiteral("customers")}, db::UpdateKind::Insert);
        SyncQueue::ensureIndexes(*database);
    }
};

/// The switch itself: every waiting upload held for the server left, then
/// the switch back frees them again (two writes per iteration).
void BM_ServerSwitchHolds10kUploadsAnd5kCustomers(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsBenchStore store(QStringLiteral("switch.sqlite"), 10000, 5000);
    for (auto _ : state) {
        db::upload_holds::onServerChange(*store.database, kSettingsBenchLegacy, kSettingsBenchV3);
        db::upload_holds::onServerChange(*store.database, kSettingsBenchV3, kSettingsBenchLegacy);
    }
    state.SetLabel("two switches per iteration");
}
BENCHMARK(BM_ServerSwitchHolds10kUploadsAnd5kCustomers)->Unit(benchmark::kMillisecond);

/// The question before the save: what a switch would hold.
void BM_CountHoldableUploads(benchmark::State& state) {
    ensureSettingsBenchApplication();
    SettingsBenchStore store(QStringLiteral("count.sqlite"), 10000, 5000);
    for (auto _ : state) benchmark::DoNotOptimize(db::upload_holds::countHoldable(*store.database));
}
BENCHMARK(BM_CountHoldableUploads)->Unit(benchmark::kMillisecond);

/// The drain's next page: 20 rows of the current server behind 10 000 held
/// ones (arg 1), the same 20 rows alone (arg 0), or behind 10 000 rows of
/// another user (arg 2), which wait the same way.
void BM_DrainPageBehindHeldRows(benchmark::State& state) {
    ensureSettingsBenchApplication();
    const bool held = state.range(0) == 1;
    SettingsBenchStore store(QStringLiteral("drain.sqlite"), state.range(0) == 0 ? 0 : 10000, 0);
    if (held) db::upload_holds::onServerChange(*store.database, kSettingsBenchLegacy, kSettingsBenchV3);
    if (state.range(0) == 2) {
        store.database->execute(QStringLiteral("UPDATE sync_queue SET owner_user_name = 'thungan'"));
    }
    SyncQueue queue(*store.database);
    for (int i = 0; i < 20; ++i) {
        queue.enqueueSync(QStringLiteral("Invoice"), QStringLiteral("N%1").arg(i), QStringLiteral("{}"), store.owner);
    }
    const DateTime now = DateTime::now();
    for (auto _ : state) {
        auto page = queue.pendingSync(now, store.owner);
        if (page.size() != 20) state.SkipWithError("the page does not hold the 20 current rows");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_DrainPageBehindHeldRows)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace settings_screens_bench
