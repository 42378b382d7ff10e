#pragma once

#include "installer_launcher.h"

namespace vyk::runner::win32 {

/// Starts the installer through the shell with the "runas" verb (the
/// elevation prompt) and does not wait for it.
class Win32InstallerLauncher : public InstallerLauncher {
public:
    InstallerLaunch launch(const std::string& path, const std::string& arguments) override;
};

}  // namespace vyk::runner::win32
