/*
 * Builds the main window and takes the application through start-up and shutdown. The constructor
 * sets up only the bare widgets, then hands over to the startUp coroutine, which installs the log,
 * creates the provider container, loads the device settings, picks the first route and builds the
 * router, banners and customer display. Listeners on the container then keep full screen, ribbon,
 * language and background sync in step with settings and session. Widgets and listeners use the
 * container, so the destructor removes them before it goes.
 */
#include "ui/app_root.h"

#include "ui/page_carry_over.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include "application/payment_qr/paid_qr_intent_recovery.h"
#include "application/providers/gateway_providers.h"
#include "application/sign_in/backend_arguments.h"
#include "application/counter/counter_resume.h"
#include "application/providers/counter_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/shell/root_navigation.h"
#include "application/sign_in/sso_login.h"
#include "core/app_fonts.h"
#include "core/app_log.h"
#include "core/app_version.h"
#include "core/error_handling.h"
#include "core/log_file_sink.h"
#include "core/pos_settings.h"
#include "core/pos_settings_enums.h"
#include "core/sso_file.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config.h"
#include "hardware/printer/async_bounds.h"
#include "ui/app_fullscreen.h"
#include "ui/app_router.h"
#include "ui/app_routes.h"
#include "ui/corner_ribbon.h"
#include "hardware/printer/sheet_printer.h"
#include "ui/screens/print/print_dialog_sink.h"
#include "ui/pos_theme.h"
#include "ui/screens/status/customer_display_screen.h"
#include "ui/screens/status/status_banners.h"
#include "ui/widgets/sale_text_scale.h"
#include "ui/widgets/tab_round.h"
#include "domain/log.h"

namespace vyk {
namespace {


/// "--api-base=<address>" or "--api-base <address>"; none when absent.
std::optional<QString> apiBaseArgument(const QStringList& arguments) {
    const QString flag = QStringLiteral("--api-base");
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The first match wins. The flag has 10 characters, so mid(11) drops it with its equals
        // sign: "--api-base=x" gives "x", and "--api-base=" an empty text.
        if (arguments[i].startsWith(flag + QLatin1Char('='))) return arguments[i].mid(flag.size() + 1);
        if (arguments[i] == flag && i + 1 < arguments.size()) return arguments[i + 1];
    }
    return std::nullopt;
}

QString lanRoleOf(const PosSettings& settings) {
    if (settings.lanMode == LanMode::client) return QStringLiteral("client@") + settings.lanServerHost;
    return enumName(settings.lanMode);
}

/// The device settings block of start-up; throws on any failure (the caller
/// logs it and goes on with the defaults).
QCoro::Task<void> prepareDeviceSettings(ProviderContainer& container, QStringList arguments) {
    // The steps work on one local copy and save it as soon as they change it, so a later failure
    // does not lose an earlier step. The order decides precedence: the migrated configuration
    // first, then --api-base, then apiConfigFromArguments on top of both.
    auto& notifier = container.read(posSettingsProvider);
    PosSettings settings = co_await notifier.document();
    if (auto migrated = migrateLegacyApiConfig(settings.apiConfig, settings.apiConfigMigrated)) {
        settings.apiConfig = *migrated;
        settings.apiConfigMigrated = true;
        co_await notifier.save(settings);
    }
    if (const auto base = apiBaseArgument(arguments)) {
        if (isLoopbackAddress(*base)) {
            QString address = *base;
            if (!address.endsWith(QLatin1Char('/'))) address += QLatin1Char('/');
            settings.apiConfig =
                settings.apiConfig.copyWith(ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, ApiBackend::v3, address);
            co_await notifier.save(settings);
        } else {
            AppLog::warn(log::tag::boot, QStringLiteral("--api-base ignored: only a loopback address is accepted"), *base);
        }
    }
    QStringList ignored;
    if (auto chosen = apiConfigFromArguments(settings.apiConfig, arguments, &ignored)) {
        settings.apiConfig = *chosen;
        co_await notifier.save(settings);
    }
    for (const QString& argument : ignored)
        AppLog::warn(log::tag::boot, QStringLiteral("argument ignored: unknown service or not a loopback address"), argument);
    // Set after the arguments are applied, and also when nothing changed: this is where the saved
    // configuration reaches apiConfigProvider.
    container.read(apiConfigProvider).setState(settings.apiConfig);
    const QString printer = co_await container.read(shellNeighboursProvider)->defaultPrinter();
    if (auto withPrinter = withDefaultReceiptPrinter(settings, printer)) co_await notifier.save(*withPrinter);
}

/// The process's peak resident size so far (KiB; 0 where unknown).
long long peakResidentKiB() {
#ifdef Q_OS_UNIX
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) return usage.ru_maxrss;
#endif
    return 0;
}

}  // namespace

