/*
 * Ties the application's installer requests to a launcher: the constructor registers the handler
 * on a channel the object owns, and handle() answers a single call.
 */
#pragma once

#include <memory>

#include "vyk_app_abi.h"

namespace vyk::channels {
class MethodChannel;
struct MethodCall;
class MethodResponder;
}  // namespace vyk::channels

namespace vyk::runner {

class InstallerLauncher;

/// Serves "vyk_pos/app_update": launchInstaller with {"path", "args"}.
class AppUpdateChannel {
public:
    static constexpr const char* kName = "vyk_pos/app_update";

    // Keeps using the launcher after construction, so the launcher must outlive it.
    AppUpdateChannel(VykMessenger* messenger, InstallerLauncher& launcher);
    ~AppUpdateChannel();

    static void handle(InstallerLauncher& launcher, const channels::MethodCall& call,
                       const channels::MethodResponder& responder);

private:
    std::unique_ptr<channels::MethodChannel> _channel;
};

}  // namespace vyk::runner
