// The customer picker over 100 000 customers, on the UI thread:
// - CustomerPickerKeystroke: one keystroke of a name or a phone filters the
//   kept index and resets the rows (the view then paints its visible rows);
// - CustomerPickerOpenWarm: opening once the index is kept;
// - CustomerPickerLookupReplyWritten: the server's answer for a query is
//   written to the customers table while the picker is open; the repository
//   reads again only the written rows, patches its kept index and hands it to
//   the picker, which filters again (goal 16 ms).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <memory>
#include <utility>

#include "application/customer_picker/customer_picker_state.h"
#include "data/local/pos_database.h"
#include "data/repositories/local_customer_repository.h"

namespace customer_picker_bench {

namespace {

using namespace vyk;

constexpr int kPickerCustomers = 100000;

struct PickerCustomers {
    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> db;
    std::unique_ptr<LocalCustomerRepository> repository;

    PickerCustomers() {
        static const QStringList family = {QStringLiteral("Nguyễn"), QStringLiteral("Trần"),  QStringLiteral("Lê"),
                                           QStringLiteral("Phạm"),   QStringLiteral("Hoàng"), QStringLiteral("Võ")};
        static const QStringList given = {QStringLiteral("Thị Lan"),  QStringLiteral("Văn Hùng"),
                                          QStringLiteral("Minh Đức"), QStringLiteral("Ngọc Ánh"),
                                          QStringLiteral("Quốc Bảo"), QStringLiteral("Thu Hà"),
                                          QStringLiteral("Cửa Hàng")};
        db = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("picker.sqlite")));
        repository = std::make_unique<LocalCustomerRepository>(*db);
        for (int page = 0; page < kPickerCustomers / 5000; ++page) {
            db->transaction([&] {
                for (int i = page * 5000; i < (page + 1) * 5000; ++i) {
                    repository->upsert({.customerId = QStringLiteral("C%1").arg(i),
                                        .customerCode = QStringLiteral("KH%1").arg(i, 6, 10, QLatin1Char('0')),
                                        .customerName = family[i % family.size()] + u' ' +
                                                        given[(i / 7) % given.size()] + u' ' + QString::number(i),
                                        .customerPhone = QStringLiteral("09%1").arg(10000000 + i * 37),
                                        .address = QStringLiteral("%1 Lê Lợi, Quận 1").arg(i % 300),
                                        .dispStatus = QStringLiteral("1")});
                }
            });
        }
        repository->activeIndex();
    }

    static PickerCustomers& instance() {
        static PickerCustomers customers;
        return customers;
    }

    CustomerPickerSources sources() {
        CustomerPickerSources s;
        LocalCustomerRepository* kept = repository.get();
        s.activeIndex = [kept] { return kept->activeIndex(); };
        return s;
    }
};

void CustomerPickerKeystroke(benchmark::State& state) {
    PickerCustomers& all = PickerCustomers::instance();
    CustomerPickerState picker(all.sources(), nullptr);
    const QStringList typed = {QStringLiteral("n"),      QStringLiteral("ng"),     QStringLiteral("nguyen"),
                               QStringLiteral("nguyen q"), QStringLiteral("nguyen quoc b"), QStringLiteral("0"),
                               QStringLiteral("0910"),   QStringLiteral("091000")};
    std::size_t i = 0;
    for (auto _ : state) {
        picker.setQuery(typed[int(i++ % typed.size())]);
        // What the view reads for its visible rows.
        for (std::size_t row = 0; row < std::min<std::size_t>(picker.rows().size(), 12); ++row)
            benchmark::DoNotOptimize(picker.customerAt(row).customerName);
    }
}
BENCHMARK(CustomerPickerKeystroke)->Unit(benchmark::kMillisecond);

void CustomerPickerOpenWarm(benchmark::State& state) {
    PickerCustomers& all = PickerCustomers::instance();
    for (auto _ : state) {
        CustomerPickerState picker(all.sources(), nullptr);
        benchmark::DoNotOptimize(picker.rows().size());
    }
}
BENCHMARK(CustomerPickerOpenWarm)->Unit(benchmark::kMillisecond);

void CustomerPickerLookupReplyWritten(benchmark::State& state) {
    PickerCustomers& all = PickerCustomers::instance();
    CustomerPickerState picker(all.sources(), nullptr);
    picker.setQuery(QStringLiteral("quoc bao"));
    // As the open dialog listens: every change hands it the patched index.
    bool first = true;
    Subscription watching = all.repository->watchActiveIndex().subscribe([&](const CustomerSearchIndex& index) {
        if (std::exchange(first, false)) return;
        picker.setIndex(index);
    });
    int round = 0;
    for (auto _ : state) {
        // The reply's customers (here three, one of them known) are written
        // in one transaction, as the master-data lookup writes them.
        all.db->transaction([&] {
            for (int k = 0; k < 3; ++k) {
                const int n = k == 0 ? round : 100000 + round * 3 + k;
                all.db->rawUpdate(
                    QStringLiteral("INSERT OR REPLACE INTO customers (customer_id, customer_name, disp_status, "
                                   "is_dirty, sync_error_count) VALUES (?, ?, '1', 0, 0)"),
                    {QString(k == 0 ? u'C' : u'S') + QString::number(n), QStringLiteral("Server Quốc Bảo %1").arg(n)},
                    {QStringLiteral("customers")});
            }
        });
        ++round;
        benchmark::DoNotOptimize(picker.rows().size());
    }
    state.counters["table_loads"] = double(all.repository->loads());
}
BENCHMARK(CustomerPickerLookupReplyWritten)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace customer_picker_bench