AppRoot::AppRoot(QStringList arguments, QWidget* parent) : AppRoot(std::move(arguments), Options{}, parent) {}

AppRoot::AppRoot(QStringList arguments, Options options, QWidget* parent)
    : QWidget(parent), _arguments(std::move(arguments)), _options(std::move(options)) {
    setObjectName(QStringLiteral("AppRoot"));
    loadAppFonts();
    setAutoFillBackground(true);
    setPalette(posDarkPalette());
    setStyleSheet(posDarkStyleSheet());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    layout->addWidget(_stack);
    // The ribbon is a child outside the layout, so it lies over the window and has to be placed by
    // hand; it stays hidden until the configuration listener decides.
    _ribbon = new CornerRibbon(QStringLiteral("Debug"), this);
    _ribbon->setObjectName(QStringLiteral("NonProductionRibbon"));
    _ribbon->hide();
    // Sheet documents print through the system dialog, which only this layer can show.
    installPrintDialogSink(this);
    // A hidden or suspended application may be ended without another event, so the log is written
    // out now.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) AppLog::flush();
    });
    // The window can be shown and resized before startUp has finished, so handlers such as
    // showEvent check _router first. The lambda is not a coroutine itself: it only returns
    // startUp's task, so its capture is not needed after the call.
    runGuarded([this]() -> QCoro::Task<void> { return startUp(); });
}

AppRoot::~AppRoot() {
    // Blocking work still running on its own thread (a preview, a picture)
    // reads fonts and settings this process is about to tear down.
    waitForWorkerThreads(std::chrono::seconds(5));
    // The print dialog went with this window.
    SheetPrinter::setSink(nullptr);
    // Listeners go first, because they call into _fullscreen, _ribbon and the layout. The deletes
    // that follow are done by hand because the members, the container among them, are destroyed
    // before the QWidget destructor deletes the children.
    _subscriptions.clear();
    // Created without a parent, so nothing else deletes it. Its destructor clears the flag that a
    // suspended drain checks.
    delete _fullscreen;
    _fullscreen = nullptr;
    delete _banners;
    _banners = nullptr;
    // The display window reads the cart: it goes before the container.
    delete _customerDisplay;
    _customerDisplay = nullptr;
    // Pages go before the container they read from.
    delete _stack;
    _stack = nullptr;
    // Not deleted here: it was built with this window as its parent. Clearing the pointer makes
    // the null checks in the handlers hold during the rest of the teardown.
    _router = nullptr;
}

double AppRoot::textScale() const {
    return saleTextScaler(this);
}

bool AppRoot::nonProductionRibbonShown() const {
    // isHidden tells whether the ribbon itself was hidden; isVisible would also be false while the
    // window is not shown yet.
    return !_ribbon->isHidden();
}

