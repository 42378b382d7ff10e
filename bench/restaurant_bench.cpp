// The restaurant's save path with 50 open orders of 20 lines on one file:
// one change of the selected order through the screen's save chain to its
// stored end (goal: under 100 ms), and the four live values of the table
// sets after a save beside one decode of every open payload after a save
// (goal: within 1.3 times).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>

#include "../tests/restaurant/scripted_host.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "bench_table_orders.h"
#include "data/local/pos_database.h"
#include "data/sync/sync_engine.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "lan/local_table_order_store.h"
#include "bench_app.h"

namespace restaurant_bench {

using namespace vyk;

namespace {

using bench::kAccount;
using bench::kLocation;
using bench::stoppedEngine;

/// A file with 50 open orders of 20 lines and a store over it.
struct Restaurant {
    // Declared first so that it is destroyed last: the directory must exist before the database
    // opens its file there, and the members below are released before it is removed.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("restaurant.sqlite")));
    // The coroutine yields the same 7 that the direct saveOpenWith calls in these benchmarks pass.
    std::shared_ptr<LocalTableOrderStore> store = std::make_shared<LocalTableOrderStore>(
        database, stoppedEngine(database), []() -> QCoro::Task<std::int64_t> { co_return 7; }, kAccount, kLocation);
    std::shared_ptr<const OrderCalculator> calculator =
        std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());

    // Seeds orders O0 to O49 on tables T0 to T49, 1000 lines in all. The benchmarks rely on these
    // table ids when they open T7 or look up T3.
    Restaurant() {
        vyk::bench::benchApplication();
        for (int t = 0; t < 50; ++t) {
            SaleDocument order{.id = QStringLiteral("O%1").arg(t),
                               .accountId = kAccount,
                               .accountNo = QStringLiteral("N1"),
                               .locationId = kLocation,
                               .dispStatus = QStringLiteral("OPEN"),
                               .tableId = QStringLiteral("T%1").arg(t)};
            for (int i = 0; i < 20; ++i) {
                order.details.push_back(SaleLine{.id = QStringLiteral("L%1-%2").arg(t).arg(i),
                                                 .productId = QStringLiteral("P%1").arg(i),
                                                 .productName = QStringLiteral("Dish %1").arg(i),
                                                 .quantity = 1 + i % 3,
                                                 .productPrice = 25000,
                                                 .price = 25000});
            }
            // Has to come before the save, so that the stored order already carries its amounts.
            calculator->calculateAmounts(order);
            store->saveOpenWith(order, 7);
        }
    }
};

// Polls the event loop without sleeping until done holds. It also returns after 100000 passes,
// without telling the caller which of the two ended it.
void settle(const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); ++i) QCoreApplication::processEvents();
}

void BM_MutateToStored(benchmark::State& state) {
    Restaurant restaurant;
    test::ScriptedHost host;
    // The readers capture the local restaurant by reference, so it must be declared before the
    // controller and outlive it.
    auto controller = std::make_shared<RestaurantController>(RestaurantController::Readers{
        .store = [&] { return std::static_pointer_cast<TableOrderStore>(restaurant.store); },
        .session = {},
        .calculator = [&] { return restaurant.calculator; },
        .counterOperator = {},
        .sellerPicked = {},
        .stampWorkSession = {},
        .clock = &DateTime::now,
        .newId = {},
    });
    RestaurantScreenState screen({.controller = [&] { return controller; }}, host);
    bool opened = false;
    // The closure is a named variable because a coroutine lambda reaches its captures through the
    // closure object, which must still exist when the coroutine resumes inside settle.
    auto open = [&]() -> QCoro::Task<void> {
        const DiningTable table{.tableId = QStringLiteral("T7")};
        co_await screen.selectTable(table, QStringLiteral("Hall"));
        opened = true;
    };
    auto opening = open();
    // The table's order has to be selected before the loop, since mutate works on the selected
    // order.
    settle([&] { return opened; });
    for (auto _ : state) {
        bool saved = false;
        // Raising the quantity gives each pass a real change to store, and the amounts are
        // recalculated inside the same mutation so both reach the save together.
        screen.mutate([&](SaleDocument& order) {
            order.details.front().quantity = order.details.front().quantity + 1;
            restaurant.calculator->calculateAmounts(order);
        });
        // Asked for after the mutation, so the wait covers the save just started. The flag turns
        // the end of the coroutine into something settle can poll.
        auto wait = [&]() -> QCoro::Task<void> {
            co_await screen.waitForSaves();
            saved = true;
        };
        auto waiting = wait();
        settle([&] { return saved; });
    }
    state.counters["version"] = static_cast<double>(screen.order()->version);
}
BENCHMARK(BM_MutateToStored)->Unit(benchmark::kMillisecond);

/// A save, then the four live values of the table sets delivered.
void BM_LiveValuesAfterSave(benchmark::State& state) {
    Restaurant restaurant;
    int delivered = 0;
    // Declared after the restaurant and the counter, so the subscriptions go first and no callback
    // can touch a counter that is gone.
    std::vector<Subscription> subscriptions;
    subscriptions.push_back(restaurant.store->occupiedTables().subscribe([&](const auto&) { ++delivered; }));
    subscriptions.push_back(restaurant.store->reservedTables().subscribe([&](const auto&) { ++delivered; }));
    subscriptions.push_back(restaurant.store->printedTables().subscribe([&](const auto&) { ++delivered; }));
    subscriptions.push_back(restaurant.store->openTableSummaries().subscribe([&](const auto&) { ++delivered; }));
    // Dereferenced without a check because the constructor has stored an open order for T3.
    SaleDocument order = *restaurant.store->findOpenByTableNow(QStringLiteral("T3"));
    for (auto _ : state) {
        // Reset before the save, so that calls made during the save itself count too.
        delivered = 0;
        ++order.numOfGuest;
        // The order returned by the store replaces the local copy, so the next pass builds on the
        // stored state and not on an older one.
        order = restaurant.store->saveOpenWith(order, 7);
        // Ends the pass at four calls, one for each subscription. The counter adds up calls and
        // does not record which value made them.
        settle([&] { return delivered >= 4; });
    }
}
BENCHMARK(BM_LiveValuesAfterSave)->Unit(benchmark::kMillisecond);

/// The floor: a save, then every open payload decoded once.
void BM_DecodeOpenOnceAfterSave(benchmark::State& state) {
    // Makes the same change to the same T3 order as BM_LiveValuesAfterSave but subscribes to
    // nothing. Both times include the save, so their ratio compares whole passes and not the reads
    // alone.
    Restaurant restaurant;
    SaleDocument order = *restaurant.store->findOpenByTableNow(QStringLiteral("T3"));
    for (auto _ : state) {
        ++order.numOfGuest;
        order = restaurant.store->saveOpenWith(order, 7);
        // Reads straight from the database for this account and location, which here means all 50
        // seeded orders.
        benchmark::DoNotOptimize(readOpenOrders(*restaurant.database, kAccount, kLocation));
    }
}
BENCHMARK(BM_DecodeOpenOnceAfterSave)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace restaurant_bench
