#pragma once

// One terminal of the demo restaurant: its own provider container and
// database file, pointed at the demo store on 127.0.0.1, signed in and pulled
// at Quán Phở Sài Gòn, with its LAN role on loopback.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <memory>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/password_sign_in.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/remote/api_config.h"
#include "data/sync/master_data_sync.h"
#include "domain/catalog/dining_table.h"
#include "domain/ids.h"
#include "domain/sale/sale_line.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"
#include "support/loopback_ports.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// The loopback ports of one pair: the order server's and the beacon's.
struct DemoLanPorts {
    quint16 server = 0;
    quint16 beacon = 0;
    /// Keeps both ports from every other socket until the last copy goes
    /// (the serving terminal binds the server's after its start, the client
    /// the beacon's only while it searches).
    std::shared_ptr<const ReservedLoopbackPorts> reserved{};

    static DemoLanPorts free() {
        auto reserved = std::make_shared<const ReservedLoopbackPorts>();
        return DemoLanPorts{.server = reserved->tcp(), .beacon = reserved->udp(), .reserved = reserved};
    }
    /// A serving terminal's server on 127.0.0.1, beaconing there.
    LanServer::Options serverOptions() const {
        LanServer::Options options;
        options.port = server;
        options.bindAddress = QHostAddress::LocalHost;
        options.beaconPort = beacon;
        options.beaconRoutes = {{QHostAddress::LocalHost, QHostAddress::LocalHost}};
        options.beaconInterval = std::chrono::milliseconds(200);
        return options;
    }
    /// A client polling often, so a test need not wait long for a change.
    /// `through`: the port a client reaches the server by (a stand-in for the
    /// network between them); none for the server's own.
    LanClientOptions clientOptions(std::optional<quint16> through = std::nullopt) const {
        return LanClientOptions{.port = through.value_or(server), .pollInterval = std::chrono::milliseconds(200)};
    }
    LanDiscoveryOptions discoveryOptions() const {
        return LanDiscoveryOptions{.listenAddress = QHostAddress::LocalHost, .port = beacon};
    }
    std::vector<Override> overrides(std::optional<quint16> clientThrough = std::nullopt) const {
        return {lanServerOptionsProvider.overrideWithValue(serverOptions()),
                lanClientOptionsProvider.overrideWithValue(clientOptions(clientThrough)),
                lanDiscoveryOptionsProvider.overrideWithValue(discoveryOptions())};
    }
};

/// A line of one dish of the demo restaurant pulled into `database`, by name.
inline std::optional<SaleLine> demoDishLine(db::PosDatabase& database, const QString& name, int quantity) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT product_id, price FROM products WHERE product_name = ? AND location_id = ?"),
        {name, DemoStore::kRestaurantId});
    if (rows.empty()) return std::nullopt;
    const Decimal price =
        Decimal::tryParse(rows.front().text(u"price").value_or(QStringLiteral("0"))).value_or(Decimal(0));
    return SaleLine{.id = genNextId(QStringLiteral("L")),
                    .productId = rows.front().text(u"product_id").value_or(QString()),
                    .productName = name,
                    .quantity = quantity,
                    .baseQuantity = quantity,
                    .issueQuantity = quantity,
                    .productPrice = price,
                    .price = price};
}

/// The demo restaurant's table of that name pulled into `database`, with its area's name.
inline std::optional<std::pair<DiningTable, QString>> demoTable(db::PosDatabase& database, const QString& name) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT t.table_id, t.area_id, t.capacity, a.area_name FROM dining_tables t "
                       "JOIN areas a ON a.area_id = t.area_id WHERE t.table_name = ? AND t.location_id = ?"),
        {name, DemoStore::kRestaurantId});
    if (rows.empty()) return std::nullopt;
    const auto& row = rows.front();
    return std::pair{DiningTable{.tableId = row.text(u"table_id").value_or(QString()),
                                 .areaId = row.text(u"area_id").value_or(QString()),
                                 .tableName = name,
                                 .capacity = row.integer(u"capacity").value_or(0)},
                     row.text(u"area_name").value_or(QString())};
}

class DemoLanTerminal {
    // First, so the folder outlives the database in it.
    DemoStore& _store;
    QTemporaryDir _dir;

public:
    DemoLanTerminal(DemoStore& store, const DemoLanPorts& ports, std::vector<Override> extra = {}) : _store(store) {
        EXPECT_TRUE(_dir.isValid());
        database = std::make_shared<db::PosDatabase>(_dir.filePath(QStringLiteral("pos.sqlite")));
        std::vector<Override> overrides{
            databaseProvider.overrideWithValue(database),
            shellNeighboursProvider.overrideWithValue(neighbours.hooks),
            productImageRootProvider.overrideWithValue(
                []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
        for (Override& o : ports.overrides()) overrides.push_back(std::move(o));
        for (Override& o : extra) overrides.push_back(std::move(o));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        ApiConfig config = ApiConfig::defaults();
        config.v3BaseUrl = store.baseUrl();
        // Kept in the device settings too, which every settings write publishes.
        auto written = awaitTask(container->read(posSettingsProvider).update([config](PosSettings s) {
            s.apiConfig = config;
            return s;
        }));
        EXPECT_TRUE(written.finished && !written.error);
        container->read(apiConfigProvider).setState(config);
    }

    /// Signs in as a demo user, enters the restaurant and pulls its data.
    bool openTheRestaurantAs(const QString& user) {
        const Credentials credentials{_store.signIn().domain, user, _store.signIn().password};
        auto signedIn = start(signInWithPassword(*container, credentials));
        if (!waitUntil([&] { return signedIn.finished(); }) || !session()) return false;
        Session at = *session();
        at.locationId = DemoStore::kRestaurantId;
        at.locationName = QStringLiteral("Quán Phở Sài Gòn");
        container->read(sessionProvider).set(at);
        auto pulled = awaitTask(container->read(masterDataSyncProvider)->syncAll(true), std::chrono::seconds(60));
        return pulled.finished && !pulled.error;
    }

    void setLan(LanMode mode, const QString& host = QString()) {
        auto written = awaitTask(container->read(posSettingsProvider).update([mode, host](PosSettings s) {
            s.lanMode = mode;
            s.lanServerHost = host;
            return s;
        }));
        EXPECT_TRUE(written.finished && !written.error);
    }

    const std::optional<Session>& session() { return container->read(sessionProvider).state(); }

    std::optional<SaleLine> dishLine(const QString& name, int quantity) { return demoDishLine(*database, name, quantity); }
    std::optional<std::pair<DiningTable, QString>> table(const QString& name) { return demoTable(*database, name); }

    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<db::PosDatabase> database;
    RecordingNeighbours neighbours;
};

}  // namespace vyk::test
