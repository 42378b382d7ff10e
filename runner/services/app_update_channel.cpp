/*
 * Turns a method call into an installer launch and the launch's outcome into a reply. The
 * constructor registers a handler that passes calls to the static handle(), which checks the
 * method, then the path, and only then reaches the launcher.
 */
#include "app_update_channel.h"

#include "installer_launcher.h"
#include "method_channel.h"

namespace vyk::runner {

using channels::EncodableValue;

AppUpdateChannel::AppUpdateChannel(VykMessenger* messenger, InstallerLauncher& launcher)
    : _channel(std::make_unique<channels::MethodChannel>(messenger, kName)) {
    // The launcher is captured by reference, so it must outlive this handler.
    _channel->setMethodCallHandler([&launcher](const channels::MethodCall& call, channels::MethodResponder responder) {
        handle(launcher, call, responder);
    });
}

AppUpdateChannel::~AppUpdateChannel() = default;

void AppUpdateChannel::handle(InstallerLauncher& launcher, const channels::MethodCall& call,
                              const channels::MethodResponder& responder) {
    if (call.method != "launchInstaller") {
        responder.notImplemented();
        return;
    }
    // Arguments of another type count as a missing path, so find() runs on a map only.
    const EncodableValue* pathValue =
        call.arguments.type() == EncodableValue::Type::Map ? call.arguments.find("path") : nullptr;
    const std::string* path = pathValue ? pathValue->asString() : nullptr;
    if (!path || path->empty()) {
        responder.error("bad_args", "path is required");
        return;
    }
    // Optional: absent or non-string args launch with an empty string.
    const EncodableValue* argsValue = call.arguments.find("args");
    const std::string* arguments = argsValue ? argsValue->asString() : nullptr;
    const InstallerLaunch launch = launcher.launch(*path, arguments ? *arguments : std::string());
    switch (launch.outcome) {
        case InstallerLaunch::Outcome::Started:
            responder.success(true);
            break;
        // A refusal is a normal answer, false, not an error.
        case InstallerLaunch::Outcome::Declined:
            responder.success(false);
            break;
        case InstallerLaunch::Outcome::Failed:
            responder.error("launch_failed", launch.message);
            break;
    }
}

}  // namespace vyk::runner
