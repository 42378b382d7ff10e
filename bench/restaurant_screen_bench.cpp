// The restaurant screen on a restaurant of 200 tables in 4 areas, 2 000
// dishes in 20 categories and 50 open orders of 20 lines (offscreen, a
// temporary database; bench_restaurant_world.h).
//
// Another terminal's saves: the other terminal saves each of the 50 open
// orders once, 20 ms apart, while this terminal shows all areas and one open
// order; every save reaches the live table sets and the selected order's
// reload. Goal: no stretch of the UI thread over 16 ms (counter
// ui_stretch_ms, the longest gap between two 1 ms ticks of the event loop).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "application/providers/restaurant_providers.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/widgets/tile_grid_list_view.h"
#include "bench_restaurant_world.h"

namespace restaurant_screen_bench {

using namespace vyk;

namespace {

using bench::RestaurantBenchWorld;

/// The longest gap between two turns of the event loop while it lives.
struct RestaurantLoopStretch {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    RestaurantLoopStretch() {
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        clock.start();
        tick.start();
    }
};

void restaurantSettle(const std::function<bool()>& done) {
    for (int i = 0; i < 1000000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

// ---- Another terminal's saves -------------------------------------------

void AnotherTerminalSavesEachOpenOrder(benchmark::State& state) {
    RestaurantBenchWorld world;
    ProviderContainer& container = *world.container;
    // This terminal: the screen at 1280 x 720 on the tables tab, whose first
    // page shows every area, with one open order selected.
    int summaries = 0;
    auto listening = container.listen(openTableSummariesProvider, [&](const auto&) { ++summaries; });
    RestaurantScreen shown(container, RestaurantScreen::Navigation{});
    shown.resize(1280, 720);
    shown.show();
    restaurantSettle([&] {
        auto* grid = shown.tablesWorkspace()->currentGrid();
        return grid && grid->model() && grid->model()->rowCount() > 0;
    });
    RestaurantScreenState* screen = &shown.state();
    bool opened = false;
    const DiningTable shownTable{.tableId = world.openOrder(0).tableId,
                                 .areaId = RestaurantBenchWorld::areaId(0),
                                 .tableName = QStringLiteral("Bàn 1")};
    auto open = [&]() -> QCoro::Task<void> {
        // Named first: a braced temporary inside co_await is destroyed twice by g++ 12.
        DiningTable table = shownTable;
        QString area = QStringLiteral("Khu 1");
        co_await screen->selectTable(table, area);
        opened = true;
    };
    auto opening = open();
    restaurantSettle([&] { return opened; });
    shown.refreshNow();

    std::vector<SaleDocument> stored;
    for (int o = 0; o < RestaurantBenchWorld::kOpenOrders; ++o)
        stored.push_back(*world.otherTerminal->findOpenByTableNow(world.openOrder(o).tableId));

    double longestMs = 0;
    double longestSaveMs = 0;
    for (auto _ : state) {
        const int before = summaries;
        int next = 0;
        QTimer saves;
        saves.setInterval(20);
        QObject::connect(&saves, &QTimer::timeout, [&] {
            if (next >= int(stored.size())) return saves.stop();
            SaleDocument& order = stored[size_t(next++)];
            ++order.numOfGuest;
            QElapsedTimer save;
            save.start();
            order = world.otherTerminal->saveOpenWith(order, 8);
            longestSaveMs = std::max(longestSaveMs, double(save.nsecsElapsed()) / 1e6);
        });
        RestaurantLoopStretch stretch;
        saves.start();
        restaurantSettle([&] { return next >= int(stored.size()) && summaries >= before + 1 && !saves.isActive(); });
        // The last save's live values and reload come through.
        restaurantSettle([&] { return screen->order() && screen->order()->numOfGuest == stored.front().numOfGuest; });
        longestMs = std::max(longestMs, double(stretch.longest) / 1e6);
    }
    state.counters["ui_stretch_ms"] = longestMs;
    // The other terminal's own write, part of the stretch when it runs here
    // (a serving terminal stores its clients' saves on its UI thread).
    state.counters["save_ms"] = longestSaveMs;
    state.counters["saves"] = double(RestaurantBenchWorld::kOpenOrders);
}
BENCHMARK(AnotherTerminalSavesEachOpenOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace restaurant_screen_bench
