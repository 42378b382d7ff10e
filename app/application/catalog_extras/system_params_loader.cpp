#include "application/catalog_extras/system_params_loader.h"

#include <QElapsedTimer>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/provider_wiring.h"
#include "application/providers/session_providers.h"
#include "core/money_format.h"
#include "core/store_delete_rules.h"
#include "data/local/pos_database.h"
#include "domain/exception_text.h"
#include "domain/gateway/catalog_extras_gateway.h"
#include "domain/json.h"
#include "domain/log.h"
#include "domain/repository/settings_repository.h"
#include "domain/wait_at_most.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;

QString cacheKeyOf(const QString& locationId) {
    return QStringLiteral("systemParams.cache.") + locationId;
}

/// The stored copy of a store's parameters, or the defaults.
LoadedSystemParams fromCache(db::PosDatabase& database, const QString& locationId) {
    try {
        if (const auto stored = database.getJsonSetting(cacheKeyOf(locationId))) {
            return {SystemParams::fromJson(*stored), SystemParamsSource::cache, locationId};
        }
    } catch (...) {
        log::warn(QStringLiteral("core"), QStringLiteral("system params cache read failed"),
                  exceptionText(std::current_exception()));
    }
    return {SystemParams(), SystemParamsSource::defaults, locationId};
}

void storeCache(db::PosDatabase& database, const QString& locationId, const SystemParams& params) {
    try {
        database.setSetting(cacheKeyOf(locationId), json::dumpString(params.toJson()));
    } catch (...) {
        log::warn(QStringLiteral("core"), QStringLiteral("system params cache write failed"),
                  exceptionText(std::current_exception()));
    }
}

/// The delete switches and passwords never reach the parameters' cache, so
/// each server answer keeps them (passwords as digests) for offline cancels.
void keepDeleteRules(SettingsRepository& settings, const QString& locationId, const SystemParams& params) {
    try {
        StoreDeleteRules::keep(settings, locationId, params);
    } catch (...) {
        log::warn(QStringLiteral("core"), QStringLiteral("store delete rules keep failed"),
                  exceptionText(std::current_exception()));
    }
}

}  // namespace

SystemParamsFetchClock::SystemParamsFetchClock(Monotonic now) : _now(std::move(now)) {
    if (!_now) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        _now = [timer] { return std::int64_t(timer->elapsed()); };
    }
}

void SystemParamsFetchClock::stamp(const QString& locationId) {
    _locationId = locationId;
    _startedAt = _now();
}

bool SystemParamsFetchClock::isFresh(const QString& locationId, std::chrono::milliseconds maxAge) const {
    if (maxAge <= 0ms || !_startedAt || _locationId != locationId) return false;
    return _now() - *_startedAt < maxAge.count();
}

const Cell<std::shared_ptr<SystemParamsFetchClock>> systemParamsFetchClockProvider(
    "systemParamsFetchClockProvider", [](const Ref&) { return std::make_shared<SystemParamsFetchClock>(); });

const Cell<std::chrono::milliseconds> systemParamsSaleWaitProvider("systemParamsSaleWaitProvider", [](const Ref&) {
    return std::chrono::milliseconds(3000);
});

const AsyncCell<LoadedSystemParams> systemParamsProvider(
    "systemParamsProvider", [](Ref ref) -> QCoro::Task<LoadedSystemParams> {
        const auto session = ref.watch(sessionProvider).state();
        auto gateway = optionalGateway(ref, catalogExtrasGatewayProvider);
        if (!session) {
            applyNumberFormat(SystemParams::defaults().formatNumber);
            co_return LoadedSystemParams{};
        }
        const QString locationId = session->locationId;
        auto database = ref.read(databaseProvider);
        auto settings = ref.read(settingsRepositoryProvider);
        // Stamped before the fetch: a failed fetch counts as a load too.
        ref.read(systemParamsFetchClockProvider)->stamp(locationId);
        // The store's money format as last stored, at once: a screen built
        // while the server is asked (a sign-in again on an open shift) shows
        // its amounts as the screens after it will.
        const LoadedSystemParams stored = fromCache(*database, locationId);
        if (stored.source == SystemParamsSource::cache) applyNumberFormat(stored.params.formatNumber);

        std::optional<SystemParams> fetched;
        std::exception_ptr failure;
        try {
            if (!gateway) throw NoGatewayError("catalogExtrasGatewayProvider");
            const PosIdentity identity = session->identity();
            fetched = co_await gateway->getSystemParams(identity);
        } catch (...) {
            failure = std::current_exception();
        }
        LoadedSystemParams loaded;
        if (fetched) {
            storeCache(*database, locationId, *fetched);
            keepDeleteRules(*settings, locationId, *fetched);
            loaded = {*fetched, SystemParamsSource::server, locationId};
        } else {
            // A load overtaken by a newer one, or whose container is gone, is
            // dropped unread: its failure is nobody's to hear about.
            if (ref.isCurrent())
                log::warn(QStringLiteral("http"), QStringLiteral("system params load failed"), exceptionText(failure));
            loaded = stored;
        }
        // A load overtaken by a newer one must not set the money format.
        if (ref.isCurrent()) applyNumberFormat(loaded.params.formatNumber);
        co_return loaded;
    });

std::optional<SystemParams> loadedSystemParams(const AsyncState<LoadedSystemParams>& state) {
    if (!state.value) return std::nullopt;
    return state.value->params;
}

const SystemParams& paramsOrDefaults(const AsyncState<LoadedSystemParams>& state) {
    return state.value ? state.value->params : SystemParams::defaults();
}

QCoro::Task<std::optional<SystemParams>> refreshSystemParamsForSale(ProviderContainer& container,
                                                                    std::chrono::milliseconds maxAge) {
    const auto alive = container.aliveToken();
    const auto& state = container.read(systemParamsProvider);
    const std::optional<SystemParams> before = loadedSystemParams(state);
    const auto& session = container.read(sessionProvider).state();
    const QString locationId = session ? session->locationId : QString();
    // While a new store's parameters load, the held ones are the old store's:
    // they never decide for the new one, the running load is waited for.
    const bool heldForStore = !state.value || state.value->locationId == locationId;
    if (container.read(systemParamsFetchClockProvider)->isFresh(locationId, maxAge)) {
        if (heldForStore) co_return before;
    } else {
        container.invalidate(systemParamsProvider);
    }
    std::optional<LoadedSystemParams> reloaded;
    const std::chrono::milliseconds limit = container.read(systemParamsSaleWaitProvider);
    QString failure = QStringLiteral("no answer within %1 ms").arg(limit.count());
    try {
        auto reload = container.future(systemParamsProvider);
        reloaded = co_await waitAtMost(limit, std::move(reload));
    } catch (...) {
        failure = exceptionText(std::current_exception());
    }
    if (reloaded) co_return reloaded->params;
    log::warn(QStringLiteral("http"), QStringLiteral("system params refresh at sale time failed"), failure);
    if (!alive.lock()) co_return heldForStore ? before : std::nullopt;
    const auto& current = container.read(systemParamsProvider);
    if (current.value && current.value->locationId == locationId) co_return current.value->params;
    co_return heldForStore ? before : std::nullopt;
}

std::int64_t invoiceCopies(ProviderContainer& container) {
    const auto params = loadedSystemParams(container.read(systemParamsProvider));
    return params ? params->sellPrintNumber : 1;
}

}  // namespace vyk
