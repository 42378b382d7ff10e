#include "sweep/swept_app.h"

#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/status/support_actions.h"
#include "application/sale/product_search_index_provider.h"
#include "core/app_log.h"
#include "core/current_sale.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/remote/http_client.h"
#include "data/sync/master_data_sync.h"
#include "domain/json.h"
#include "l10n/app_localizations.h"
#include "ui/app_router.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"
#include "ui/screens/pos/widget_sale_completion.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/screens/status/status_banners.h"
#include "ui/widgets/sync_status_strip.h"
#include "ui/screens/shift/work_session_gate.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk::test::sweep {
namespace {

QString saleDigest(const SaleDocument& sale) {
    QStringList parts{sale.id, sale.customerName.value_or(QString()), sale.amount.toString(),
                      sale.reductionAmount.toString(), sale.invoiceNote};
    for (const SaleLine& line : sale.details)
        parts << line.productId + QLatin1Char('x') + line.quantity.toString() + QLatin1Char('@') +
                     line.amount.toString() + line.description.value_or(QString());
    return parts.join(QLatin1Char('|'));
}

/// The demo seed with its kitchen printers moved to an address where nothing
/// listens: the restaurant tests that run beside the sweep capture the
/// seed's own kitchen addresses, and a Send pressed here must not reach them.
Json seedWithSilentKitchens() {
    Json seed = DemoStore::builtInSeed();
    for (Json& row : seed["printers"]) row["ip_address"] = "127.0.41.1";
    return seed;
}

}  // namespace

SweptApp::SweptApp(QString language, Shop shop)
    : _language(std::move(language)), _shop(shop), _languageScope(_language) {
    // As the application's entry installs them: the sale screens pay
    // through the widget dialogs and open their neighbours' dialogs.
    installWidgetSaleCompletion();
    installSaleScreenNeighbourDialogs();
    AppLog::install(_sink);
    _store = std::make_unique<DemoStore>(_service, seedWithSilentKitchens());
    // The restaurant shares its table orders over the LAN, so its quick
    // access offers the LAN set-up dialog too.
    if (_shop == Shop::restaurant)
        _store->setParam(DemoStore::kRestaurantId, QStringLiteral("SP_SYNCHRONIZE_ORDER_TO_DRAVEL"), QStringLiteral("1"));
    _host.window = [this]() -> QWidget* { return _root.get(); };
    _host.route = [this] {
        AppRouter* router = _root->router();
        return router ? router->currentLocation() + QLatin1Char('@') + QString::number(router->depth()) : QString();
    };
    _host.sale = [this] {
        // Read from outside while a sale page is torn down (after a sign-out),
        // the cart's rebuild meets the page's listeners: the sweep then reads
        // no cart rather than stop; the application reads it again later.
        if (!signedIn()) return QString();
        try {
            return saleDigest(container().read(currentSaleProvider).state());
        } catch (const std::logic_error&) {
            return QStringLiteral("(unreadable)");
        }
    };
    _host.session = [this] {
        const auto& session = container().read(sessionProvider).state();
        return session ? session->userId + QLatin1Char('@') + session->locationId : QString();
    };
    _host.settings = [this] {
        const PosSettings* settings = container().read(posSettingsProvider).value();
        return settings ? settings->toJsonText() : QString();
    };
}

SweptApp::~SweptApp() {
    _root.reset();
    AppLog::reset();
}

QString SweptApp::path() const { return _root && _root->router() ? _root->router()->currentPath() : QString(); }

bool SweptApp::signedIn() { return container().read(sessionProvider).state().has_value(); }

