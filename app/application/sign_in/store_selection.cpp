/*
 * Opens a store for the signed-in user. select() decides whether the user may sell there with a
 * password; enter() then enrols the terminal, gathers the store's details, binds the local data,
 * sets the completed session and starts promotions and sync. Missing details are logged and passed
 * over, while an exception that leaves enter() becomes the error text. Container and screen can
 * each go away during a wait and are tested separately: once enter() runs, a closed screen no
 * longer stops the sequence, but a lost container does.
 */
#include "application/sign_in/store_selection.h"

#include <QCoro/QCoroTask>
#include <chrono>

#include "application/container/provider_container.h"
#include "application/sign_in/location_logo.h"
#include "application/providers/code_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/remembered_login.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "core/permissions.h"
#include "core/pos_settings.h"
#include "core/session.h"
#include "data/remote/http_client.h"
#include "data/remote/http_response.h"
#include "data/remote/path_segment.h"
#include "data/remote/v3/auth_gateway_v3.h"
#include "domain/catalog/store_info.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/json.h"
#include "domain/repository/settings_repository.h"
#include "domain/wait_at_most.h"
#include "l10n/app_localizations.h"
#include "domain/log.h"

namespace vyk {
namespace {

// The store this terminal opened last: read before the local data is bound, written afterwards.
const QString kLastLocationKey = QStringLiteral("session.lastLocationId");

// Takes pointers to avoid copying the fields; none may be null, as each is dereferenced. Blank
// text counts as missing, so nullopt, "  ", " 12 " gives "12".
std::optional<QString> firstFilled(std::initializer_list<const std::optional<QString>*> values) {
    for (const auto* value : values) {
        if (*value && !(*value)->trimmed().isEmpty()) return (*value)->trimmed();
    }
    return std::nullopt;
}

/// The store's detail from the configured API's location resource; none on
/// any failure (logged).
QCoro::Task<std::optional<LocationInfo>> locationDetailOrThrow(ProviderContainer& container, QString locationId) {
    auto client = container.read(authBackendHttpProvider);
    const QString origin = apiOrigin(container.read(apiConfigProvider).state());
    const QString address = origin + QStringLiteral("/api/location/") + pathSegment(locationId);
    // An error of the request leaves as an exception; fetchLocationDetailFromApi catches it.
    const HttpResponse response = co_await client->get(address);
    const Json& body = response.data();
    // The key is tested before [] is used, because a const body cannot gain a missing one.
    if (!body.is_object() || !body.contains("data") || !body["data"].is_object()) co_return std::nullopt;
    LocationInfo detail = AuthGatewayV3::_locationOf(body["data"], true);
    // An answer without an id keeps the one that was asked for.
    if (detail.locationId.isEmpty()) detail.locationId = locationId;
    co_return detail;
}

/// The store's detail from the configured API's location resource; none on
/// any failure (logged).
QCoro::Task<std::optional<LocationInfo>> fetchLocationDetailFromApi(ProviderContainer& container, QString locationId) {
    std::optional<LocationInfo> detail;
    // An empty id would leave the address without a store, so no request is made.
    if (locationId.isEmpty()) co_return detail;
    try {
        detail = co_await locationDetailOrThrow(container, locationId);
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("location detail API failed"), exceptionText(std::current_exception()));
    }
    co_return detail;
}

QString deniedText() {
    return pickText(QStringLiteral("Tài khoản này không có quyền bán hàng ở cửa hàng đã chọn. Cần vai Nhân viên bán "
                                   "hàng, Nhân viên thu ngân hoặc Quản lý cửa hàng tại cửa hàng này."),
                    QStringLiteral("This account cannot sell at the selected store. It needs the Sales staff, Cashier "
                                   "or Store manager role at this store."),
                    QStringLiteral("Ce compte ne peut pas vendre dans le magasin choisi. Il lui faut le rôle Vendeur, "
                                   "Caissier ou Responsable de magasin dans ce magasin."));
}

QString pinStoreText() {
    return pickText(QStringLiteral("Cửa hàng mở quầy bằng mã PIN. Chỉ chủ cửa hàng và quản lý đăng nhập bằng mật khẩu; "
                                   "nhân viên nhập mã PIN ở màn Mở quầy."),
                    QStringLiteral("This store opens the counter with a PIN. Only the owner and managers sign in with "
                                   "a password; staff enter their PIN on the Open counter screen."),
                    QStringLiteral("Ce magasin ouvre la caisse par code PIN. Seuls le propriétaire et les responsables "
                                   "se connectent avec un mot de passe ; le personnel saisit son PIN sur l'écran "
                                   "Ouvrir la caisse."));
}

QString unknownSwitchText() {
    return pickText(
        QStringLiteral("Không đọc được cài đặt mở quầy bằng mã PIN của cửa hàng. Chỉ chủ cửa hàng và quản "
                       "lý đăng nhập bằng mật khẩu lúc này; kiểm tra mạng rồi thử lại."),
        QStringLiteral("The store's PIN counter setting could not be read. Only the owner and managers can "
                       "sign in with a password now; check the connection and try again."),
        QStringLiteral("Le réglage de caisse par PIN du magasin est illisible. Seuls le propriétaire et les "
                       "responsables peuvent se connecter par mot de passe pour l'instant ; vérifiez la "
                       "connexion et réessayez."));
}

QString openFailedText(const QString& reason) {
    return pickText(QStringLiteral("Lỗi chọn cửa hàng: "), QStringLiteral("Could not open the store: "),
                    QStringLiteral("Impossible d'ouvrir le magasin : ")) +
           reason;
}

/// The local data binding of one selection, awaited by more than one waiter.
class BindingRun {
public:
    void finish() {
        // Set before anyone is resumed, so a waiter that asks again does not suspend for good.
        _done = true;
        // Resumed coroutines run right here, inside the loop, and may come back to this object.
        // The list is therefore swapped for an empty one first.
        for (auto& waiter : std::exchange(_waiters, {})) waiter();
    }
    /// Completes once the binding has ended (at once when it has).
    QCoro::Task<void> ended() {
        if (_done) co_return;
        struct Awaiter {
            // Only a reference, so whoever waits must keep the BindingRun alive; enter() and
            // pullAfterBinding each hold a shared_ptr to it.
            BindingRun& run;
            bool await_ready() const noexcept { return run._done; }
            void await_suspend(std::coroutine_handle<> handle) {
                run._waiters.push_back([handle] { handle.resume(); });
            }
            void await_resume() const noexcept {}
        };
        co_await Awaiter{*this};
    }

private:
    bool _done = false;
    std::vector<std::function<void()>> _waiters;
};

// Runs on after enter() may have stopped waiting, so it owns its arguments: the shared pointers
// and strings are kept in the coroutine frame.
QCoro::Task<void> runBinding(std::shared_ptr<ShellNeighbours> neighbours, std::shared_ptr<BindingRun> binding,
                             QString accountId, QString locationId, std::optional<QString> previous) {
    try {
        co_await neighbours->bindLocalDataToSession(accountId, locationId, previous);
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("bind local data to session failed"),
                     exceptionText(std::current_exception()));
    }
    // Outside the try block, so it is reached after a failed binding too; otherwise the waiters
    // would never be resumed.
    binding->finish();
}

