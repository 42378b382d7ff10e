// The stored documents and the upload queue after years of use: 100 000
// documents in the orders table, 200 000 sent and 2 000 waiting queue rows.
// Measures the hot operations the sale screens and the sync engine run; each
// should stay under 10 ms.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>

#include "data/local/member_point_nets.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/order_json_dto.h"
#include "data/repositories/local_order_repository.h"

namespace documents_bench {

using namespace vyk;

namespace {

constexpr int kDocuments = 100000;
constexpr int kSentRows = 200000;
constexpr int kWaitingRows = 2000;
constexpr int kCustomers = 5000;
constexpr int kBatch = 5000;

// The queue rows written below and the benchmarks' queries use this same owner; with another one
// the queries would not be asking about these rows.
const SyncOwner kOwner{QStringLiteral("501"), QStringLiteral("thu.ngan"), QStringLiteral("77")};

SaleDocument sampleInvoice(const QString& id, const QString& customerId) {
    SaleLine line;
    line.id = id + QStringLiteral("-1");
    line.productId = QStringLiteral("P-7");
    line.productCode = QStringLiteral("CF01");
    line.productName = QStringLiteral("Cà phê sữa đá");
    line.productCategoryId = QStringLiteral("12");
    line.categoryName = QStringLiteral("Đồ uống");
    line.baseUnitId = line.productUnitId = QStringLiteral("U1");
    line.unitName = line.baseUnitName = QStringLiteral("Ly");
    line.quantity = line.baseQuantity = Decimal(2);
    line.productPrice = line.price = Decimal(25000);
    line.amount = line.productAmount = line.receiveAmount = Decimal(50000);
    line.updDttm = line.cfrDttm = DateTime::now();
    SaleDocument d;
    d.id = id;
    // The code ends in the last five characters of the id: ACC100000042 gives BL.250131.4.00042.
    d.code = QStringLiteral("BL.250131.4.") + id.right(5);
    d.accountId = kOwner.accountId;
    d.accountNo = QStringLiteral("ACC1");
    d.locationId = kOwner.locationId;
    d.customerId = customerId;
    d.customerName = QStringLiteral("Khách ") + customerId;
    d.details = {line, line};
    // The totals below have to agree with the line being listed twice: 2 + 2 = 4 pieces and 50 000
    // + 50 000 = 100 000.
    d.quantity = Decimal(4);
    d.amount = d.totalAmount = d.payAmount = Decimal(100000);
    d.loyaltyPoints = 10;
    d.paymentStatus = d.dispStatus = QStringLiteral("1");
    d.updDttm = d.invoiceDate = DateTime::now();
    // Spreads documents over sessions S-0 to S-49: an id ending in 042 gives S-42, one ending in
    // 142 gives S-42 as well. WaitingRowQuestions asks for S-999, which lies outside this range.
    d.sessionId = QStringLiteral("S-") + QString::number(id.right(3).toInt() % 50);
    return d;
}

/// One database shared by every benchmark of the run.
struct Store {
    // Kept above the database so that it is destroyed later, once the file in it is closed.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    // New ids start after the preloaded ones, which end at 99 999, so a document saved by a
    // benchmark adds a row and does not replace one.
    int next = kDocuments;