bool SweptApp::start(Reach reach) {
    _root.reset();
    _dir = std::make_unique<QTemporaryDir>();
    auto database = std::make_shared<db::PosDatabase>(_dir->filePath(QStringLiteral("pos.sqlite")));
    AppRoot::Options options;
    options.installLog = false;
    // The save dialog for the support logs, answered as a user picks a file.
    const QString logsAt = _dir->filePath(QStringLiteral("support-logs.zip"));
    options.overrides = {
        databaseProvider.overrideWithValue(std::move(database)),
        shellNeighboursProvider.overrideWithValue(_neighbours.hooks),
        logSaveLocationProvider.overrideWithValue(
            LogSaveLocationPicker([logsAt](QString) -> QCoro::Task<std::optional<QString>> {
                const std::optional<QString> chosen = logsAt;
                co_return chosen;
            })),
    };
    if (_releaseOffered) {
        // Build 118 asks the store's release host, which speaks https with
        // the test certificate.
        options.packageInfo = [] { return PackageInfo{QStringLiteral("2.118"), QStringLiteral("118")}; };
        HttpClientOptions client;
        client.connectTimeout = std::chrono::seconds(5);
        client.receiveTimeout = std::chrono::seconds(5);
        client.trustedCertificates = {FakeWebService::testCertificate()};
        options.overrides.push_back(updateHttpClientProvider.overrideWithValue(HttpClient::create(client)));
    }
    _root = std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=") + _store->baseUrl(),
                                                  QStringLiteral("--support-chat-base=") +
                                                      _store->supportChatBaseUrl(),
                                                  // Favourite lists live on the store's legacy service.
                                                  QStringLiteral("--legacy-base=") + _store->legacyBaseUrl()},
                                      options);
    _root->resize(1280, 800);
    _root->show();
    if (!waitUntil([&] { return _root->started(); })) return false;
    // The device speaks the sweep's language and prints to the capture printer.
    auto& settings = container().read(posSettingsProvider);
    const quint16 port = _printer.port();
    const QString language = _language;
    auto pending = test::start(asDone(settings.update([port, language](PosSettings s) {
        s.localeCode = language;
        s.lastSaleMode = SaleMode::button;
        s.printerTransport = PrinterTransport::tcp;
        s.printerHost = QStringLiteral("127.0.0.1");
        s.printerPort = port;
        s.paperSize = PaperSize::k80;
        return s;
    })));
    if (!waitUntil([&] { return pending.finished(); })) return false;
    // The sign-in page is built again in the stored language.
    if (!waitUntil([&] { return appL10n().localeName() == language; })) return false;
    pump(10);
    if (_releaseOffered) {
        const auto offer = [this] { return shownChild(_root.get(), QStringLiteral("AppUpdateDialog")); };
        if (!waitUntil([&] { return offer() != nullptr; }, 15000)) return false;
        pressFocused(Qt::Key_Escape);
        if (!waitUntil([&] { return offer() == nullptr; })) return false;
    }
    return reach == Reach::signInPage || signInAndOpenShift(reach);
}

void SweptApp::offerRelease() {
    _store->setRelease(120, 100, QStringLiteral("Faster printing."));
    _releaseOffered = true;
}

bool SweptApp::showEveryBanner() {
    StatusBanners* banners = _root->banners();
    if (!banners || !_releaseOffered) return false;
    container().read(sessionRejectedProvider).mark();
    const auto dialog = [this] { return shownChild(_root.get(), QStringLiteral("SessionExpiredDialog")); };
    if (waitUntil([&] { return dialog() != nullptr; }, 3000)) {
        pressFocused(Qt::Key_Escape);
        if (!waitUntil([&] { return dialog() == nullptr; })) return false;
    }
    SyncProgress failed;
    failed.error = QStringLiteral("HTTP 503");
    container().read(syncProgressProvider).setState(failed);
    return waitUntil([&] {
        return banners->updateStrip()->isVisible() && banners->sessionStrip()->isVisible() &&
               banners->syncStrip()->isVisible();
    });
}

bool SweptApp::signInAndOpenShift(Reach reach) {
    const QString type = _shop == Shop::minimart ? QStringLiteral("1") : QStringLiteral("2");
    if (!signInAndPickStore(*_root, QStringLiteral("quanly"), _store->signIn().password, _store->signIn().domain,
                            [type](const LocationInfo& shop) { return shop.locationType == type; }))
        return false;
    const QString salePath = _shop == Shop::minimart ? QStringLiteral("/pos") : QStringLiteral("/restaurant");
    EXPECT_TRUE(waitUntil([&] { return path() == salePath; }, 15000)) << path().toStdString();
    takeTheCounter(*_root);
    if (reach == Reach::shiftAsked) {
        return waitUntil([&] {
            auto* screen = _root->findChild<StartShiftScreen*>();
            return screen && screen->isVisible();
        }, 15000);
    }
    if (!openShiftByKeys(_root.get())) return false;
    // The catalogue of the shop, as the pull after store selection brings it.
    auto pulled = test::start(container().read(masterDataSyncProvider)->syncAll(true));
    EXPECT_TRUE(waitUntil([&] { return pulled.finished(); }, 30000));
    EXPECT_TRUE(waitUntil([&] { return container().read(productSearchIndexProvider).size() > 0; }));
    takeTheCounter(*_root);
    return !::testing::Test::HasFatalFailure();
}

}  // namespace vyk::test::sweep
