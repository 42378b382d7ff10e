#pragma once

// Two whole applications of Quán Phở Sài Gòn in one process, each on its own
// database, signed in on the demo store by keys with a shift open: A serves
// table orders on 127.0.0.1, B is its client. The restaurant's kitchen
// printers of the demo seed (127.0.0.21 and .22, port 9100) are capture
// servers; the CTest resource lock keeps other runs off those addresses.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <memory>

#include "application/providers/database_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/restaurant/lan_probe.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/sync/master_data_sync.h"
#include "domain/json.h"
#include "restaurant/demo_lan_terminal.h"
#include "domain/catalog/product_printer.h"
#include "hardware/printer/kitchen_print_service.h"
#include "l10n/app_localizations.h"
#include "support/demo/demo_store.h"
#include "support/escpos_decoder.h"
#include "support/fake_web_service.h"
#include "support/tcp_capture_server.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk::test {

/// One terminal: its database, recording neighbours and application root.
struct PairTerminal {
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    RecordingNeighbours neighbours;
    std::unique_ptr<AppRoot> root;

    ProviderContainer& container() const { return *root->container(); }
    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    /// Makes this terminal's window the active one, so focused keys go to it.
    void activate() const {
        root->activateWindow();
        waitUntil([&] { return QApplication::activeWindow() == root.get(); }, 2000);
    }
    /// The visible widget of that object name in this window, if any.
    QWidget* shown(const QString& name) const {
        for (QWidget* widget : root->findChildren<QWidget*>(name))
            if (widget->isVisible()) return widget;
        return nullptr;
    }
};

class RestaurantPairFixture : public ::testing::Test {
protected:
    void SetUp() override {
        AppLog::install(sink);
        installWidgetSaleCompletion();
        ASSERT_NE(ports.server, 0);
        ASSERT_NE(ports.beacon, 0);
        ASSERT_TRUE(hotKitchen.isListening()) << "127.0.0.21:9100 is taken";
        ASSERT_TRUE(bar.isListening()) << "127.0.0.22:9100 is taken";
    }
    void TearDown() override {
        b.root.reset();
        a.root.reset();
        AppLog::reset();
    }

