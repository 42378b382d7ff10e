// The end-of-shift dialog's figures on a busy terminal: 1 000 paid invoices
// of the open shift among 50 000 stored documents. The summary is computed
// before the dialog shows, on the UI thread.
// - ShiftCloseSummary: the other documents are older than the shift;
// - ShiftCloseSummarySameDay: they were all written after it opened (other
//   shifts of other terminals the same day), so the time filter keeps all;
// - ShiftCloseFiguresStep: the longest the end-of-shift button holds the UI
//   thread, one page of the figures (the dialog reads them page by page);
// - ShiftSessionIndexBuiltOnce: the one-off cost of the index of documents by
//   the work session their payload names, built over the 50 000 stored
//   documents the first time a file meets the code that declares it (at the
//   order repository's creation, on the UI thread).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "core/local_sale_uploads.h"
#include "application/shift/work_session_guard.h"
#include "core/work_session_controller.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_order_repository.h"
#include "data/repositories/local_work_session_repository.h"
#include "domain/sale/sale_document.h"

namespace shift_close_bench {

using namespace vyk;

namespace {

Session shiftBenchSession() {
    Session s;
    s.accountId = QStringLiteral("A1");
    s.accountNo = QStringLiteral("1001");
    s.username = QStringLiteral("lan");
    s.locationId = QStringLiteral("L1");
    return s;
}

template <bool SameDay>
struct ShiftCloseFixture {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("shift.sqlite")));
    std::shared_ptr<LocalOrderRepository> orders = std::make_shared<LocalOrderRepository>(*database, "A1");
    std::shared_ptr<LocalWorkSessionRepository> shifts = std::make_shared<LocalWorkSessionRepository>(*database);
    std::unique_ptr<WorkSessionController> controller;
    WorkSession shift;

    ShiftCloseFixture() {
        WorkSessionController::Readers readers;
        readers.session = [] { return std::optional<Session>(shiftBenchSession()); };
        readers.shifts = [this] { return shifts; };
        readers.orders = [this] { return orders; };
        auto uploads = std::make_shared<LocalSaleUploads>(database, [] { return std::optional<Session>(shiftBenchSession()); });
        readers.uploads = [uploads] { return uploads; };
        controller = std::make_unique<WorkSessionController>(readers);
        shift = controller->open(Decimal(500000));
        const DateTime after = DateTime::fromQDateTime(shift.openedAt.toQDateTime().addSecs(60));
        const DateTime before = DateTime::fromQDateTime(shift.openedAt.toQDateTime().addDays(-3));
        for (int page = 0; page < 50; ++page) {
            database->transaction([&] {
                for (int i = 0; i < 1000; ++i) {
                    const int n = page * 1000 + i;
                    SaleDocument d;
                    d.id = QStringLiteral("D%1").arg(n);
                    d.code = QStringLiteral("BL.%1").arg(n);
                    d.accountId = QStringLiteral("A1");
                    d.locationId = QStringLiteral("L1");
                    d.dispStatus = QStringLiteral("1");
                    // Every 50th document belongs to the open shift; the rest to old ones.
                    d.sessionId = n % 50 == 0 ? shift.id : QStringLiteral("old%1").arg(n / 500);
                    d.updDttm = SameDay || n % 50 == 0 ? after : before;
                    d.amount = Decimal(120000 + n % 7 * 1000);
                    d.cashAmount = d.amount;
                    SaleLine line;
                    line.id = QStringLiteral("L%1").arg(n);
                    line.productId = QStringLiteral("p%1").arg(n % 300);
                    line.productName = QStringLiteral("Product");
                    line.quantity = Decimal(2);
                    d.details = {line};
                    orders->save(d);
                }
            });
        }
    }
};

template <bool SameDay>
ShiftCloseFixture<SameDay>& shiftCloseFixture() {
    static ShiftCloseFixture<SameDay> fixture;
    return fixture;
}

template <bool SameDay>
void shiftCloseSummaryOf(benchmark::State& state) {
    auto& fixture = shiftCloseFixture<SameDay>();
    for (auto _ : state) {
        const SessionSummary summary = fixture.controller->summary(fixture.shift);
        if (summary.invoiceCount != 1000) state.SkipWithError("wrong invoice count");
        benchmark::DoNotOptimize(summary);
    }
}
void ShiftCloseSummary(benchmark::State& state) {
    shiftCloseSummaryOf<false>(state);
}
BENCHMARK(ShiftCloseSummary)->Unit(benchmark::kMillisecond);

void ShiftCloseSummarySameDay(benchmark::State& state) {
    shiftCloseSummaryOf<true>(state);
}
BENCHMARK(ShiftCloseSummarySameDay)->Unit(benchmark::kMillisecond);

void ShiftCloseFiguresStep(benchmark::State& state) {
    auto& fixture = shiftCloseFixture<true>();
    std::int64_t key = 0;
    for (auto _ : state) {
        SessionFiguresPage page = fixture.controller->figuresPage(fixture.shift, key, kWorkSessionFiguresPage);
        key = page.done ? 0 : page.lastKey;
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(ShiftCloseFiguresStep)->Unit(benchmark::kMillisecond);

void ShiftSessionIndexBuiltOnce(benchmark::State& state) {
    auto& fixture = shiftCloseFixture<false>();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.database->execute(QStringLiteral("DROP INDEX IF EXISTS orders_payload_session"));
        state.ResumeTiming();
        LocalOrderRepository::ensureIndexes(*fixture.database);
    }
    const auto rows = fixture.database->rawSelect(
        QStringLiteral("SELECT COUNT(*) AS n, CAST(AVG(LENGTH(payload)) AS INTEGER) AS bytes FROM orders"));
    state.counters["documents"] = double(rows.front().integer(u"n").value_or(0));
    state.counters["payload_bytes"] = double(rows.front().integer(u"bytes").value_or(0));
}
BENCHMARK(ShiftSessionIndexBuiltOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace shift_close_bench