QCoro::Task<void> AppRoot::startUp() {
    // The window can be deleted while this coroutine is suspended, so self is checked after a
    // co_await before a member is used.
    QPointer<AppRoot> self(this);
    if (_options.installLog) AppLog::install(std::make_shared<LogFileSink>());
    co_await CrashReporter::init();
    if (!self) co_return;
    installGlobalErrorHandlers();
    const std::optional<QString> handOff = parseSsoFileArg(_arguments);
    AppVersion::load(_options.packageInfo);
    std::vector<Override> overrides = _options.overrides;
    QStringList ignoredChat;
    if (auto chat = supportChatBaseFromArguments(_arguments, &ignoredChat)) {
        overrides.push_back(supportChatBaseUrlProvider.overrideWithValue(*chat));
    }
    for (const QString& argument : ignoredChat)
        AppLog::warn(log::tag::boot, QStringLiteral("argument ignored: not a loopback address"), argument);
    _container = std::make_unique<ProviderContainer>(std::move(overrides));
    co_await loadDeviceSettings();
    if (!self) co_return;
    try {
        _container->read(localeProvider);  // the saved interface language, before any text is picked
    } catch (...) {
        AppLog::warn(log::tag::boot, QStringLiteral("locale read failed"), exceptionText(std::current_exception()));
    }

    try {
        const ApiConfig config = _container->read(apiConfigProvider).state();
        const PosSettings settings = _container->read(posSettingsProvider).valueOrDefault();
        QString version = AppVersion::version();
        if (!AppVersion::buildNumber().isEmpty()) version += QLatin1Char('+') + AppVersion::buildNumber();
        AppLog::banner(QStringLiteral("=== vyk-pos %1 %2 pid=%3 server=%4 db=%5 locale=%6 lan=%7 ===")
                           .arg(version, QStringLiteral("windows"), QString::number(QCoreApplication::applicationPid()),
                                config.v3BaseUrl, db::PosDatabase::defaultPath(), QLocale::system().name(),
                                lanRoleOf(settings)));
    } catch (...) {
        // No banner then; start-up goes on.
    }

    const QString firstRoute = co_await chooseFirstRoute(handOff.has_value());
    if (!self) co_return;
    // The router has to exist before the lines below: the Tab chain, the display callback and the
    // listeners use it or the _fullscreen made with it.
    buildRouter(firstRoute);
    _banners = new StatusBanners(*_container, this, this);
    layout()->addWidget(_banners);
    // The strips' buttons come after the page in the Tab chain, whichever
    // page the router shows.
    connect(_router, &AppRouter::changed, this, [this] { chainBannersAfterPage(); });
    // buildRouter has already gone to the first route, before the connection above, so the first
    // page is chained by hand.
    chainBannersAfterPage();
    _customerDisplay = new CustomerDisplayWindows(*_container, this, [router = QPointer<AppRouter>(_router)] {
        if (router) router->push(QStringLiteral("/customer-display"));
    });
    watchSession();
    watchDeviceSettings();
    _started = true;
    emit startupFinished();
    if (_arguments.contains(QStringLiteral("--exit-after-first-frame"))) exitAfterFirstFrame();

    _container->read(shellNeighboursProvider)->startPeriodicUpdateCheck();
    // chooseFirstRoute picked the login page for a hand-off, so that is the route behind the
    // running sign-in; its outcome decides whether to move on to the location page.
    if (handOff) {
        const bool signedIn = co_await _container->read(shellNeighboursProvider)->runSsoLogin(*handOff);
        if (!self) co_return;
        _router->go(signedIn ? QStringLiteral("/location") : QStringLiteral("/login"));
    }
}

QCoro::Task<void> AppRoot::loadDeviceSettings() {
    try {
        co_await prepareDeviceSettings(*_container, _arguments);
    } catch (...) {
        AppLog::warn(log::tag::boot, QStringLiteral("startup settings init failed"), exceptionText(std::current_exception()));
    }
}

QCoro::Task<QString> AppRoot::chooseFirstRoute(bool handOff) {
    if (handOff) co_return QStringLiteral("/login");
    const auto resumed = co_await resumeCounterDevice(*_container, _options.resumeLimit);
    co_return resumed.value_or(QStringLiteral("/login"));
}

