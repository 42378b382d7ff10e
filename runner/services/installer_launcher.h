#pragma once

#include <string>

namespace vyk::runner {

/// What became of an attempt to start the installer.
struct InstallerLaunch {
    enum class Outcome { Started, Declined, Failed };
    Outcome outcome = Outcome::Failed;
    /// For Failed: the text of the "launch_failed" error.
    std::string message;
};

/// Starts the downloaded installer with elevation, without waiting for it.
class InstallerLauncher {
public:
    virtual ~InstallerLauncher() = default;
    virtual InstallerLaunch launch(const std::string& path, const std::string& arguments) = 0;
};

}  // namespace vyk::runner