// The late path, for a binding that overran the limit. It holds its own shared pointers because
// enter() does not wait for it.
QCoro::Task<void> pullAfterBinding(std::shared_ptr<ShellNeighbours> neighbours, std::shared_ptr<BindingRun> binding) {
    co_await binding->ended();
    co_await neighbours->loadPromotionsFromDb();
    neighbours->syncAllInBackground();
}

}  // namespace

bool counterPasswordLoginAllowed(const QStringList& roles, const QString& userType) {
    // Either ground is enough: type "1" passes without any role and QLCH passes with any type, but
    // another type with just NV does not.
    return userType == QLatin1String("1") || roles.contains(QStringLiteral("QLCH")) ||
           roles.contains(QStringLiteral("QLCT"));
}

LocationInfo mergeLocationInfo(const LocationInfo& entry, const std::optional<LocationInfo>& apiDetail,
                               const std::optional<LocationInfo>& gatewayDetail) {
    // Stands in for a detail that could not be fetched, so firstFilled gets no null pointer.
    static const std::optional<QString> none;
    auto pick = [&](std::optional<QString> LocationInfo::*field) {
        // Order of preference: API detail, gateway detail, list entry. A blank phone from the API
        // gives way to the gateway's.
        return firstFilled({apiDetail ? &((*apiDetail).*field) : &none,
                            gatewayDetail ? &((*gatewayDetail).*field) : &none, &(entry.*field)});
    };
    // Starting from the list entry keeps its id, name, type and feature groups; only the contact
    // fields and the logo path are replaced.
    LocationInfo merged = entry;
    merged.address = pick(&LocationInfo::address);
    merged.phone = pick(&LocationInfo::phone);
    merged.mobile = pick(&LocationInfo::mobile);
    merged.mobileExt1 = pick(&LocationInfo::mobileExt1);
    merged.mobileExt2 = pick(&LocationInfo::mobileExt2);
    merged.logoImagePath = pick(&LocationInfo::logoImagePath);
    return merged;
}