    Store() {
        database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("bench.sqlite")));
        // Rows are written straight in big transactions: building the data is not what is measured.
        const QString templ =
            OrderJsonDto::encodeToString(sampleInvoice(QStringLiteral("@ID@"), QStringLiteral("@C@")));
        // Encodes one document and then only swaps its markers, which spares 302 000 encodings.
        // The text is copied first because replace works in place; the customer marker stands in
        // both the customer id and the name, and replace changes both.
        auto payloadOf = [&](const QString& id, const QString& customer) {
            QString text = templ;
            return text.replace(QStringLiteral("@ID@"), id).replace(QStringLiteral("@C@"), customer);
        };
        for (int start = 0; start < kDocuments; start += kBatch) {
            database->transaction([&] {
                for (int i = start; i < start + kBatch; ++i) {
                    const QString id = QStringLiteral("ACC1%1").arg(i, 8, 10, QChar(u'0'));
                    // With 5000 customers over 100 000 documents, each customer gets 20 of them.
                    const QString customer = QStringLiteral("C%1").arg(i % kCustomers);
                    database->execute(
                        QStringLiteral("INSERT INTO orders (order_id, order_code, account_id, account_no, location_id, "
                                       "customer_id, customer_name, disp_status, payment_status, payment_type, "
                                       "payload, upd_dttm) VALUES (?, ?, ?, 'ACC1', ?, ?, ?, '1', '1', '1', ?, ?)"),
                        {id, QStringLiteral("BL.250131.4.") + id.right(5), kOwner.accountId, kOwner.locationId,
                         customer, QStringLiteral("Khách ") + customer, payloadOf(id, customer),
                         static_cast<std::int64_t>(1738200000 + i)});
                }
            });
        }
        for (int start = 0; start < kSentRows + kWaitingRows; start += kBatch) {
            database->transaction([&] {
                // The 202 000 queue rows are not a multiple of the batch, so the 41st transaction
                // is cut off by the min and writes only 2000 rows.
                for (int i = start; i < std::min(start + kBatch, kSentRows + kWaitingRows); ++i) {
                    // Rows are written sent first, waiting last, so the waiting ones have the
                    // highest row positions, as in a queue that has been running for long.
                    const bool waiting = i >= kSentRows;
                    // The document numbers wrap around: document 42 has sent rows at i = 42 and i
                    // = 100 042, and a waiting one at i = 200 042. Document 5000 has just the two
                    // sent rows.
                    const QString id = QStringLiteral("ACC1%1").arg(i % kDocuments, 8, 10, QChar(u'0'));
                    const QString customer = QStringLiteral("C%1").arg(i % kCustomers);
                    // Odd sent rows are orders and even ones invoices, while every waiting row is
                    // an invoice. A waiting row gets a null synced_at, as it has not been sent.
                    database->execute(
                        QStringLiteral("INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, "
                                       "attempts, created_at, synced_at, owner_account_id, owner_user_name, "
                                       "owner_location_id) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?, ?)"),
                        {i % 2 && !waiting ? QStringLiteral("Order") : QStringLiteral("Invoice"), id,
                         payloadOf(id, customer), waiting ? QStringLiteral("PENDING") : QStringLiteral("SUCCESS"),
                         static_cast<std::int64_t>(1738200000 + i),
                         waiting ? db::SqlValue() : db::SqlValue(static_cast<std::int64_t>(1738200000 + i)),
                         kOwner.accountId, kOwner.userName, kOwner.locationId});
                }
            });
        }
        // The indexes are built once here, as on the first start of a new build.
        LocalOrderRepository::ensureIndexes(*database);
        // Comes after the bulk load, so these indexes are built over the full tables in one go.
        SyncQueue::ensureIndexes(*database);
    }

    QString newId() { return QStringLiteral("ACC1%1").arg(next++, 8, 10, QChar(u'0')); }
};

// Built by the first benchmark that asks, before its timed loop. What a benchmark writes stays for
// those that follow, so the tables grow a little during a run.
Store& store() {
    static Store instance;
    return instance;
}

/// Finalising a sale: the document is stored and queued in one transaction.
void EnqueueTransaction(benchmark::State& state) {
    Store& s = store();
    LocalOrderRepository repository(*s.database, kOwner.accountId);
    SyncQueue queue(*s.database);
    for (auto _ : state) {
        state.PauseTiming();
        // Building the sample is not timed, but its encoding below is, since finalising a sale has
        // to do that too.
        SaleDocument document = sampleInvoice(s.newId(), QStringLiteral("C7"));
        state.ResumeTiming();
        // The document and its queue row commit together: if either write fails, neither is kept,
        // and no stored sale is left without its upload.
        s.database->transaction([&] {
            repository.save(document);
            queue.enqueueSync(SyncType::kInvoice, document.id, OrderJsonDto::encodeToString(document), kOwner);
        });
    }
}
BENCHMARK(EnqueueTransaction)->Unit(benchmark::kMillisecond);

