// The restaurant screen on a restaurant of 200 tables in 4 areas, 2 000
// dishes in 20 categories and 50 open orders of 20 lines (offscreen, a
// temporary database; bench_restaurant_world.h).
//
// Another terminal's saves: a client terminal (a thread of its own, HTTP on
// 127.0.0.1) saves each of the 50 open orders once, 20 ms apart, to this
// terminal, which serves it while it shows all areas and one open order;
// every save reaches the live table sets and the selected order's reload.
// Goal: no stretch of the UI thread over 16 ms (counter ui_stretch_ms, the
// longest gap between two 1 ms ticks of the event loop).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QRegion>
#include <QTimer>
#include <QTcpSocket>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "application/providers/restaurant_providers.h"
#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "lan/lan_request_worker.h"
#include "lan/lan_server.h"
#include "application/restaurant/restaurant_browse_actions.h"
#include "application/restaurant/restaurant_browse_state.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "core/restaurant/restaurant_controller.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/widgets/delegate_tile_grid.h"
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

// ---- Browsing ------------------------------------------------------------

/// The screen at 1280 x 720 on the tables tab (all areas), settled, with the
/// world it shows.
struct RestaurantShownScreen {
    RestaurantBenchWorld world;
    RestaurantScreen shown{*world.container, RestaurantScreen::Navigation{}};

    RestaurantShownScreen() {
        shown.resize(1280, 720);
        shown.show();
        restaurantSettle([&] {
            auto* grid = shown.tablesWorkspace()->currentGrid();
            return grid && grid->model() && grid->model()->rowCount() > 0;
        });
        settleQueued();
    }

    /// Runs what the last change queued (the screen's refresh), without
    /// waiting; the window paints what it dirtied as it goes, as it would.
    static void settleQueued() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    /// Paints what is still dirty, as the window's next update request would
    /// (not a repaint of the whole window).
    static void paintDirty() { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); }

    /// Runs `task` to its end on this event loop, polling without sleeping.
    static void finish(QCoro::Task<void> task) {
        bool done = false;
        auto watch = [](QCoro::Task<void> work, bool* flag) -> QCoro::Task<void> {
            co_await work;
            *flag = true;
        };
        auto watching = watch(std::move(task), &done);
        QElapsedTimer limit;
        limit.start();
        while (!done && limit.elapsed() < 10000) QCoreApplication::processEvents();
    }

    DiningTable table(int o) const {
        const int t = world.openOrder(o).tableId.mid(1).toInt();
        return DiningTable{.tableId = RestaurantBenchWorld::tableId(t),
                           .areaId = RestaurantBenchWorld::areaId(t / RestaurantBenchWorld::kTablesPerArea),
                           .tableName = QStringLiteral("Bàn %1").arg(t + 1)};
    }
    static QString areaName(const DiningTable& table) {
        return QStringLiteral("Khu %1").arg(table.areaId.mid(1).toInt() + 1);
    }
    void open(int o) {
        DiningTable shownTable = table(o);
        QString area = areaName(shownTable);
        finish(shown.state().selectTable(shownTable, area));
        settleQueued();
    }
    static Product dish(int d) {
        Product product;
        product.productId = RestaurantBenchWorld::dishId(d);
        product.productCode = QStringLiteral("M%1").arg(d);
        product.productName = RestaurantBenchWorld::dishName(d);
        product.price = Decimal(RestaurantBenchWorld::dishPrice(d));
        product.unitName = QStringLiteral("phần");
        product.defaultProductCategoryId = RestaurantBenchWorld::dishCategoryId(d);
        return product;
    }
};

/// What the window painted while it watched: the time spent in its update
/// requests (Qt's paint of the dirty regions) and the window area covered.
struct RestaurantPaintWatch : QObject {
    QWidget* window;
    qint64 paintNanos = 0;
    QRegion covered;
    bool painting = false;

    explicit RestaurantPaintWatch(QWidget* watched) : window(watched) { qApp->installEventFilter(this); }
    ~RestaurantPaintWatch() override { qApp->removeEventFilter(this); }

