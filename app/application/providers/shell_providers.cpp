/*
 * Supplies the shell's feature switches, the HTTP client for auth calls and the table of hooks
 * through which start-up reaches other services. The table begins with inert functions, and the
 * installers then write over the hooks they serve. A caller can therefore invoke a hook without
 * first testing whether it is set.
 */
#include "application/providers/shell_providers.h"

#include "application/providers/app_update_providers.h"
#include "application/providers/counter_providers.h"
#include "data/update/app_update_controller.h"
#include "application/printing/designed_templates.h"
#include "application/providers/master_data_providers.h"
#include "application/sign_in/sso_login.h"

#include <QCoro/QCoroTask>

#include "application/providers/http_providers.h"
#include "application/providers/sync_providers.h"
#include "data/sync/sync_engine.h"

namespace vyk {

const NotifierCell<FeatureSwitchNotifier> rolePermFeatureProvider("rolePermFeatureProvider");
const NotifierCell<FeatureSwitchNotifier> invoiceRulesFeatureProvider("invoiceRulesFeatureProvider");

const Cell<std::shared_ptr<HttpClient>> authBackendHttpProvider("authBackendHttpProvider", [](const Ref& ref) {
    // Legacy leaves the switch by `break` and shares the last return with any value outside the
    // three cases.
    switch (ref.watch(apiConfigProvider).state().auth) {
        case ApiBackend::v3:
            return ref.watch(v3HttpClientProvider);
        case ApiBackend::modern:
            return ref.watch(modernHttpClientProvider);
        case ApiBackend::legacy:
            break;
    }
    return ref.watch(legacyHttpClientProvider);
});

// Calling an empty std::function throws, so each hook needs a body here; one added to the struct
// must get its inert form too.
std::shared_ptr<ShellNeighbours> ShellNeighbours::inert() {
    auto hooks = std::make_shared<ShellNeighbours>();
    // None, not false: the caller learns that the switch could not be read, not that it is off.
    hooks->readCounterSwitch = [](PosIdentity identity) -> QCoro::Task<std::optional<bool>> {
        Q_UNUSED(identity);
        co_return std::nullopt;
    };
    hooks->restoreCounterDeviceSession = [](std::function<bool()> stillWanted) -> QCoro::Task<std::optional<Session>> {
        Q_UNUSED(stillWanted);
        co_return std::nullopt;
    };
    hooks->setPasswordUserAsOperator = [](const Session&) {};
    hooks->saveCounterDeviceSession = [](const Session&) {};
    hooks->bindLocalDataToSession = [](QString accountId, QString locationId,
                                       std::optional<QString> previous) -> QCoro::Task<void> {
        Q_UNUSED(accountId);
        Q_UNUSED(locationId);
        Q_UNUSED(previous);
        co_return;
    };
    hooks->startSyncEngine = [] {};
    hooks->startPeriodicPull = [] {};
    hooks->stopPeriodicPull = [] {};
    hooks->loadPromotionsFromDb = []() -> QCoro::Task<void> { co_return; };
    hooks->syncAllInBackground = [] {};
    hooks->refreshDesignedTemplates = [] {};
    hooks->startPeriodicUpdateCheck = [] {};
    hooks->defaultPrinter = []() -> QCoro::Task<QString> { co_return QString(); };
    hooks->runSsoLogin = [](QString path) -> QCoro::Task<bool> {
        Q_UNUSED(path);
        co_return false;
    };
    hooks->takeSsoAutoSelectLocation = [] { return std::optional<QString>(); };
    return hooks;
}

const Cell<std::shared_ptr<ShellNeighbours>> shellNeighboursProvider("shellNeighboursProvider", [](const Ref& ref) {
    // The inert table has to come first, since later assignments replace earlier ones.
    auto hooks = ShellNeighbours::inert();
    // The binding, the pull and the promotion load are real; the other
    // neighbours still do nothing until their services exist.
    installMasterDataHooks(*hooks, ref.container());
    installCounterHooks(*hooks, ref.container());
    installSsoLoginHooks(*hooks, ref.container());
    installDesignedTemplateHooks(*hooks, ref.container());
    // Set after the installers, so this version wins. The updater is looked up when the hook runs,
    // and a null one means no periodic check. The container is held by reference and must outlive
    // the hook.
    hooks->startPeriodicUpdateCheck = [&container = ref.container()] {
        if (auto updates = container.read(appUpdateProvider)) updates->startPeriodic();
    };
    return hooks;
});

}  // namespace vyk
