#pragma once

#include "installer_launcher.h"

namespace vyk::runner {

/// The installer is a Windows program: here every launch fails with
/// "not supported on this platform", which the update flow relies on.
class UnsupportedInstallerLauncher : public InstallerLauncher {
public:
    InstallerLaunch launch(const std::string&, const std::string&) override {
        return {InstallerLaunch::Outcome::Failed, "not supported on this platform"};
    }
};

}  // namespace vyk::runner
