#pragma once

// The restaurant the screen benchmarks run on: a temporary database with 200
// tables in 4 areas, 2 000 dishes in 20 categories and 50 open orders of 20
// lines, and a provider container signed in at its store with the upload
// engine stopped. Another terminal's writes go through a second store on the
// same file, as a client's writes reach a serving terminal. The store's web
// service runs on 127.0.0.1 and answers what the screen reads of it: the
// dishes it refreshes, the store's settings and its loyalty programme.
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
#include "domain/json.h"
#include "lan/local_table_order_store.h"
#include "support/fake_web_service.h"
#include "bench_app.h"

namespace vyk::bench {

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
    static QString dishName(int d) {
        return QStringLiteral("Món %1 loại %2").arg(d + 1).arg(d / kDishesPerCategory + 1);
    }
    static int dishPrice(int d) { return 25000 + (d % 9) * 5000; }
    static QString dishCategoryId(int d) { return QStringLiteral("C%1").arg(d / kDishesPerCategory); }
    static QString dishCategoryName(int d) { return QStringLiteral("Nhóm %1").arg(d / kDishesPerCategory + 1); }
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
        vyk::bench::benchApplication();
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
                database->rawUpdate(
                    QStringLiteral("INSERT INTO products (product_id, product_code, product_name, price, "
                                   "default_product_category_id, category_name, unit_name, location_id, disp_status) "
                                   "VALUES (?, ?, ?, ?, ?, ?, 'phần', ?, '1')"),
                    {dishId(d), QStringLiteral("M%1").arg(d), dishName(d), QString::number(dishPrice(d)),
                     dishCategoryId(d), dishCategoryName(d), kLocation},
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
        // The store answers on this machine: the benchmark never looks up an
        // outside name, and the screen's reads take the path they take at a
        // shop rather than the failure path.
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = theStore().url(QStringLiteral("/api/"));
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

    /// The store's rows of the dishes a product search asks for by id.
    static Json dishRows(const Json& request) {
        Json rows = Json::array();
        const Json& ids = json::member(json::member(json::member(json::member(request, "params"), "filter"), "product_id"), "in");
        if (!ids.is_array()) return rows;
        for (const Json& id : ids) {
            const QString text = id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString();
            bool known = false;
            const int d = text.mid(1).toInt(&known);
            if (!known || text != dishId(d) || d >= kCategories * kDishesPerCategory) continue;
            rows.push_back(Json{{"product_id", text.toStdString()},
                                {"product_code", QStringLiteral("M%1").arg(d).toStdString()},
                                {"product_name", dishName(d).toStdString()},
                                {"price", QString::number(dishPrice(d)).toStdString()},
                                {"default_product_category_id", dishCategoryId(d).toStdString()},
                                {"default_category", Json{{"category_name", dishCategoryName(d).toStdString()}}},
                                {"default_unit", Json{{"unit_name", "phần"}}},
                                {"location_id", kLocation.toStdString()},
                                {"disp_status", "1"}});
        }
        return rows;
    }

    /// The store's web service, one for the whole program: a read a screen
    /// started just before its world went is still answered. It answers the
    /// dishes by id, the store's settings (no kitchen printing, no work
    /// sessions) and a loyalty programme.
    static test::FakeWebService& theStore() {
        static test::FakeWebService* store = [] {
            auto* service = new test::FakeWebService;
            service->route("POST", QStringLiteral("/api/product/search"), [](const test::RecordedRequest& request) {
                Json rows = dishRows(request.json());
                const auto count = rows.size();
                return test::FakeReply::json(Json{{"success", true}, {"data", std::move(rows)}, {"count", count}});
            });
            service->route("GET", QStringLiteral("/api/config"),
                           test::FakeReply::json(Json{{"success", true},
                                                      {"data", Json::array({Json{{"param_name", "SP_PRINT_KITCHEN"},
                                                                                 {"param_value", "0"}},
                                                                            Json{{"param_name", "SP_START_SESSION"},
                                                                                 {"param_value", "0"}}})}}));
            service->route("GET", QStringLiteral("/api/config/loyalty/chain"),
                           test::FakeReply::json(Json{{"success", true},
                                                      {"data", Json{{"convert_cash", "100000"},
                                                                    {"exchange_cash", "1"},
                                                                    {"disp_status", "1"},
                                                                    {"loyalty_objects", Json::array()}}}}));
            return service;
        }();
        return *store;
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
