/*
 * Hands a downloaded installer to the current driver and ends the process for it. launch reports
 * whether the installer started, and quitForUpdate does not check this itself, so the caller has
 * to. The driver is a shared setting behind one mutex.
 */
#include "hardware/app_installer.h"

#include <cstdlib>
#include <mutex>

#include "core/app_log.h"
#include "hardware/runner_channel.h"

namespace vyk {

namespace {

std::mutex driverMutex;
std::shared_ptr<AppInstallerDriver>& currentDriver() {
    static std::shared_ptr<AppInstallerDriver> driver = std::make_shared<ChannelAppInstallerDriver>();
    return driver;
}

/// Built outside the coroutine: GCC 12 cannot keep an initializer list's
/// array in a coroutine frame.
channels::EncodableValue launchArguments(const QString& installerPath, const QString& arguments) {
    channels::EncodableMap map;
    map.emplace_back(channels::EncodableValue("path"), channels::EncodableValue(installerPath.toStdString()));
    map.emplace_back(channels::EncodableValue("args"), channels::EncodableValue(arguments.toStdString()));
    return channels::EncodableValue(std::move(map));
}

}  // namespace

QCoro::Task<bool> ChannelAppInstallerDriver::launch(QString installerPath) {
    RunnerChannel channel(kChannel, _messenger ? _messenger : runnerMessenger());
    const channels::EncodableValue result = co_await channel.invokeMethod(
        QStringLiteral("launchInstaller"), launchArguments(installerPath, kInstallerArguments));
    // A reply that is not a boolean counts as not started.
    co_return result.asBool().value_or(false);
}

QCoro::Task<bool> AppInstaller::launch(QString installerPath) {
    // This copy keeps the driver alive across the await, even if setDriver replaces it meanwhile.
    std::shared_ptr<AppInstallerDriver> current = driver();
    co_return co_await current->launch(std::move(installerPath));
}

void AppInstaller::quitForUpdate() {
    // The log must be written first: _Exit runs no destructors and no exit handlers, so records
    // still waiting would be lost.
    AppLog::flush().waitForFinished();
    std::_Exit(0);
}

void AppInstaller::setDriver(std::shared_ptr<AppInstallerDriver> driver) {
    std::lock_guard lock(driverMutex);
    currentDriver() = driver ? std::move(driver) : std::make_shared<ChannelAppInstallerDriver>();
}

std::shared_ptr<AppInstallerDriver> AppInstaller::driver() {
    std::lock_guard lock(driverMutex);
    return currentDriver();
}

}  // namespace vyk