void PickUpPage(benchmark::State& state) {
    Store& s = store();
    SyncQueue queue(*s.database);
    const DateTime now = DateTime::now();
    for (auto _ : state) {
        const auto rows = queue.pendingSync(now, kOwner);
        // Guards the figure: a page that is not full would be read faster and look like an
        // improvement. The 2000 waiting rows are there to fill it.
        if (rows.size() != SyncQueue::kPageSize) state.SkipWithError("short page");
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(PickUpPage)->Unit(benchmark::kMillisecond);

void DropSupersededRows(benchmark::State& state) {
    Store& s = store();
    SyncQueue queue(*s.database);
    // Rows removed by one pass are gone for the next, so the mean is mostly the cost of searching
    // the queue, not of deleting from it.
    for (auto _ : state) benchmark::DoNotOptimize(queue.dropSupersededRows());
}
BENCHMARK(DropSupersededRows)->Unit(benchmark::kMillisecond);

/// A save while the orders list is watched: the save and the list's re-run.
void WatchOrdersRerunAfterSave(benchmark::State& state) {
    Store& s = store();
    LocalOrderRepository repository(*s.database, kOwner.accountId);
    std::size_t shown = 0;
    // Declared after shown, which its callback writes to, so the subscription ends before that
    // variable does.
    Subscription watch =
        repository.watchOrders().subscribe([&](const std::vector<OrderSummary>& list) { shown = list.size(); });
    for (auto _ : state) {
        state.PauseTiming();
        SaleDocument document = sampleInvoice(s.newId(), QStringLiteral("C9"));
        const std::size_t before = shown;
        state.ResumeTiming();
        repository.save(document);
        // Read directly after save, with no turn of the event loop between, so the list must have
        // been re-run inside save itself. It also has to grow by exactly one, which proves that
        // the timed work includes the new row.
        if (shown != before + 1) state.SkipWithError("the list did not follow the save");
    }
    // The list's length at the end, since the re-run's time depends on how many rows it reads.
    state.counters["rows"] = static_cast<double>(shown);
}
BENCHMARK(WatchOrdersRerunAfterSave)->Unit(benchmark::kMillisecond);

/// The same save with nobody watching, for comparison.
void SaveWithoutWatch(benchmark::State& state) {
    Store& s = store();
    LocalOrderRepository repository(*s.database, kOwner.accountId);
    for (auto _ : state) {
        state.PauseTiming();
        // Same customer and same untimed preparation as in the watched case, so the difference
        // between the two times is the cost of re-running the list.
        SaleDocument document = sampleInvoice(s.newId(), QStringLiteral("C9"));
        state.ResumeTiming();
        repository.save(document);
    }
}
BENCHMARK(SaveWithoutWatch)->Unit(benchmark::kMillisecond);

/// The member-points book's correction of one customer's balance: a mark
/// when the balance was read, then the unsent net since that mark.
void MemberPointsCorrection(benchmark::State& state) {
    // Customer C8 has 40 sent rows and one waiting row from the setup (i = 200 008). The enqueuing
    // benchmark writes for C7, so C8's share of the queue does not grow during the run.
    Store& s = store();
    MemberPointNets nets(*s.database);
    for (auto _ : state) {
        const LoyaltyQueueMark mark = nets.loyaltyQueueMark(QStringLiteral("C8"));
        benchmark::DoNotOptimize(nets.unsentLoyaltyNet(QStringLiteral("C8"), QStringLiteral("none"), mark));
        // The net is asked for a second time without the mark, so the figure covers one mark and
        // both forms of the question.
        benchmark::DoNotOptimize(nets.unsentLoyaltyNet(QStringLiteral("C8"), QStringLiteral("none")));
    }
}
BENCHMARK(MemberPointsCorrection)->Unit(benchmark::kMillisecond);

/// The drain's questions before pushing an invoice made from an order and a
/// shift closing: both look into the payloads of the owner's waiting rows.
void WaitingRowQuestions(benchmark::State& state) {
    Store& s = store();
    SyncQueueInspection inspection(*s.database);
    for (auto _ : state) {
        // The queued samples carry codes beginning with BL, so this order code is not among them,
        // nor is the session below. With no match to stop at, both questions are measured at their
        // longest.
        benchmark::DoNotOptimize(inspection.hasPendingOrderWithCode(QStringLiteral("DH.250131.4.00001"), 0, kOwner));
        benchmark::DoNotOptimize(inspection.hasPendingDocsOfSession(QStringLiteral("S-999"), kOwner));
    }
}
BENCHMARK(WaitingRowQuestions)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace documents_bench