QString defaultRouteFor(const Session& session, SaleMode saleMode, bool proMode) {
    // Tested first, so sale mode and pro mode have no say for a restaurant.
    if (session.isRestaurant()) return QStringLiteral("/restaurant");
    // Without pro mode the sale mode is ignored: even SaleMode::order opens "/pos".
    if (!proMode) return QStringLiteral("/pos");
    switch (saleMode) {
        case SaleMode::order:
            return QStringLiteral("/pos/order");
        case SaleMode::normal:
            return QStringLiteral("/pos/normal");
        case SaleMode::button:
            break;
    }
    return QStringLiteral("/pos");
}

StoreSelection::StoreSelection(ProviderContainer& container, QObject* screen, Hooks hooks)
    : _container(container), _alive(container.aliveToken()), _screen(screen), _hooks(std::move(hooks)) {}

void StoreSelection::setError(std::optional<QString> error) {
    _error = std::move(error);
    notify();
}

void StoreSelection::notify() {
    // State still changes after the screen has closed; only the call to its hook is left out.
    if (screenShown() && _hooks.changed) _hooks.changed();
}

void StoreSelection::fail(const QString& text) {
    _error = text;
    notify();
}

// True means the request was dealt with, also when it was denied or failed with a text. False
// means nothing was started: no container, no session, or another selection under way.
// autoSelectOnly relies on this difference.
QCoro::Task<bool> StoreSelection::select(LocationInfo location) {
    // Keeps this state alive for the whole sequence, also after its screen went.
    auto self = shared_from_this();
    if (!containerAlive()) co_return false;
    const auto current = _container.read(sessionProvider).state();
    if (!current || _running) co_return false;
    // Blocks a second selection from the first check on, so also while the counter switch is being
    // read, when _busy is not yet set.
    _running = true;
    // A destructor clears the flag on each way out, exceptions included. `self` is declared
    // earlier and so destroyed later, which keeps the flag's owner alive for it.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{_running};

    // A copy, so the whole sequence works for one user even if the provider's session changes
    // during a wait.
    const Session session = *current;
    const QStringList roles = rolesForLocation(session.rolesByLocation, location.locationId);
    const QString userType = session.userType.value_or(QString());
    if (!canUsePos(LookupViewer{userType, roles})) {
        AppLog::info(log::tag::auth,
                     QStringLiteral("pos denied at location=%1 user=%2").arg(location.locationId, session.username));
        fail(deniedText());
        co_return true;
    }

    PosIdentity identity{session.accountId, session.accountNo, location.locationId, session.deviceName};
    auto neighbours = _container.read(shellNeighboursProvider);
    // Three values: false for no PIN counter, true for on, nullopt for unreadable. Accounts
    // without the role permission feature skip the read and stay at false.
    std::optional<bool> counterSwitch = false;
    if (_container.read(rolePermFeatureProvider).state())
        counterSwitch = co_await neighbours->readCounterSwitch(identity);
    // Nothing has been changed up to here, so a closed screen can still end the selection.
    if (!screenShown() || !containerAlive()) co_return true;

    // An unreadable switch may be on: the password rule still holds then.
    if (counterSwitch != false && !counterPasswordLoginAllowed(roles, userType)) {
        AppLog::info(log::tag::auth,
                     QStringLiteral("counter store: password login denied at location=%1").arg(location.locationId));
        // Both cases are refused; the text tells a switch that is on from one that could not be
        // read.
        fail(counterSwitch ? pinStoreText() : unknownSwitchText());
        co_return true;
    }

    _busy = true;
    _error.reset();
    notify();
    std::optional<QString> failure;
    try {
        // An unreadable switch that passed the password rule goes in as off, since nullopt == true
        // is false.
        co_await enter(location, session, counterSwitch == true);
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (failure) {
        AppLog::warn(log::tag::auth, QStringLiteral("location select failed"), *failure);
        if (screenShown()) _error = openFailedText(*failure);
    }
    // enter() clears this itself before it opens a route; this line covers its failures and early
    // returns.
    _busy = false;
    notify();
    co_return true;
}

QCoro::Task<void> StoreSelection::enter(LocationInfo location, Session session, bool counterSwitchOn) {
    auto neighbours = _container.read(shellNeighboursProvider);
    // Has no try block of its own: a failed enrolment ends the selection while the session is
    // still the one without a store.
    co_await enrolForStore(_container, location.locationId);
    if (!containerAlive()) co_return;

    const auto apiDetail = co_await fetchLocationDetailFromApi(_container, location.locationId);
    if (!containerAlive()) co_return;
    auto gateway = _container.read(authGatewayProvider);
    // A second source for the same fields. If it fails, this stays empty and the merge relies on
    // the API detail and the list entry.
    std::optional<LocationInfo> gatewayDetail;
    try {
        gatewayDetail = co_await gateway->getLocationDetail(location.locationId);
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("location detail fetch failed"), exceptionText(std::current_exception()));
    }
    if (!containerAlive()) co_return;
    const LocationInfo merged = mergeLocationInfo(location, apiDetail, gatewayDetail);
    const QString origin = apiOrigin(_container.read(apiConfigProvider).state());
    const QStringList candidates = logoCandidates(origin, merged.locationId, merged.logoImagePath);
    const std::optional<QByteArray> logo = co_await loadLocationLogoBytes(candidates);
    if (!containerAlive()) co_return;

    QString storeId;
    try {
        const auto stores = co_await gateway->getStores(session.accountId, location.locationId);
        if (!stores.empty()) {
            // The default store wins, else the first one; front() is valid because the list is not
            // empty here. With no stores, or a failed request, storeId stays empty and the
            // selection goes on.
            auto chosen = std::find_if(stores.begin(), stores.end(), [](const StoreInfo& s) { return s.isDefault; });
            storeId = (chosen != stores.end() ? *chosen : stores.front()).storeId;
        }
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("store list load failed"), exceptionText(std::current_exception()));
    }
    if (!containerAlive()) co_return;

    // Filled as a local copy and set in one piece after the binding, so readers of sessionProvider
    // do not meet a half-filled store.
    Session bound = session;
    bound.locationId = merged.locationId;
    bound.locationName = merged.locationName;
    bound.locationAddress = merged.address;
    bound.locationPhone = merged.phone;
    const QString hotline = merged.hotline();
    bound.locationHotline = hotline;
    // The first candidate is recorded whichever of them gave the logo bytes, and even when none
    // did.
    bound.locationLogoUrl = candidates.isEmpty() ? std::nullopt : std::optional<QString>(candidates.first());
    bound.locationLogoBytes = logo;
    bound.storeId = storeId;
    bound.locationType = merged.locationType;
    bound.locationFeatureGroups = merged.featureGroups;

    auto settings = _container.read(settingsRepositoryProvider);
    std::optional<QString> previous;
    try {
        // Has to be read before the key is overwritten further down, as both bindings are told
        // which store came before. Empty text counts as no earlier store.
        previous = settings->get(kLastLocationKey);
        if (previous && previous->isEmpty()) previous.reset();
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("last location read failed"), exceptionText(std::current_exception()));
    }
    try {
        co_await _container.read(posSettingsProvider).bindStoreInfoToLocation(merged.locationId, previous);
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("bind store info to location failed"),
                     exceptionText(std::current_exception()));
    }
    if (!containerAlive()) co_return;
    // The binding runs to its end even when the sequence stops waiting;
    // the promotions and the pull start only once it has ended.
    auto binding = std::make_shared<BindingRun>();
    // Started without being awaited. The shared BindingRun lets two waits hang on it: the limited
    // one below and, after a timeout, the one in pullAfterBinding.
    startGuarded(runBinding(neighbours, binding, session.accountId, merged.locationId, previous));
    const bool boundInTime = co_await waitAtMost(_bindLimit, binding->ended());
    if (!boundInTime) {
        AppLog::warn(log::tag::auth, QStringLiteral("bind local data to session failed"),
                     QStringLiteral("not finished within the time limit"));
    }
    if (!containerAlive()) co_return;

    // Set after a timeout as well, so a slow binding does not keep the user out of the store.
    _container.read(sessionProvider).set(bound);
    AppLog::info(log::tag::auth, QStringLiteral("location %1 chosen").arg(merged.locationId));
    // Only for a switch known to be on: the user who typed a password then acts as the counter's
    // operator.
    if (counterSwitchOn) {
        neighbours->setPasswordUserAsOperator(bound);
        neighbours->saveCounterDeviceSession(bound);
    }
    // From now on the next selection gets this store as `previous`.
    settings->set(kLastLocationKey, merged.locationId);
    try {
        rememberLogin(*settings, bound.accountDomain, bound.fullName, bound.username);
    } catch (...) {
        AppLog::warn(log::tag::auth, QStringLiteral("remember login failed"), exceptionText(std::current_exception()));
    }
    // In time, the promotions are loaded before the screen moves on. After a timeout the same two
    // steps are left to pullAfterBinding, and the route opens without them.
    if (boundInTime) {
        co_await neighbours->loadPromotionsFromDb();
        if (!containerAlive()) co_return;
        neighbours->syncAllInBackground();
    } else {
        startGuarded(pullAfterBinding(neighbours, binding));
    }
    neighbours->refreshDesignedTemplates();

    // What remains concerns the screen alone; the store is already open by now, even if the screen
    // has closed.
    if (screenShown()) {
        const PosSettings* device = _container.read(posSettingsProvider).value();
        // Settings not yet loaded count as button mode and unknown system parameters as pro mode;
        // together they lead to "/pos" outside a restaurant.
        const SaleMode mode = device ? device->lastSaleMode : SaleMode::button;
        const auto params = loadedSystemParams(_container.read(systemParamsProvider));
        const bool proMode = params ? params->isProModeEnabled() : true;
        const QString route = defaultRouteFor(bound, mode, proMode);
        // Cleared before the hook runs, so the screen is not busy when the route opens.
        _busy = false;
        if (_hooks.openRoute) _hooks.openRoute(route);
    }
}

