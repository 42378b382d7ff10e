#pragma once

// The restaurant the screen benchmarks run on: a temporary database with 200
// tables in 4 areas, 2 000 dishes in 20 categories and 50 open orders of 20
// lines, and a provider container signed in at its store with the upload
// engine stopped. Another terminal's writes go through a second store on the
// same file, as a client's writes reach a serving terminal. Every server
// address points at 127.0.0.1.
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "application/container/provider_container.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "bench_table_orders.h"
#include "core/session.h"
#include "data/remote/api_config.h"
#include "data/local/pos_database.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "lan/local_table_order_store.h"

namespace vyk::bench {

/// The program's QApplication (widgets), made on first use.
inline QApplication& widgetApplication() {
    static int argc = 1;
    static char name[] = "restaurant_screen_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct RestaurantBenchWorld {
    static constexpr int kAreas = 4;
    static constexpr int kTablesPerArea = 50;
    static constexpr int kCategories = 20;
    static constexpr int kDishesPerCategory = 100;
    static constexpr int kOpenOrders = 50;
    static constexpr int kLinesPerOrder = 20;

    static QString areaId(int a) { return QStringLiteral("A%1").arg(a); }
    static QString tableId(int t) { return QStringLiteral("T%1").arg(t, 3, 10, QLatin1Char('0')); }
    static QString dishId(int d) { return QStringLiteral("D%1").arg(d, 4, 10, QLatin1Char('0')); }
    static QString orderId(int o) { return QStringLiteral("O%1").arg(o, 2, 10, QLatin1Char('0')); }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::shared_ptr<SyncEngine> engine;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<const OrderCalculator> calculator =
        std::make_shared<const OrderCalculator>(std::make_shared<PromotionEngine>());
    /// Another terminal's writes: the same file through a store of its own.
    std::shared_ptr<LocalTableOrderStore> otherTerminal;

    RestaurantBenchWorld() {
        widgetApplication();
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("restaurant.sqlite")));
        engine = stoppedEngine(database);
        database->transaction([&] {
            for (int a = 0; a < kAreas; ++a) {
                database->rawUpdate(
                    QStringLiteral("INSERT INTO areas (area_id, area_name, disp_status, location_id) VALUES (?, ?, '1', ?)"),
                    {areaId(a), QStringLiteral("Khu %1").arg(a + 1), kLocation}, {QStringLiteral("areas")});
            }
            for (int t = 0; t < kAreas * kTablesPerArea; ++t) {
                database->rawUpdate(QStringLiteral("INSERT INTO dining_tables (table_id, area_id, table_name, capacity, "
                                                   "disp_status, location_id) VALUES (?, ?, ?, 4, '1', ?)"),
                                    {tableId(t), areaId(t / kTablesPerArea), QStringLiteral("Bàn %1").arg(t + 1),
                                     kLocation},
                                    {QStringLiteral("dining_tables")});
            }
            for (int d = 0; d < kCategories * kDishesPerCategory; ++d) {
                const int category = d / kDishesPerCategory;
                database->rawUpdate(
                    QStringLiteral("INSERT INTO products (product_id, product_code, product_name, price, "
                                   "default_product_category_id, category_name, unit_name, location_id, disp_status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 'phần', ?, '1')"),
                    {dishId(d), QStringLiteral("M%1").arg(d), QStringLiteral("Món %1 loại %2").arg(d + 1).arg(category + 1),
                     QString::number(25000 + (d % 9) * 5000), QStringLiteral("C%1").arg(category),
                     QStringLiteral("Nhóm %1").arg(category + 1), kLocation},
                    {QStringLiteral("products")});
            }
        });
        otherTerminal = std::make_shared<LocalTableOrderStore>(
            database, engine, []() -> QCoro::Task<std::int64_t> { co_return 8; }, kAccount, kLocation);
        for (int o = 0; o < kOpenOrders; ++o) otherTerminal->saveOpenWith(openOrder(o), 8);

        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            databaseProvider.overrideWithValue(database),
            syncEngineProvider.overrideWithValue(engine),
            posTokenProvider.overrideWithValue(7),
        });
        // Settings and loyalty reads go to a closed port on this machine: the
        // benchmark never looks up an outside name.
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = QStringLiteral("http://127.0.0.1:9/api/");
        config.legacyBaseUrl = QStringLiteral("http://127.0.0.1:9/legacy/");
        config.modernBaseUrl = QStringLiteral("http://127.0.0.1:9/modern/");
        container->read(apiConfigProvider).setState(config);
        Session session;
        session.accountId = kAccount;
        session.accountNo = QStringLiteral("N1");
        session.locationId = kLocation;
        session.locationName = QStringLiteral("Quán Bench");
        session.userId = QStringLiteral("U1");
        session.username = QStringLiteral("bench");
        container->read(sessionProvider).set(session);
    }

    /// Open order `o` on table `o` (spread over the areas) with its 20 lines.
    SaleDocument openOrder(int o) const {
        SaleDocument order{.id = orderId(o),
                           .accountId = kAccount,
                           .accountNo = QStringLiteral("N1"),
                           .locationId = kLocation,
                           .dispStatus = QStringLiteral("OPEN"),
                           .tableId = tableId(o * (kAreas * kTablesPerArea / kOpenOrders))};
        for (int i = 0; i < kLinesPerOrder; ++i) {
            const int d = (o * 37 + i * 101) % (kCategories * kDishesPerCategory);
            order.details.push_back(SaleLine{.id = QStringLiteral("L%1-%2").arg(o).arg(i),
                                             .productId = dishId(d),
                                             .productName = QStringLiteral("Món %1").arg(d + 1),
                                             .quantity = 1 + i % 3,
                                             .productPrice = 25000,
                                             .price = 25000});
        }
        calculator->calculateAmounts(order);
        return order;
    }
};

}  // namespace vyk::bench