void AppRoot::buildRouter(const QString& firstRoute) {
    ProviderContainer& container = *_container;
    // The routes are built as an argument, before _router is assigned, so they get a function that
    // looks the router up when called instead of the pointer.
    _router = new AppRouter(
        _stack,
        appRoutes(container,
                  [self = QPointer<AppRoot>(this)]() -> AppRouter* { return self ? self->_router : nullptr; },
                  RouteActions{.customerDisplayWindow =
                                   [self = QPointer<AppRoot>(this)] {
                                       return self && self->_customerDisplay && self->_customerDisplay->openWindow();
                                   }}),
        this);
    // In place before the first go, so that the first route passes through it as well.
    _router->setRedirect(appRedirect(container));
    std::shared_ptr<WindowControl> window = _options.window;
    if (!window) window = std::make_shared<WidgetWindowControl>(this);
    // Made before the first go, so it hears that route change. It has no setting yet and so queues
    // nothing until watchDeviceSettings gives it one.
    _fullscreen = new AppFullscreen(*_router, window);
    _router->go(firstRoute);
    // A window that is not visible yet is handled by showEvent, which makes the same call once
    // _router is set.
    if (isVisible()) _router->observeDialogs(this->window());
    container.read(rootNavigationProvider)->mount([router = QPointer<AppRouter>(_router)](const QString& location) {
        if (router) router->go(location);
    });
    try {
        // The counter device keeper lives for the whole run.
        container.read(counterDeviceKeeperProvider);
    } catch (...) {
        AppLog::warn(log::tag::boot, QStringLiteral("counter keeper start failed"), exceptionText(std::current_exception()));
    }
}

void AppRoot::chainBannersAfterPage() {
    if (!_router || !_banners) return;
    QWidget* page = _router->currentPage();
    if (!page) return;
    QWidget* last = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // page and skips widgets outside it. The last match in chain order is the page's final Tab
    // stop: with fields A and B and strip buttons X and Y, the order becomes A, B, X, Y.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w)) continue;
        if (w->focusPolicy() & Qt::TabFocus) last = w;
    }
    QWidget* previous = last ? last : page;
    for (QWidget* action : _banners->actions()) {
        QWidget::setTabOrder(previous, action);
        previous = action;
    }
    // A page walking its own round (settings, the manage pages) leaves the
    // chain alone: the strips' shown buttons join that round.
    if (auto* round = qobject_cast<TabRoundPage*>(page)) {
        round->setTrailingStops([banners = QPointer<StatusBanners>(_banners)] {
            return banners ? banners->actions() : QList<QWidget*>();
        });
    }
}

