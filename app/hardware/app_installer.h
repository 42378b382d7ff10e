#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>

#include "vyk_app_abi.h"

namespace vyk {

/// Starts a downloaded installer.
class AppInstallerDriver {
public:
    virtual ~AppInstallerDriver() = default;
    /// True when the installer was started.
    virtual QCoro::Task<bool> launch(QString installerPath) = 0;
};

/// Asks the runner ("vyk_pos/app_update", method "launchInstaller") to start
/// the installer elevated and silent. Errors the runner answers ("bad_args",
/// "launch_failed") reach the caller as PlatformChannelError.
class ChannelAppInstallerDriver : public AppInstallerDriver {
public:
    static inline const QString kChannel = QStringLiteral("vyk_pos/app_update");
    static inline const QString kInstallerArguments =
        QStringLiteral("/SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS /FROMAPP=1");

    /// On `messenger`, or on the runner's messenger of the moment when null.
    explicit ChannelAppInstallerDriver(VykMessenger* messenger = nullptr) : _messenger(messenger) {}
    QCoro::Task<bool> launch(QString installerPath) override;

private:
    VykMessenger* _messenger;
};

/// Self-update's hand-over to the installer.
class AppInstaller {
public:
    static QCoro::Task<bool> launch(QString installerPath);
    /// Writes the log and ends the process at once with exit code 0, so that
    /// the installer can replace the program.
    [[noreturn]] static void quitForUpdate();

    /// Replaces the driver (tests); null restores the channel driver.
    static void setDriver(std::shared_ptr<AppInstallerDriver> driver);
    static std::shared_ptr<AppInstallerDriver> driver();
};

}  // namespace vyk
