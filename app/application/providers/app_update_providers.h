#pragma once

#include <memory>

#include "application/container/cell.h"

namespace vyk {

class AppUpdateController;
class InstallerDownloads;
class UpdateManifestClient;

extern const Cell<std::shared_ptr<UpdateManifestClient>> updateManifestClientProvider;
extern const Cell<std::shared_ptr<InstallerDownloads>> installerDownloaderProvider;
/// The self-update state machine; its timer and download stop with the provider.
extern const Cell<std::shared_ptr<AppUpdateController>> appUpdateProvider;

}  // namespace vyk
