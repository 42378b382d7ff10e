/*
 * Assembles the staffed counter: who is at the till, what that person may do, signing in offline,
 * and the device session. The offline desk and the device keeper know nothing of the container;
 * they work through bundles of callbacks that read the providers when called. Listeners feed the
 * keeper every change of session, token, rejection, parameters and counter mode, and through its
 * callbacks it can sign out, clear the operator, navigate and start the desk's sync. The hooks
 * installed at the end tie the shell's login flow to the same cells.
 */
#include "application/providers/counter_providers.h"

#include <QCoro/QCoroTask>

#include "application/counter/counter_device_session.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/session_providers.h"
#include "application/shell/root_navigation.h"
#include "core/counter/counter_device_session_store.h"
#include "core/counter/counter_secure_store.h"
#include "core/counter/offline_counter_matcher.h"
#include "core/error_handling.h"
#include "core/pos_registrar.h"
#include "data/local/pos_database.h"
#include "data/secure/keychain_secure_storage.h"
#include "domain/counter/counter_gateway.h"
#include "domain/counter/counter_staff_bundle.h"
#include "domain/exception_text.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/log.h"
#include "domain/params/system_params.h"
#include "domain/repository/settings_repository.h"

namespace vyk {
namespace {


/// "account|user|store" of a session with a store, else "".
QString permissionKeyOf(const std::optional<Session>& session) {
    if (!session || session->locationId.isEmpty()) return {};
    // The store must stay the last part: myCounterPermissionsProvider cuts it out of the key
    // again. A session without a store gives an empty key, which means there is nothing to ask the
    // server.
    return session->accountId + u'|' + session->userId + u'|' + session->locationId;
}

}  // namespace

const Cell<std::shared_ptr<SecureStorage>> counterSecureStorageProvider(
    "counterSecureStorageProvider",
    [](const Ref&) -> std::shared_ptr<SecureStorage> { return std::make_shared<KeychainSecureStorage>(); });

const Cell<std::shared_ptr<CounterSecureStore>> counterSecureStoreProvider(
    "counterSecureStoreProvider",
    [](const Ref& ref) { return std::make_shared<CounterSecureStore>(ref.watch(counterSecureStorageProvider)); });

// The pointer can be null, so users have to test it; the permission load and makeOperator below
// both do.
const Cell<std::shared_ptr<CounterGateway>> counterGatewayProvider("counterGatewayProvider", [](const Ref& ref) {
    return ref.watch(gatewaySelectionProvider).counterGateway();
});

const NotifierCell<CounterOperatorNotifier> counterOperatorNotifierProvider(
    "counterOperatorNotifierProvider", NotifierCell<CounterOperatorNotifier>::defaultCreate(),
    [](CounterOperatorNotifier& notifier, const Ref& ref) {
        // Any change of account, user or store leaves nobody at the counter.
        ref.watch(sessionScopeProvider);
        // The notifier object itself stays and only its content is cleared, so whoever reads the
        // cell again finds the same notifier with nobody at the counter.
        notifier.clear();
    });

// The two flags go together: the keeper reads both, and its dropFlags callback switches both off
// in one step.
const NotifierCell<FeatureSwitchNotifier> counterDeviceSessionActiveProvider("counterDeviceSessionActiveProvider");
const NotifierCell<FeatureSwitchNotifier> counterDeviceSessionRestoredProvider("counterDeviceSessionRestoredProvider");

// Condenses the system parameters into what the counter needs, and separates "some value is known"
// from "the server has confirmed it for this store". If the state still holds the parameters of S1
// while the session is at S2, `loaded` is true but `fromServer` is false.
const Cell<CounterParamsView> counterParamsViewProvider("counterParamsViewProvider", [](const Ref& ref) {
    const auto& state = ref.watch(systemParamsProvider);
    const QString locationId = ref.watch(
        sessionProvider.select([](const SessionNotifier& n) { return n.state() ? n.state()->locationId : QString(); }));
    CounterParamsView view;
    // The defaults count as nothing loaded; a reload keeps the last ones.
    if (!state.value || state.value->source == SystemParamsSource::defaults) return view;
    view.loaded = true;
    view.posPinUnlock = state.value->params.posPinUnlock;
    // Only a settled answer of the server for the store signed in now.
    view.fromServer = !state.isLoading && !state.error && state.value->fromServer() && !locationId.isEmpty() &&
                      state.value->locationId == locationId;
    return view;
});

// Empty when the feature is off, when there is no store or gateway, and when the request fails. A
// failure is logged and not passed on, so watchers see "no permissions known" and no error state.
const AsyncCell<std::optional<CounterPermissionSet>> myCounterPermissionsProvider(
    "myCounterPermissionsProvider", [](Ref ref) -> QCoro::Task<std::optional<CounterPermissionSet>> {
        if (!ref.watch(rolePermFeatureProvider).state()) co_return std::nullopt;
        // The value is not used; the watch is there for the rebuild. When a denied permission
        // changes that provider, the permissions are requested again.
        ref.watch(permissionDeniedProvider);
        // Watching the joined key and not the whole session spares requests: a change that leaves
        // account, user and store the same does not load again.
        const QString key =
            ref.watch(sessionProvider.select([](const SessionNotifier& n) { return permissionKeyOf(n.state()); }));
        if (key.isEmpty()) co_return std::nullopt;
        auto gateway = ref.watch(counterGatewayProvider);
        if (!gateway) co_return std::nullopt;
        // "A1|U7|S2" gives "S2". Taking it from the key keeps the request in step with exactly the
        // store whose change triggers a rebuild.
        const QString locationId = key.section(u'|', -1);
        std::optional<CounterPermissionSet> set;
        try {
            set = co_await gateway->myPermissions(locationId);
        } catch (...) {
            log::warn(log::tag::counter, QStringLiteral("my-permissions load failed"), exceptionText(std::current_exception()));
        }
        co_return set;
    });

// Holds a function and not a time: the cell keeps its value, so a stored time would stand still at
// the moment of the first read.
const Cell<std::function<DateTime()>> counterClockProvider("counterClockProvider",
                                                           [](const Ref&) -> std::function<DateTime()> {
                                                               return [] { return DateTime::now(); };
                                                           });

// Read once, when the desk is built; a replacement has to be in place before that.
const Cell<CounterOfflineDesk::Matcher> offlineCounterMatcherProvider("offlineCounterMatcherProvider",
                                                                      [](const Ref&) -> CounterOfflineDesk::Matcher {
                                                                          return matchOfflineInBackground;
                                                                      });

// Loaded from the settings on each call, so a changed serial number takes effect without
// rebuilding the desk.
QString counterPosSerial(ProviderContainer& container) {
    return loadPosDevice(*container.read(settingsRepositoryProvider)).posSerial;
}

// Everything is read and nothing watched, so one desk lasts through changes of session and store
// and finds the current ones on each call. It must therefore not expect a session to be the same
// after a wait.
const Cell<std::shared_ptr<CounterOfflineDesk>> counterOfflineDeskProvider(
    "counterOfflineDeskProvider", [](const Ref& ref) {
        ProviderContainer* container = &ref.container();
        auto alive = container->aliveToken();
        CounterOfflineDesk::Surroundings s;
        s.session = [container, alive]() -> std::optional<Session> {
            if (!alive.lock()) return std::nullopt;
            return container->read(sessionProvider).state();
        };
        // After the container's end this answers like a container without a gateway, so the desk
        // needs no separate case for it.
        s.gateway = [container, alive]() -> std::shared_ptr<CounterGateway> {
            if (!alive.lock()) return nullptr;
            return container->read(counterGatewayProvider);
        };
        s.posSerial = [container] { return counterPosSerial(*container); };
        s.currentOperator = [container, alive]() -> std::optional<CounterOperator> {
            if (!alive.lock()) return std::nullopt;
            return container->read(counterOperatorNotifierProvider).state();
        };
        // An empty value means that the operator leaves the counter; the notifier has separate
        // calls for the two cases.
        s.setOperator = [container, alive](std::optional<CounterOperator> next) {
            if (!alive.lock()) return;
            auto& notifier = container->read(counterOperatorNotifierProvider);
            if (next)
                notifier.set(*next);
            else
                notifier.clear();
        };
        s.database = [container] { return container->read(databaseProvider); };
        s.secureStore = ref.read(counterSecureStoreProvider);
        s.matcher = ref.read(offlineCounterMatcherProvider);
        return std::make_shared<CounterOfflineDesk>(std::move(s));
    });

const Cell<std::shared_ptr<RootNavigation>> rootNavigationProvider("rootNavigationProvider", [](const Ref&) {
    return std::make_shared<RootNavigation>();
});

const Cell<std::chrono::milliseconds> counterPullIntervalProvider("counterPullIntervalProvider", [](const Ref&) {
    return std::chrono::milliseconds(CounterDeviceKeeper::kPullInterval);
});

// Builds the keeper without watching anything, because a rebuild would lose its state. Changes
// reach it as calls from the listeners registered below, and it acts back on the application
// through the callbacks in `s`.
const Cell<std::shared_ptr<CounterDeviceKeeper>> counterDeviceKeeperProvider(
    "counterDeviceKeeperProvider", [](const Ref& ref) {
        ProviderContainer* container = &ref.container();
        auto alive = container->aliveToken();
        // Tells only whether the container exists at this moment, as the lock is released right
        // away. Callbacks have to ask again on each call and must not keep the answer across a
        // wait.
        auto live = [alive] { return static_cast<bool>(alive.lock()); };
        CounterDeviceKeeper::Surroundings s;
        // The order of the two operands matters: after the container's end the switch reads as off
        // and the pointer is not touched.
        s.deviceSessionActive = [container, live] {
            return live() && container->read(counterDeviceSessionActiveProvider).state();
        };
        s.deviceSessionRestored = [container, live] {
            return live() && container->read(counterDeviceSessionRestoredProvider).state();
        };
        s.dropFlags = [container, live] {
            if (!live()) return;
            container->read(counterDeviceSessionActiveProvider).set(false);
            container->read(counterDeviceSessionRestoredProvider).set(false);
        };
        s.rolePermFeature = [container, live] { return live() && container->read(rolePermFeatureProvider).state(); };
        s.session = [container, live]() -> std::optional<Session> {
            if (!live()) return std::nullopt;
            return container->read(sessionProvider).state();
        };
        // Emptying the session signs out, and it has further effects: the cells that watch the
        // session scope clear the operator and restart the sale, and the keeper's own session
        // listener below is called too.
        s.signOut = [container, live] {
            if (live()) container->read(sessionProvider).set(std::nullopt);
        };
        s.clearOperator = [container, live] {
            if (live()) container->read(counterOperatorNotifierProvider).clear();
        };
        s.navigate = [container, live](QString location) {
            if (live()) container->read(rootNavigationProvider)->go(location);
        };
        auto secure = ref.read(counterSecureStoreProvider);
        // Needs the secure store only and not the container, so stored data can still be removed
        // while the container is going away. The local store object lives in the coroutine frame
        // until the removal is done.
        s.clearDeviceSession = [secure](QString accountId, QString locationId) -> QCoro::Task<void> {
            CounterDeviceSessionStore store(secure);
            co_await store.clear(accountId, locationId);
        };
        s.saveDeviceSession = [container, live](Session session) {
            if (live()) saveCounterDeviceSession(*container, session);
        };
        // Creates the desk if it does not exist yet. The pull callback shares ownership of it, so
        // the desk lives at least as long as the keeper's callbacks.
        auto desk = ref.read(counterOfflineDeskProvider);
        s.pull = [desk]() -> QCoro::Task<void> { co_await desk->sync(); };
        auto keeper = std::make_shared<CounterDeviceKeeper>(std::move(s), ref.read(counterPullIntervalProvider));

        // The listeners get a plain pointer: the cell keeps the keeper as its value, and they are
        // registered on the ref of this same cell. Owning pointers there would let the listeners
        // prolong the keeper's life.
        CounterDeviceKeeper* k = keeper.get();
        // A listener receives only the notifier with its new state, so the earlier one is
        // remembered here. It starts with the present session, so the first change already has the
        // right predecessor: from S1 to S2 and then signed out gives (S1, S2), then (S2, none).
        auto lastSession = std::make_shared<std::optional<Session>>(ref.read(sessionProvider).state());
        ref.listen(sessionProvider, [k, lastSession](SessionNotifier& notifier) {
            const auto previous = std::exchange(*lastSession, notifier.state());
            k->onSession(previous, notifier.state());
        });
        // Works like the session above: std::exchange stores the new token and returns the old one
        // in one step, before the keeper is called.
        auto lastToken = std::make_shared<std::optional<QString>>(ref.read(authTokenProvider).state());
        ref.listen(authTokenProvider, [k, lastToken](AuthTokenNotifier& notifier) {
            const auto previous = std::exchange(*lastToken, notifier.state());
            k->onToken(previous, notifier.state());
        });
        ref.listen(sessionRejectedProvider,
                   [k](SessionRejectedNotifier& notifier) { k->onRejected(notifier.state()); });
        ref.listen(counterParamsViewProvider, [k](const CounterParamsView& view) { k->onParams(view); });
        ref.listen(counterModeProvider, [k](bool on) { k->onCounterMode(on); });
        // The listeners report later changes, so the present parameters and mode are handed over
        // once by hand. Otherwise a keeper built while counter mode is already on would not learn
        // of it. This comes last, when all callbacks and listeners are in place.
        k->onParams(ref.read(counterParamsViewProvider));
        k->onCounterMode(ref.read(counterModeProvider));
        return keeper;
    });

namespace {

// Finds out whether the store unlocks with a PIN: from the server, else from the parameters cached
// for that store, else "unknown". Both attempts catch their errors, so a caller sees an empty
// answer and no exception.
QCoro::Task<std::optional<bool>> readSwitch(ProviderContainer* container, std::weak_ptr<void> alive,
                                            PosIdentity identity) {
    try {
        auto gateway = container->read(catalogExtrasGatewayProvider);
        const SystemParams params = co_await gateway->getSystemParams(identity);
        co_return params.posPinUnlock;
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("counter switch read failed"), exceptionText(std::current_exception()));
    }
    // The failed request may have ended after the container, and the cache is reached through the
    // container. The success path above needs no such test, as it only returns a field of the
    // answer.
    if (!alive.lock()) co_return std::nullopt;
    try {
        // The cache is kept per store: for store "S1" the key is "systemParams.cache.S1". The
        // store comes from the identity passed in, because the session may not be at that store
        // yet.
        const auto cached = container->read(databaseProvider)
                                ->getJsonSetting(QStringLiteral("systemParams.cache.") + identity.locationId);
        if (cached) co_return SystemParams::fromJson(*cached).posPinUnlock;
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("counter switch cache read failed"), exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Puts the person who signed in with a password at the counter. A missing gateway or a failed
// request does not prevent this; it only leaves `reply` empty. The session is taken by value, so
// it still describes the login that started this after the wait.
QCoro::Task<void> makeOperator(ProviderContainer* container, std::weak_ptr<void> alive, Session session) {
    std::optional<CounterPermissionSet> reply;
    if (auto gateway = container->read(counterGatewayProvider)) {
        try {
            reply = co_await gateway->myPermissions(session.locationId);
        } catch (...) {
            log::warn(log::tag::counter, QStringLiteral("my-permissions at login failed"), exceptionText(std::current_exception()));
        }
    }
    if (!alive.lock()) co_return;
    // The session may have moved on while the server answered.
    if (sessionScopeOf(container->read(sessionProvider).state()) != sessionScopeOf(session)) co_return;
    // User type "1" makes an owner without the server's help; for others the reply decides. With
    // the server out of reach, type "1" gets every key and any other type gets none.
    const bool owner = session.userType == QStringLiteral("1") || (reply && reply->isOwner);
    CounterOperator person{
        session.userId, session.username, session.fullName, reply ? reply->roleNames : QStringList(), {}};
    // An owner's keys come from the full list and not from the reply, so a reply with few keys
    // does not limit an owner.
    if (owner) {
        for (const QString& key : allCounterKeys()) person.keys.insert(key);
    } else if (reply) {
        person.keys = reply->keys;
    }
    container->read(counterOperatorNotifierProvider).set(person);
}

}  // namespace

// Each hook carries the container pointer together with its liveness token, because the shell may
// keep the hooks longer than the container lives.
void installCounterHooks(ShellNeighbours& hooks, ProviderContainer& container) {
    ProviderContainer* c = &container;
    auto alive = container.aliveToken();
    hooks.readCounterSwitch = [c, alive](PosIdentity identity) { return readSwitch(c, alive, identity); };
    // Runs in the background: the login goes on before the operator is set, so there can be nobody
    // at the counter for a moment. makeOperator copies the session, so the reference need not
    // outlive this call.
    hooks.setPasswordUserAsOperator = [c, alive](const Session& session) {
        startGuarded(makeOperator(c, alive, session));
    };
    hooks.saveCounterDeviceSession = [c, alive](const Session& session) {
        if (alive.lock()) saveCounterDeviceSession(*c, session);
    };
    // `stillWanted` is passed on so that the caller can call off a restore that has been overtaken
    // while it was running.
    hooks.restoreCounterDeviceSession = [c, alive](std::function<bool()> stillWanted) {
        return restoreCounterDeviceSession(*c, alive, std::move(stillWanted));
    };
}

}  // namespace vyk
