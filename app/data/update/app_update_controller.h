#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "data/update/app_update_state.h"
#include "domain/update/update_manifest.h"

namespace vyk {

class InstallerDownloads;
class SettingsRepository;
class UpdateCancelToken;

/// The platform whose releases this build installs.
UpdatePlatform currentUpdatePlatform();

/// What the update controller needs from the rest of the application.
struct AppUpdateDeps {
    std::function<QCoro::Task<std::optional<QString>>()> manifestUrl;
    std::function<QCoro::Task<UpdateManifest>(QUrl)> fetchManifest;
    std::shared_ptr<InstallerDownloads> installers;
    std::shared_ptr<SettingsRepository> settings;
    std::function<QString()> updateFolder;
    /// True when started; false when the user refused the elevation prompt.
    std::function<QCoro::Task<bool>(QString)> launchInstaller;
    std::function<QCoro::Task<>()> quiesceSync;
    std::function<void()> quit;
    std::function<QCoro::Task<bool>(QUrl)> openAddress;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<std::optional<qint64>()> currentBuild;
    std::function<std::optional<UpdatePlatform>()> platform = [] { return currentUpdatePlatform(); };
};

/// The state machine behind the update banner and dialog: checks the
/// manifest, lets the cashier postpone an available release, downloads and
/// verifies the installer, and hands over to it.
class AppUpdateController : public QObject {
    Q_OBJECT
public:
    explicit AppUpdateController(AppUpdateDeps deps, QObject* parent = nullptr);
    ~AppUpdateController() override;

    const AppUpdateState& state() const { return _state; }

    QCoro::Task<> check(bool manual = false);
    QCoro::Task<> snooze();
    QCoro::Task<> downloadAndInstall();
    void retry();
    void cancelDownload();
    QCoro::Task<> openStore();
    void startPeriodic();
    /// Stops the timer and a running download (the provider's disposal).
    void dispose();

    static bool isSnoozed(qint64 build, const QDateTime& now, std::optional<qint64> snoozedBuild,
                          std::optional<QDateTime> snoozedUntil);

    static inline const QString kSnoozedBuildKey = QStringLiteral("update.snoozedBuild");
    static inline const QString kSnoozedUntilKey = QStringLiteral("update.snoozedUntil");

signals:
    void changed(const AppUpdateState& state);

private:
    void setState(AppUpdateState next);
    void _fail(UpdateError error, std::optional<QString> detail = std::nullopt);
    void backToVerdict();
    QCoro::Task<> cleanupOnce(qint64 build);
    bool snoozedFor(const AppRelease& release) const;

    AppUpdateDeps _deps;
    AppUpdateState _state;
    std::unique_ptr<QTimer> _timer;
    std::shared_ptr<UpdateCancelToken> _cancel;
    bool _cleanedUp = false;
};

}  // namespace vyk
