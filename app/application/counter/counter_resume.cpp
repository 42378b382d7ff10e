/*
 * Restores the counter device's session within a time limit and works out which screen to open. A
 * restored session starts the sync engine and periodic pull, then a background pull, before the
 * route is chosen from the session, last sale mode and pro mode. The result is empty both when
 * there is no session and when the resume fails; only a failure is logged.
 */
#include "application/counter/counter_resume.h"

#include <QCoro/QCoroTask>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/shell_providers.h"
#include "application/sign_in/store_selection.h"
#include "core/app_log.h"
#include "core/error_handling.h"
#include "core/pos_settings.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "domain/params/system_params.h"
#include "domain/wait_at_most.h"
#include "domain/log.h"

namespace vyk {
namespace {


// Owns its neighbours, so they outlive the resume that started it. If loading promotions throws,
// the sync is skipped too.
QCoro::Task<void> resumedPull(std::shared_ptr<ShellNeighbours> neighbours) {
    try {
        co_await neighbours->loadPromotionsFromDb();
        neighbours->syncAllInBackground();
    } catch (...) {
        AppLog::warn(log::tag::boot, QStringLiteral("resume pull failed"), exceptionText(std::current_exception()));
    }
}

}  // namespace

namespace {

/// The resume itself; throws on failure (the caller logs it).
QCoro::Task<std::optional<QString>> resumeOrThrow(ProviderContainer& container, std::chrono::milliseconds limit,
                                                  std::shared_ptr<bool> wanted) {
    auto neighbours = container.read(shellNeighboursProvider);
    // Named, not a temporary: GCC 12 destroys a temporary converted to a
    // coroutine's parameter inside a co_await expression twice.
    std::function<bool()> stillWanted = [wanted] { return *wanted; };
    // The callback shares ownership of the flag, so a restore that outlasts the time limit can
    // still read it after this coroutine has ended.
    auto restoring = neighbours->restoreCounterDeviceSession(stillWanted);
    auto restored = co_await waitAtMost(limit, std::move(restoring));
    // Two layers of optional: an empty outer one means the time ran out, an empty inner one means
    // no session was restored.
    if (!restored) {
        *wanted = false;
        throw std::runtime_error("no counter device session within the time limit");
    }
    if (!*restored) co_return std::nullopt;
    const Session session = **restored;
    neighbours->startSyncEngine();
    neighbours->startPeriodicPull();
    // Not awaited, so the pull does not delay the route.
    startGuarded(resumedPull(neighbours));
    neighbours->refreshDesignedTemplates();

    // Stays empty when the cache is missing or unreadable; pro mode then counts as on.
    std::optional<SystemParams> params;
    try {
        const auto cached = container.read(databaseProvider)
                                ->getJsonSetting(QStringLiteral("systemParams.cache.") + session.locationId);
        if (cached) params = SystemParams::fromJson(*cached);
    } catch (...) {
        AppLog::warn(log::tag::boot, QStringLiteral("resume params cache read failed"),
                     exceptionText(std::current_exception()));
    }
    const PosSettings* device = container.read(posSettingsProvider).value();
    const SaleMode mode = device ? device->lastSaleMode : SaleMode::button;
    const bool proMode = params ? params->isProModeEnabled() : true;
    co_return defaultRouteFor(session, mode, proMode);
}

}  // namespace

QCoro::Task<std::optional<QString>> resumeCounterDevice(ProviderContainer& container, std::chrono::milliseconds limit) {
    auto wanted = std::make_shared<bool>(true);
    std::optional<QString> route;
    try {
        route = co_await resumeOrThrow(container, limit, wanted);
    } catch (...) {
        *wanted = false;
        AppLog::warn(log::tag::boot, QStringLiteral("counter device resume failed"), exceptionText(std::current_exception()));
    }
    co_return route;
}

}  // namespace vyk