    /// Starts `terminal`'s application, signs in as `user` by keys, enters the
    /// restaurant, pulls its data and opens the shift by keys; the sale page.
    QWidget* openTheRestaurantAs(PairTerminal& terminal, const QString& user, QPoint at) {
        AppRoot::Options options;
        options.installLog = false;
        options.overrides = {databaseProvider.overrideWithValue(terminal.database),
                             shellNeighboursProvider.overrideWithValue(terminal.neighbours.hooks),
                             productImageRootProvider.overrideWithValue(
                                 []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
        for (Override& o : ports.overrides(&terminal == &b ? bReachesServerBy : std::nullopt))
            options.overrides.push_back(std::move(o));
        terminal.root =
            std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=") + store.baseUrl()}, options);
        terminal.root->resize(1280, 720);
        terminal.root->move(at);
        terminal.root->show();
        terminal.activate();
        EXPECT_TRUE(waitUntil([&] { return terminal.root->started(); }));
        auto* login = qobject_cast<LoginScreen*>(terminal.root->router()->currentPage());
        EXPECT_NE(login, nullptr);
        if (!login) return nullptr;
        typeText(login->contactInput()->lineEdit(), user);
        typeText(login->passwordInput()->lineEdit(), store.signIn().password);
        typeText(login->accessCodeInput()->lineEdit(), store.signIn().domain);
        press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return terminal.path() == QLatin1String("/location"); }));
        // Read the page anew each turn: a store that picks itself replaces it.
        QPointer<LocationSelectScreen> location;
        EXPECT_TRUE(waitUntil([&] {
            location = qobject_cast<LocationSelectScreen*>(terminal.root->router()->currentPage());
            return location && !location->cards().empty();
        }));
        if (!location) return nullptr;
        for (auto* card : location->cards()) {
            if (card->location().locationId == DemoStore::kRestaurantId) {
                card->setFocus();
                press(card, Qt::Key_Return);
                break;
            }
        }
        EXPECT_TRUE(waitUntil([&] { return terminal.path() == QLatin1String("/restaurant"); }, 15000));
        // The first pull, which the tests' neighbours only record.
        auto pulled = start(terminal.container().read(masterDataSyncProvider)->syncAll(true));
        EXPECT_TRUE(waitUntil([&] { return pulled.finished(); }, 30000));
        takeTheCounter(*terminal.root);
        terminal.activate();
        return openShiftByKeys(terminal.root.get());
    }

    void setLan(PairTerminal& terminal, LanMode mode, const QString& host = QString()) {
        auto written = start(asDone(terminal.container().read(posSettingsProvider).update([mode, host](PosSettings s) {
            s.lanMode = mode;
            s.lanServerHost = host;
            return s;
        })));
        ASSERT_TRUE(waitUntil([&] { return written.finished(); }));
    }

    /// A serves; B finds it as "Find server" does and becomes its client.
    void pairTheTerminals() {
        setLan(a, LanMode::server);
        auto server = a.container().read(lanServerProvider);
        ASSERT_TRUE(server);
        ASSERT_TRUE(waitUntil([&] { return server->isRunning(); }));
        const Session session = *b.container().read(sessionProvider).state();
        auto found = start(b.container().read(lanProbeProvider)->findServer(session.accountId, session.locationId));
        ASSERT_TRUE(waitUntil([&] { return found.finished(); }, 6000));
        ASSERT_TRUE(found.value() && *found.value());
        setLan(b, LanMode::client, **found.value());
    }

    /// The invoices the demo store accepted for that table's orders.
    int invoicesOnStoreFor(const QString& tableId) {
        int count = 0;
        for (const Json& invoice : store.invoices())
            if (json::textOr(json::member(invoice, "tableId")) == tableId ||
                json::textOr(json::member(invoice, "table_id")) == tableId)
                ++count;
        return count;
    }

    /// Tickets `document` would print now, one per routed printer, in
    /// `terminal`'s routes.
    static std::vector<KitchenTicket> ticketsOf(PairTerminal& terminal, const SaleDocument& document) {
        const auto& routes = terminal.container().read(productPrintersProvider);
        return routes.value ? KitchenPrintService::buildTickets(document, *routes.value)
                            : std::vector<KitchenTicket>{};
    }

    /// Whether `job` is, dot for dot, the ticket of `document` for `ticket`
    /// rendered in this minute; none when the minute turned meanwhile (the
    /// ticket prints its time) and the comparison says nothing.
    static std::optional<bool> jobShowsTicket(const QByteArray& job, const SaleDocument& document,
                                              const KitchenTicket& ticket, const QString& printedMinute) {
        if (QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")) != printedMinute) return std::nullopt;
        const DecodedEscPos printed = decodeEscPos(job);
        const DecodedEscPos expected = decodeEscPos(KitchenPrintService::renderTicket(document, ticket, appL10n()));
        return !printed.raster.isNull() && printed.raster == expected.raster;
    }

    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    FakeWebService service;
    DemoStore store{service, DemoStore::builtInSeed()};
    DemoLanPorts ports = DemoLanPorts::free();
    TcpCaptureServer hotKitchen{QHostAddress(QStringLiteral("127.0.0.21")), 9100};
    TcpCaptureServer bar{QHostAddress(QStringLiteral("127.0.0.22")), 9100};
    PairTerminal a;
    PairTerminal b;
    /// The port B's client sends to instead of A's server (a stand-in for the
    /// network between them), when set before B starts.
    std::optional<quint16> bReachesServerBy;
    LanguageScope english{QStringLiteral("en")};
};

}  // namespace vyk::test
