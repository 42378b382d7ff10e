/*
 * Builds the self-update out of three cells: a manifest client and an installer downloader over
 * the same HTTP client, and a controller that gets the downloader plus a set of callbacks. The
 * controller does not know the container; the callbacks ask it for the gateway, the manifest
 * client and the sync engine at the moment they run.
 */
#include "application/providers/app_update_providers.h"

#include <QDesktopServices>

#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/sync_providers.h"
#include "core/app_version.h"
#include "data/files/private_folder.h"
#include "data/sync/sync_engine.h"
#include "data/update/app_update_controller.h"
#include "data/update/installer_downloader.h"
#include "data/update/update_manifest_client.h"
#include "domain/gateway/app_update_gateway.h"
#include "domain/kept_closure.h"
#include "hardware/app_installer.h"

namespace vyk {

const Cell<std::shared_ptr<UpdateManifestClient>> updateManifestClientProvider(
    "updateManifestClientProvider",
    [](const Ref& ref) { return std::make_shared<UpdateManifestClient>(ref.watch(updateHttpClientProvider)); });

const Cell<std::shared_ptr<InstallerDownloads>> installerDownloaderProvider(
    "installerDownloaderProvider", [](const Ref& ref) -> std::shared_ptr<InstallerDownloads> {
        return std::make_shared<InstallerDownloader>(ref.watch(updateHttpClientProvider));
    });

const Cell<std::shared_ptr<AppUpdateController>> appUpdateProvider("appUpdateProvider", [](const Ref& ref) {
    // The controller lives in this container, so the container outlives
    // every call below; each reads its provider when it runs.
    ProviderContainer* container = &ref.container();
    AppUpdateDeps deps;
    deps.installers = ref.watch(installerDownloaderProvider);
    deps.settings = ref.watch(settingsRepositoryProvider);
    // Having no gateway is an ordinary case: NoGatewayError leaves the pointer null and the answer
    // is "no address". Other exceptions, and those of the request itself, which runs outside the
    // try, reach the controller.
    deps.manifestUrl = keepClosureAlive([container]() -> QCoro::Task<std::optional<QString>> {
        std::shared_ptr<AppUpdateGateway> gateway;
        try {
            gateway = container->read(appUpdateGatewayProvider);
        } catch (const NoGatewayError&) {
        }
        if (!gateway) co_return std::nullopt;
        const std::optional<QString> address = co_await gateway->manifestUrl();
        co_return address;
    });
    deps.fetchManifest = keepClosureAlive([container](QUrl address) -> QCoro::Task<UpdateManifest> {
        auto client = container->read(updateManifestClientProvider);
        const UpdateManifest manifest = co_await client->fetch(address);
        co_return manifest;
    });
    deps.updateFolder = [] { return defaultUpdateFolder(); };
    deps.launchInstaller = [](QString path) { return AppInstaller::launch(std::move(path)); };
    // `container` is used before the first suspension only, since a QCoro::Task starts running at
    // once. The local `engine` then keeps the engine alive while it winds down; without an engine
    // there is nothing to wait for.
    deps.quiesceSync = [container]() -> QCoro::Task<> {
        auto engine = container->read(syncEngineProvider);
        if (engine) co_await engine->quiesce();
    };
    deps.quit = [] { AppInstaller::quitForUpdate(); };
    deps.openAddress = [](QUrl address) -> QCoro::Task<bool> {
        const QString scheme = address.scheme().toLower();
        if (scheme != u"https" && scheme != u"http") co_return false;
        co_return QDesktopServices::openUrl(address);
    };
    deps.currentBuild = [] { return AppVersion::buildNumberAsInt(); };
    auto controller = std::make_shared<AppUpdateController>(std::move(deps));
    // The dispose callback holds its own shared_ptr, so the controller still exists when it is
    // told to stop, even if the cell's value has already been released.
    ref.onDispose([controller] { controller->dispose(); });
    return controller;
});

}  // namespace vyk