bool AppRoot::focusNextPrevChild(bool next) {
    // From a strip's button, a page with a round of its own goes on round
    // it (back to its first control), as from its own controls.
    QWidget* focus = QApplication::focusWidget();
    auto* round = _router ? qobject_cast<TabRoundPage*>(_router->currentPage()) : nullptr;
    // Taken only when the focus is on a strip and the page has moved it; if moveFocus returns
    // false, Qt's normal order applies.
    if (round && _banners && focus && _banners->isAncestorOf(focus) && round->moveFocus(next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void AppRoot::watchSession() {
    ProviderContainer& container = *_container;
    _subscriptions.push_back(container.listen(sessionProvider, [&container, this](SessionNotifier& sessions) {
        runGuardedNow([&] {
            auto neighbours = container.read(shellNeighboursProvider);
            if (sessions.state()) {
                neighbours->startSyncEngine();
                neighbours->startPeriodicPull();
                // Once a run, with the first sign-in: paid transfers an
                // earlier run left unclaimed or without an invoice.
                if (!_paidQrRecoveryStarted) {
                    // Set before the call, so signing out and in again does not start the recovery
                    // a second time, even if this attempt throws.
                    _paidQrRecoveryStarted = true;
                    startPaidQrRecovery(container);
                }
            } else {
                // Signing out stops only the periodic pull here; the sync engine is left as it is.
                neighbours->stopPeriodicPull();
            }
        });
    }));
}

void AppRoot::watchDeviceSettings() {
    ProviderContainer& container = *_container;
    auto applySettings = [this](PosSettingsNotifier& settings) {
        const PosSettings* value = settings.value();
        // No value means the settings are not loaded, and AppFullscreen then keeps the last one.
        // _fullscreen is used unchecked, so buildRouter must have run.
        _fullscreen->setFullscreenSetting(value ? std::optional<bool>(value->fullscreenSale) : std::nullopt);
    };
    _subscriptions.push_back(container.listen(posSettingsProvider, applySettings, true));
    auto applyConfig = [this](ApiConfigNotifier& config) {
        const bool shown = isNonProductionConfig(config.state());
        _ribbon->setVisible(shown);
        // The strip the ribbon sits in, so the page's top-end buttons stay uncovered.
        layout()->setContentsMargins(0, shown ? CornerRibbon::kHeight : 0, 0, 0);
        placeRibbon();
    };
    _subscriptions.push_back(container.listen(apiConfigProvider, applyConfig, true));
    // The language was read once at start-up; a saved change rebuilds the
    // page on top in the new language.
    auto shownLocale = std::make_shared<QString>(container.read(localeProvider).name());
    auto applyLocale = [this, shownLocale](const QLocale& locale) {
        // The last name shown is shared between calls, so a notification without a change of
        // language rebuilds nothing.
        if (locale.name() == *shownLocale) return;
        *shownLocale = locale.name();
        // After the current event: the write that changed the language
        // finishes on the old page first (its dirty mark, its message).
        QMetaObject::invokeMethod(this, &AppRoot::rebuildTopPageForLocale, Qt::QueuedConnection);
    };
    _subscriptions.push_back(container.listen(localeProvider, applyLocale));
}

void AppRoot::rebuildTopPageForLocale() {
    if (!_router || !_router->currentPage()) return;
    _router->markPagesBelowStale();
    QVariant carried;
    // Taken before replace, while the old page is still the current one. A page that carries
    // nothing leaves the QVariant invalid, and then nothing is adopted.
    if (auto* page = dynamic_cast<PageCarryOver*>(_router->currentPage())) carried = page->carriedState();
    _router->replace(_router->currentLocation());
    if (auto* page = dynamic_cast<PageCarryOver*>(_router->currentPage()); page && carried.isValid()) {
        page->adoptCarriedState(carried);
    }
}

void AppRoot::placeRibbon() {
    _ribbon->place();
}

void AppRoot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRibbon();
}

void AppRoot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (_router) _router->observeDialogs(window());
    // The widget can be moved into another top-level window, so the filter follows it; the same
    // window shown again is left alone.
    if (window() != _watchedWindow) {
        if (_watchedWindow) _watchedWindow->removeEventFilter(this);
        _watchedWindow = window();
        _watchedWindow->installEventFilter(this);
    }
}

void AppRoot::exitAfterFirstFrame() {
    // The filter sits on the page, so a paint of the window around it does not count as the first
    // frame.
    _firstFramePage = _router->currentPage();
    if (_firstFramePage) _firstFramePage->installEventFilter(this);
}

bool AppRoot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Hide) AppLog::flush();
    if (_firstFramePage && watched == _firstFramePage && event->type() == QEvent::Paint) {
        // Removed at the first paint, so that a second one cannot queue another exit.
        _firstFramePage->removeEventFilter(this);
        _firstFramePage = nullptr;
        // After this paint has finished: the start-up benchmark reads the line.
        QTimer::singleShot(0, qApp, [] {
            std::printf("first frame painted, peak resident %lld KiB\n", peakResidentKiB());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void openCustomerDisplay(QWidget* anyWidget) {
    // Climbs through the parents, dialogs included, as parentWidget crosses window borders. A null
    // widget or one outside an AppRoot does nothing, and neither does a root whose router is not
    // built yet.
    for (QWidget* w = anyWidget; w; w = w->parentWidget()) {
        if (auto* root = qobject_cast<AppRoot*>(w)) {
            // Through the route, so the opening is logged like any other.
            if (root->router()) root->router()->push(QStringLiteral("/customer-display"));
            return;
        }
    }
}

}  // namespace vyk
