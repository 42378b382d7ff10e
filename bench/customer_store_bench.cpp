// Customers at the size of a large store: 20 000 of them, searched by name
// and by phone as the cashier types.
#include <benchmark/benchmark.h>

#include <memory>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/repositories/local_customer_repository.h"

namespace customer_store_bench {

namespace {

using namespace vyk;

constexpr int kCustomers = 20000;

// Filled once, on the first call of instance(), and shared by both benchmarks, each of which puts
// its own repository over the same database.
struct Customers {
    // Must stay above db: members are destroyed in reverse order, so the database closes before
    // its directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> db;

    Customers() {
        static const QStringList family = {QStringLiteral("Nguyễn"), QStringLiteral("Trần"),  QStringLiteral("Lê"),
                                           QStringLiteral("Phạm"),   QStringLiteral("Hoàng"), QStringLiteral("Võ")};
        static const QStringList given = {QStringLiteral("Thị Lan"),  QStringLiteral("Văn Hùng"),
                                          QStringLiteral("Minh Đức"), QStringLiteral("Ngọc Ánh"),
                                          QStringLiteral("Quốc Bảo"), QStringLiteral("Thu Hà"),
                                          QStringLiteral("Cửa Hàng")};
        db = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("bench.sqlite")));
        LocalCustomerRepository customers(*db);
        // One transaction for all rows; separate commits would make SQLite finish each insert on
        // its own and slow the setup greatly.
        db->transaction([&] {
            for (int i = 0; i < kCustomers; ++i) {
                // For i = 19 the name is "Trần Minh Đức 19" (19 % 6 = 1, 19 / 7 = 2) and the phone
                // 0910000703 (19 * 37 = 703). The largest offset is 739 963, so every phone starts
                // with 0910 and that query fits all 20 000.
                customers.upsert({.customerId = QStringLiteral("C%1").arg(i),
                                  .customerCode = QStringLiteral("KH%1").arg(i, 5, 10, QLatin1Char('0')),
                                  .customerName = family[i % family.size()] + u' ' + given[(i / 7) % given.size()] +
                                                  u' ' + QString::number(i),
                                  .customerPhone = QStringLiteral("09%1").arg(10000000 + i * 37),
                                  .address = QStringLiteral("%1 Lê Lợi, Quận 1").arg(i % 300)});
            }
        });
    }

    static Customers& instance() {
        static Customers customers;
        return customers;
    }
};

/// One keystroke's search over the kept index.
void CustomerSearchKept(benchmark::State& state) {
    LocalCustomerRepository customers(*Customers::instance().db);
    // Builds the index before the timing starts, so the loop measures searches only.
    customers.activeIndex();
    const QStringList queries = {QStringLiteral("ng"), QStringLiteral("nguyen thi"), QStringLiteral("0910"),
                                 QStringLiteral("cua hang 19")};
    int i = 0;
    for (auto _ : state) {
        // Parsing the typed text is timed too, since a keystroke pays for it. The four queries
        // take turns, so the result is their mean.
        const CustomerSearchQuery query(queries[i++ % queries.size()]);
        benchmark::DoNotOptimize(customers.activeIndex().matching(query, 50));
    }
}
BENCHMARK(CustomerSearchKept)->Unit(benchmark::kMicrosecond);

/// The first search after a change: the list is read again and its keys made.
void CustomerSearchAfterChange(benchmark::State& state) {
    Customers& all = Customers::instance();
    LocalCustomerRepository customers(*all.db);
    Customer edited = customers.activeCustomers().front();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new note each round makes every upsert a real change to the row. The write itself is
        // untimed; the reload, the index and one search are what is measured.
        edited.note = QString::number(round++);
        customers.upsert(edited);
        state.ResumeTiming();
        benchmark::DoNotOptimize(customers.activeIndex().matching(CustomerSearchQuery(QStringLiteral("lan")), 50));
    }
}
BENCHMARK(CustomerSearchAfterChange)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace customer_store_bench