QCoro::Task<void> StoreSelection::autoSelectOnly(std::vector<LocationInfo> locations) {
    auto self = shared_from_this();
    if (!screenShown() || !containerAlive()) co_return;
    // Taking the id uses it up, so a later call does not open the named store again.
    const auto named = _container.read(shellNeighboursProvider)->takeSsoAutoSelectLocation();
    std::optional<LocationInfo> target;
    if (named) {
        auto found = std::find_if(locations.begin(), locations.end(),
                                  [&](const LocationInfo& l) { return l.locationId == *named; });
        // A named store that is not in the list is an error, with no fallback even when the
        // account has a single store.
        if (found == locations.end()) {
            fail(pickText(QStringLiteral("Cửa hàng %1 không thuộc tài khoản").arg(*named),
                          QStringLiteral("Store %1 does not belong to this account").arg(*named),
                          QStringLiteral("Le magasin %1 n'appartient pas à ce compte").arg(*named)));
            co_return;
        }
        target = *found;
    } else if (locations.size() == 1) {
        // Without a named store, a single one opens by itself; with none or several, target stays
        // empty and nothing is selected.
        target = locations.front();
    }
    if (!target) co_return;
    const bool ran = co_await select(*target);
    // select() returns true after showing its own errors, so a text is added only when it did not
    // start and no error is set.
    if (!ran && screenShown() && !_error) {
        fail(openFailedText(pickText(QStringLiteral("không tự chọn được cửa hàng"),
                                     QStringLiteral("could not open the store automatically"),
                                     QStringLiteral("ouverture automatique impossible"))));
    }
}

}  // namespace vyk
