/*
 * Carries a counter store's sign-in over a restart. Saving takes a snapshot of token, session,
 * server address and invoice-rules flag and stores it from a background coroutine. Restoring loads
 * it, compares the server, fills the providers and then asks whether the counter switch is still
 * on. Because the providers are filled before that question, a refusal after it has to undo them
 * with `takeBack`. The container may go during an await, so the alive token is checked before the
 * container is used again.
 */
#include "application/counter/counter_device_session.h"

#include <QCoro/QCoroTask>
#include <chrono>

#include "application/providers/counter_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/sign_in/sso_login.h"
#include "core/counter/counter_device_session_store.h"
#include "core/counter/counter_device_snapshot.h"
#include "core/error_handling.h"
#include "data/remote/auth_interceptor.h"
#include "domain/exception_text.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/log.h"
#include "domain/params/system_params.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

// The log text in `switchStillOn` names these 5 s as well, so change both together.
constexpr std::chrono::seconds kParamsLimit{5};

// Parameters are taken by value because the coroutine can outlive the call that starts it.
// `container` is a raw pointer, to be used only after `alive` has been locked.
QCoro::Task<void> saveInBackground(std::shared_ptr<CounterSecureStore> secure, CounterDeviceSnapshot snapshot,
                                   std::weak_ptr<void> alive, ProviderContainer* container) {
    try {
        CounterDeviceSessionStore store(secure);
        co_await store.save(snapshot);
        if (!alive.lock()) co_return;
        // Set after the save has succeeded, so a failed write leaves the flag as it was.
        container->read(counterDeviceSessionActiveProvider).set(true);
        log::info(log::tag::counter, QStringLiteral("device session saved location=") + snapshot.session.locationId);
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("device session save failed"), exceptionText(std::current_exception()));
    }
}

// Logs a failure and goes on, so a restore still ends with its plain empty answer.
QCoro::Task<void> clearLogged(std::shared_ptr<CounterSecureStore> secure, QString accountId, QString locationId) {
    try {
        CounterDeviceSessionStore store(secure);
        co_await store.clear(accountId, locationId);
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("device session clear failed"), exceptionText(std::current_exception()));
    }
}

/// Takes back what a restore put in place.
void takeBack(ProviderContainer& container) {
    // The stored snapshot is left alone here; the caller decides whether to clear it.
    container.read(counterDeviceSessionActiveProvider).set(false);
    container.read(counterDeviceSessionRestoredProvider).set(false);
    container.read(sessionProvider).set(std::nullopt);
    container.read(authTokenProvider).set(std::nullopt);
    container.read(rolePermFeatureProvider).set(false);
    container.read(invoiceRulesFeatureProvider).set(false);
}

/// Whether the store still uses counter mode; a failure or a slow answer keeps
/// the saved session.
QCoro::Task<bool> switchStillOn(ProviderContainer& container, PosIdentity identity) {
    try {
        auto gateway = container.read(catalogExtrasGatewayProvider);
        auto asking = gateway->getSystemParams(identity);
        // No answer after 5000 ms gives an empty result; only params that arrive with
        // `posPinUnlock` false make this function return false.
        const auto params = co_await waitAtMost(std::chrono::milliseconds(kParamsLimit), std::move(asking));
        if (params) co_return params->posPinUnlock;
        log::warn(log::tag::counter, QStringLiteral("device session resume: params not read, using saved ones"),
                  QStringLiteral("no answer within 5 s"));
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("device session resume: params not read, using saved ones"),
                  exceptionText(std::current_exception()));
    }
    co_return true;
}

}  // namespace

void saveCounterDeviceSession(ProviderContainer& container, const Session& session) {
    const auto token = container.read(authTokenProvider).state();
    const ApiConfig& config = container.read(apiConfigProvider).state();
    // Without a usable token, the v3 backend and a location nothing is stored, and an earlier
    // snapshot stays as it is.
    if (!token || token->isEmpty() || config.auth != ApiBackend::v3 || session.locationId.isEmpty()) return;
    CounterDeviceSnapshot snapshot{*token, session, config.v3BaseUrl,
                                   container.read(invoiceRulesFeatureProvider).state()};
    startGuarded(saveInBackground(container.read(counterSecureStoreProvider), std::move(snapshot),
                                  container.aliveToken(), &container));
}

QCoro::Task<std::optional<Session>> restoreCounterDeviceSession(ProviderContainer& container, std::weak_ptr<void> alive,
                                                                std::function<bool()> stillWanted) {
    auto secure = container.read(counterSecureStoreProvider);
    std::optional<CounterDeviceSnapshot> snapshot;
    try {
        CounterDeviceSessionStore store(secure);
        snapshot = co_await store.load();
    } catch (...) {
        log::warn(log::tag::counter, QStringLiteral("device session read failed"), exceptionText(std::current_exception()));
    }
    // A failed read leaves `snapshot` empty and ends here like a missing one, without clearing the
    // store.
    if (!snapshot || !alive.lock()) co_return std::nullopt;
    const Session session = snapshot->session;
    const ApiConfig config = container.read(apiConfigProvider).state();
    // The token was saved for one server, so a changed address drops it before it reaches the
    // providers.
    if (config.auth != ApiBackend::v3 || normalizeApiBase(snapshot->apiBase) != normalizeApiBase(config.v3BaseUrl)) {
        log::info(log::tag::counter, QStringLiteral("device session dropped: server changed"));
        co_await clearLogged(secure, session.accountId, session.locationId);
        co_return std::nullopt;
    }
    if (!stillWanted()) co_return std::nullopt;

    // A change reaches its dependents before `set` returns, so the token goes in before the
    // session: code that reacts to the session already finds it.
    container.read(authTokenProvider).set(snapshot->token);
    container.read(legacyAuthInterceptorProvider)->setStrategy(nullptr);
    container.read(sessionProvider).set(session);
    container.read(rolePermFeatureProvider).set(true);
    container.read(invoiceRulesFeatureProvider).set(snapshot->invoiceRules);
    container.read(counterDeviceSessionActiveProvider).set(true);
    container.read(counterDeviceSessionRestoredProvider).set(true);

    const bool stillOn = co_await switchStillOn(container, identityOf(session));
    // With the container gone there is nothing left to take back.
    if (!alive.lock()) co_return std::nullopt;
    if (stillOn) {
        // Start-up stopped waiting during the question: undo the providers but keep the snapshot
        // for a later start.
        if (!stillWanted()) {
            takeBack(container);
            co_return std::nullopt;
        }
        log::info(log::tag::counter, QStringLiteral("device session restored location=") + session.locationId);
        co_return session;
    }
    log::info(log::tag::counter, QStringLiteral("device session dropped: counter switch off location=") + session.locationId);
    takeBack(container);
    co_await clearLogged(secure, session.accountId, session.locationId);
    co_return std::nullopt;
}

}  // namespace vyk