    void restart() {
        paintNanos = 0;
        covered = QRegion();
    }
    /// Thousands of window pixels painted since the restart.
    double paintedKpx() const {
        qint64 area = 0;
        for (const QRect& rect : covered) area += qint64(rect.width()) * rect.height();
        return double(area) / 1000.0;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && (widget == window || window->isAncestorOf(widget)))
                covered += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(window, QPoint(0, 0)));
            return false;
        }
        if (watched != window || event->type() != QEvent::UpdateRequest || painting) return false;
        // Handled here, inside the clock: the window paints its dirty regions.
        painting = true;
        QElapsedTimer clock;
        clock.start();
        static_cast<QObject*>(window)->event(event);
        paintNanos += clock.nsecsElapsed();
        painting = false;
        return true;
    }
};

/// Times `step` (manual time: only the step, not the settling between).
template <typename Step>
void restaurantTimeSteps(benchmark::State& state, Step step) {
    int i = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        step(i++);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
}

/// The mean of each part of a step: `add` takes the time since the part
/// before it (the clock restarts).
struct RestaurantStepParts {
    std::array<double, 4> sums{};
    std::array<int, 4> counts{};
    void add(std::size_t part, QElapsedTimer& clock) {
        sums[part] += double(clock.nsecsElapsed()) / 1e6;
        ++counts[part];
        clock.restart();
    }
    void report(benchmark::State& state, std::initializer_list<const char*> names) const {
        std::size_t part = 0;
        for (const char* name : names) {
            state.counters[name] = counts[part] ? sums[part] / counts[part] : 0.0;
            ++part;
        }
    }
};

// Floor: a repaint of the unchanged screen.
void RestaurantRepaintUnchanged(benchmark::State& state) {
    RestaurantShownScreen screen;
    screen.open(0);
    restaurantTimeSteps(state, [&](int) { screen.shown.repaint(); });
}
BENCHMARK(RestaurantRepaintUnchanged)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Another area chosen, the tiles refreshed and repainted.
void RestaurantSwitchArea(benchmark::State& state) {
    RestaurantShownScreen screen;
    restaurantTimeSteps(state, [&](int i) {
        screen.shown.browse().selectArea(RestaurantBenchWorld::areaId(i % RestaurantBenchWorld::kAreas));
        RestaurantShownScreen::settleQueued();
        screen.shown.repaint();
    });
}
BENCHMARK(RestaurantSwitchArea)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// One keystroke in the tables tab's search: tables and dishes filtered, repainted.
void RestaurantSearchKeystroke(benchmark::State& state) {
    RestaurantShownScreen screen;
    const QStringList typed{QStringLiteral("M"), QStringLiteral("Mó"), QStringLiteral("Món 1"), QStringLiteral("Món 12"),
                            QStringLiteral("Món 1"), QStringLiteral("")};
    restaurantTimeSteps(state, [&](int i) {
        screen.shown.browse().setSearchText(typed[i % typed.size()]);
        RestaurantShownScreen::settleQueued();
        screen.shown.repaint();
    });
}
BENCHMARK(RestaurantSearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(24);

// A table with an open order of 20 lines tapped until its order panel is
// filled and painted (what the open dirtied, not the whole window); and the
// controller's load of the order alone. paint_ms is the part of the step
// spent painting, painted_kpx the window area painted (thousands of pixels
// of 922).
void RestaurantOpenTable(benchmark::State& state) {
    RestaurantShownScreen screen;
    RestaurantStepParts parts;
    RestaurantPaintWatch paints(&screen.shown);
    double paintMs = 0;
    double paintedKpx = 0;
    int steps = 0;
    restaurantTimeSteps(state, [&](int i) {
        paints.restart();
        QElapsedTimer clock;
        clock.start();
        DiningTable table = screen.table(i % RestaurantBenchWorld::kOpenOrders);
        QString area = RestaurantShownScreen::areaName(table);
        RestaurantShownScreen::finish(screen.shown.state().selectTable(table, area));
        parts.add(0, clock);
        RestaurantShownScreen::settleQueued();
        parts.add(1, clock);
        RestaurantShownScreen::paintDirty();
        parts.add(2, clock);
        paintMs += double(paints.paintNanos) / 1e6;
        paintedKpx += paints.paintedKpx();
        ++steps;
    });
    parts.report(state, {"select_ms", "settle_ms", "last_paint_ms"});
    state.counters["paint_ms"] = steps ? paintMs / steps : 0.0;
    state.counters["painted_kpx"] = steps ? paintedKpx / steps : 0.0;
}
BENCHMARK(RestaurantOpenTable)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void RestaurantLoadOrCreate(benchmark::State& state) {
    RestaurantShownScreen screen;
    auto controller = screen.world.container->read(restaurantControllerProvider);
    restaurantTimeSteps(state, [&](int i) {
        auto load = [&]() -> QCoro::Task<void> {
            DiningTable table = screen.table(i % RestaurantBenchWorld::kOpenOrders);
            QString area = RestaurantShownScreen::areaName(table);
            SaleDocument order = co_await controller->loadOrCreate(table, area);
            benchmark::DoNotOptimize(order);
        };
        RestaurantShownScreen::finish(load());
    });
}
BENCHMARK(RestaurantLoadOrCreate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A dish tapped on an open order of 20 lines. The time is what the cashier
// waits for: the tap until the line, the amount and the dish's count are
// painted (the order changed in memory, the screen's queued refresh run, what
// they dirtied painted as the window's update request paints it). The save
// runs behind it on the writer thread and is not in that time: saved_ms is the
// tap until the save's end, measured apart (each tap waits for the last save,
// outside the time). paint_ms is the part of the tap spent painting,
// painted_kpx the window area painted (thousands of pixels of 922). And the
// store's save of such an order alone.
void RestaurantDishTap(benchmark::State& state) {
    RestaurantShownScreen screen;
    screen.open(0);
    RestaurantStepParts parts;
    RestaurantPaintWatch paints(&screen.shown);
    double savedSum = 0;
    double paintMs = 0;
    double paintedKpx = 0;
    int taps = 0;
    int i = 0;
    for (auto _ : state) {
        paints.restart();
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceTap;
        sinceTap.start();
        auto tap = [&]() -> QCoro::Task<void> {
            Product product = RestaurantShownScreen::dish(i * 7 % 2000);
            std::optional<ProductUnitProduct> unit;
            co_await screen.shown.browseActions().addDish(product, unit);
        };
        RestaurantShownScreen::finish(tap());
        parts.add(0, clock);
        RestaurantShownScreen::settleQueued();
        parts.add(1, clock);
        RestaurantShownScreen::paintDirty();
        parts.add(2, clock);
        state.SetIterationTime(double(sinceTap.nsecsElapsed()) / 1e9);
        paintMs += double(paints.paintNanos) / 1e6;
        paintedKpx += paints.paintedKpx();
        RestaurantShownScreen::finish(screen.shown.state().waitForSaves());
        savedSum += double(sinceTap.nsecsElapsed()) / 1e6;
        ++taps;
        ++i;
    }
    parts.report(state, {"add_ms", "settle_ms", "last_paint_ms"});
    state.counters["saved_ms"] = taps ? savedSum / taps : 0.0;
    state.counters["paint_ms"] = taps ? paintMs / taps : 0.0;
    state.counters["painted_kpx"] = taps ? paintedKpx / taps : 0.0;
}
BENCHMARK(RestaurantDishTap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

void RestaurantOrderSaveAlone(benchmark::State& state) {
    RestaurantShownScreen screen;
    auto store = screen.world.container->read(tableOrderStoreProvider);
    SaleDocument order = *screen.world.otherTerminal->findOpenByTableNow(screen.world.openOrder(0).tableId);
    restaurantTimeSteps(state, [&](int) {
        auto save = [&]() -> QCoro::Task<void> {
            ++order.numOfGuest;
            SaleDocument sent = order;
            order = co_await store->saveOpen(std::move(sent));
        };
        RestaurantShownScreen::finish(save());
    });
}
BENCHMARK(RestaurantOrderSaveAlone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// ---- Another terminal's saves -------------------------------------------

/// A client terminal on a thread of its own: saves each order once over HTTP
/// to the serving terminal on 127.0.0.1, `interval` apart, each after the
/// reply to the one before (as a client's store sends them).
struct RestaurantLanClient {
    std::vector<SaleDocument> orders;
    quint16 port = 0;
    std::atomic<int> saved{0};
    std::atomic<bool> failed{false};
    double longestSaveMs = 0;  // read after join
    std::thread thread;

    void start(std::chrono::milliseconds interval) {
        saved = 0;
        thread = std::thread([this, interval] {
            const auto begin = std::chrono::steady_clock::now();
            for (size_t i = 0; i < orders.size() && !failed; ++i) {
                std::this_thread::sleep_until(begin + interval * int(i));
                SaleDocument& order = orders[i];
                ++order.numOfGuest;
                QElapsedTimer roundTrip;
                roundTrip.start();
                const std::optional<std::int64_t> version = save(order);
                longestSaveMs = std::max(longestSaveMs, double(roundTrip.nsecsElapsed()) / 1e6);
                if (!version) {
                    failed = true;
                    break;
                }
                order.version = *version;
                ++saved;
            }
        });
    }
    void join() {
        if (thread.joinable()) thread.join();
    }

    /// The stored version, or nothing when the server refused the save.
    std::optional<std::int64_t> save(const SaleDocument& order) const {
        Json request = Json::object();
        request["order"] = OrderJsonDto::toJson(order);
        const QByteArray body = json::dump(request);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        if (!socket.waitForConnected(2000)) return std::nullopt;
        socket.write("POST /qj/orders/save HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray reply;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000)) reply += socket.readAll();
        reply += socket.readAll();
        if (!reply.startsWith("HTTP/1.1 200") && !reply.startsWith("HTTP/1.0 200")) return std::nullopt;
        const std::optional<Json> answer = json::parse(reply.mid(reply.indexOf("\r\n\r\n") + 4));
        if (!answer || !answer->contains("version")) return std::nullopt;
        return (*answer)["version"].get<std::int64_t>();
    }
};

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

    // This terminal serves the other one, as the application wires it: the
    // requests on a thread of their own, the screen's store told of each write.
    auto store = std::dynamic_pointer_cast<LocalTableOrderStore>(container.read(tableOrderStoreProvider));
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = QHostAddress(QHostAddress::LocalHost);
    options.beaconRoutes = {{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHost)}};
    options.beaconInterval = std::chrono::hours(1);
    options.policy = LanPeerPolicy({{QHostAddress(QHostAddress::LocalHost), 8}});
    auto worker = std::make_shared<LanRequestWorker>(
        LanRequestWorker::Scope{.databasePath = world.database->path(),
                                .accountId = bench::kAccount,
                                .locationId = bench::kLocation,
                                .userName = QStringLiteral("bench"),
                                .policy = *options.policy},
        store, [] {});
    LanServer server(store, []() -> QCoro::Task<std::int64_t> { co_return 8; }, options, worker);
    bool serving = false;
    auto starting = [&]() -> QCoro::Task<void> {
        co_await server.start();
        serving = true;
    }();
    restaurantSettle([&] { return serving; });

    RestaurantLanClient client;
    client.port = server.port();
    for (int o = 0; o < RestaurantBenchWorld::kOpenOrders; ++o)
        client.orders.push_back(*world.otherTerminal->findOpenByTableNow(world.openOrder(o).tableId));

    double longestMs = 0;
    for (auto _ : state) {
        const int before = summaries;
        RestaurantLoopStretch stretch;
        client.start(std::chrono::milliseconds(20));
        restaurantSettle([&] {
            return (client.saved >= RestaurantBenchWorld::kOpenOrders || client.failed) && summaries >= before + 1;
        });
        client.join();
        if (client.failed) {
            state.SkipWithError("a save was refused");
            break;
        }
        // The last save's live values and reload come through.
        restaurantSettle([&] { return screen->order() && screen->order()->numOfGuest == client.orders.front().numOfGuest; });
        longestMs = std::max(longestMs, double(stretch.longest) / 1e6);
    }
    server.stop();
    // What one change costs this terminal: the screen's refresh, and its
    // watchers reading the orders again after another connection's write.
    QElapsedTimer timing;
    timing.start();
    shown.refreshNow();
    state.counters["refresh_ms"] = double(timing.nsecsElapsed()) / 1e6;
    timing.restart();
    store->adoptWrittenElsewhere({WrittenTableOrder{.orderId = QStringLiteral("none"), .payload = {}, .order = {}}});
    state.counters["reread_ms"] = double(timing.nsecsElapsed()) / 1e6;
    timing.restart();
    benchmark::DoNotOptimize(store->openOrdersNow());
    state.counters["feed_read_ms"] = double(timing.nsecsElapsed()) / 1e6;
    state.counters["ui_stretch_ms"] = longestMs;
    // A save's round trip as the client sees it (the write runs on the
    // serving terminal's request thread, not on its UI thread).
    state.counters["save_ms"] = client.longestSaveMs;
    state.counters["saves"] = double(RestaurantBenchWorld::kOpenOrders);
}
BENCHMARK(AnotherTerminalSavesEachOpenOrder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

}  // namespace restaurant_screen_bench
