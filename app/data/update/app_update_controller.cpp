/*
 * Runs the app's self-update as a state machine: a check turns the manifest's verdict into a
 * phase, and an install run finds or downloads the installer, verifies it, launches it and quits.
 * Each step builds a whole new state and passes it to setState, which tells the listeners. The
 * busy phases serve as the lock: check, snooze and downloadAndInstall return at once while one is
 * set. _cancel is set for the length of a download and is how cancelDownload and dispose reach it.
 */
#include "data/update/app_update_controller.h"

#include <QFile>

#include "data/remote/http_error.h"
#include "data/update/installer_downloads.h"
#include "data/update/update_cancel_token.h"
#include "data/update/update_manifest_client.h"
#include "domain/log.h"
#include "domain/repository/settings_repository.h"

namespace vyk {
namespace {

// 21,600 seconds in milliseconds, so 6 hours.
constexpr int kPeriodMs = 21600 * 1000;

UpdatePhase verdictPhase(UpdateVerdict verdict) {
    switch (verdict) {
        case UpdateVerdict::required:
            return UpdatePhase::required;
        case UpdateVerdict::available:
            return UpdatePhase::available;
        // An unknown verdict lands here too, so only the verdict field tells "nothing newer" from
        // "could not tell".
        default:
            return UpdatePhase::upToDate;
    }
}

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

}  // namespace

// A phase added for running work must be listed here, or a second check or install could start in
// the middle of it.
bool isBusyUpdatePhase(UpdatePhase phase) {
    return phase == UpdatePhase::checking || phase == UpdatePhase::downloading || phase == UpdatePhase::verifying ||
           phase == UpdatePhase::launching;
}

UpdatePlatform currentUpdatePlatform() {
    return UpdatePlatform::windows;
}

AppUpdateController::AppUpdateController(AppUpdateDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)) {}

AppUpdateController::~AppUpdateController() {
    dispose();
}

void AppUpdateController::setState(AppUpdateState next) {
    // Stored before the signal, so a slot that reads the controller already sees the new state.
    _state = std::move(next);
    emit changed(_state);
}

// Both stored values must be present and the build must match exactly: snoozing build 120 does not
// silence 121. The comparison is strict, so the snooze is over at the very moment of snoozedUntil.
bool AppUpdateController::isSnoozed(qint64 build, const QDateTime& now, std::optional<qint64> snoozedBuild,
                                    std::optional<QDateTime> snoozedUntil) {
    return snoozedBuild && snoozedUntil && build == *snoozedBuild && now < *snoozedUntil;
}

// A stored value that does not parse counts as absent, which makes the release not snoozed.
bool AppUpdateController::snoozedFor(const AppRelease& release) const {
    if (!_deps.settings) return false;
    std::optional<qint64> build;
    std::optional<QDateTime> until;
    if (const auto text = _deps.settings->get(kSnoozedBuildKey)) {
        bool ok = false;
        const qint64 value = text->trimmed().toLongLong(&ok);
        if (ok) build = value;
    }
    if (const auto text = _deps.settings->get(kSnoozedUntilKey)) {
        const QDateTime value = QDateTime::fromString(*text, Qt::ISODateWithMs);
        if (value.isValid()) until = value;
    }
    return isSnoozed(release.build, _deps.now(), build, until);
}

// A failed cleanup is only logged, because the check that started it does not depend on it.
QCoro::Task<> AppUpdateController::cleanupOnce(qint64 build) {
    try {
        auto installers = _deps.installers;
        const QString folder = _deps.updateFolder();
        co_await installers->cleanup(folder, build);
    } catch (const std::exception& error) {
        log::warn(log::tag::update, QStringLiteral("installer cleanup failed"), errorText(error));
    }
}

// The manual flag changes two things: a stored snooze is ignored, and a failure is shown rather
// than passed over.
QCoro::Task<> AppUpdateController::check(bool manual) {
    if (isBusyUpdatePhase(_state.phase)) co_return;
    const std::optional<qint64> build = _deps.currentBuild ? _deps.currentBuild() : std::nullopt;
    const std::optional<UpdatePlatform> platform = _deps.platform();
    // Taken before the phase turns to checking; the failure path and the installer path below both
    // need the state from before the check.
    const AppUpdateState previous = _state;
    AppUpdateState checking = _state;
    checking.phase = UpdatePhase::checking;
    if (build) checking.currentBuild = build;
    checking.error.reset();
    checking.errorDetail.reset();
    setState(checking);

    if (!_cleanedUp) {
        // Set before the start, so cleanup is tried once per controller even if it fails. The task
        // is not awaited and overlaps with the check.
        _cleanedUp = true;
        auto cleanup = cleanupOnce(build.value_or(0));
        Q_UNUSED(cleanup);
    }
    // Builds on the current state, so a release found by an earlier check stays in place while the
    // verdict is replaced.
    auto settle = [this](UpdateVerdict verdict) {
        AppUpdateState next = _state;
        next.phase = UpdatePhase::upToDate;
        next.verdict = verdict;
        next.lastCheckedAt = _deps.now();
        setState(next);
    };
    if (!build || !platform) {
        log::info(log::tag::update, QStringLiteral("skip check: build=%1 platform=%2")
                            .arg(build ? QString::number(*build) : QStringLiteral("null"),
                                 platform ? updatePlatformName(*platform) : QStringLiteral("null")));
        settle(UpdateVerdict::unknown);
        co_return;
    }

    std::optional<UpdateError> failure;
    try {
        std::optional<QString> address = co_await _deps.manifestUrl();
        const QString trimmed = address ? address->trimmed() : QString();
        // No address is a normal answer, not a failure: the check settles without an error even
        // when manual.
        if (trimmed.isEmpty()) {
            log::info(log::tag::update, QStringLiteral("no manifest url from server"));
            settle(UpdateVerdict::unknown);
            co_return;
        }
        const QUrl url(trimmed, QUrl::StrictMode);
        // Caught below in this same method, where it becomes manifestInvalid rather than a network
        // error.
        if (!url.isValid()) throw ManifestFormatError("manifest address cannot be parsed");
        const UpdateManifest manifest = co_await _deps.fetchManifest(url);
        for (const QString& problem : manifest.problems) log::info(log::tag::update, QStringLiteral("manifest: ") + problem);
        std::optional<AppRelease> release;
        if (auto found = manifest.releases.find(*platform); found != manifest.releases.end()) release = found->second;
        const UpdateVerdict verdict = manifest.verdict(*platform, *build);
        // Starts from an empty state, so an old release, error or byte count does not outlive a
        // successful check.
        AppUpdateState next;
        next.verdict = verdict;
        next.currentBuild = build;
        next.lastCheckedAt = _deps.now();
        next.phase = verdictPhase(verdict);
        next.release = release;
        if (verdict == UpdateVerdict::required || verdict == UpdateVerdict::available) {
            next.installerPath = previous.installerPath;
            // A required update is never marked snoozed. Dereferencing release relies on the
            // manifest giving these two verdicts only when it lists a release for the platform.
            next.snoozed = verdict == UpdateVerdict::available && !manual && snoozedFor(*release);
        }
        setState(next);
        co_return;
    } catch (const HttpError& error) {
        log::warn(log::tag::update, QStringLiteral("check failed"), error.message());
        failure = UpdateError::network;
    } catch (const ManifestFormatError& error) {
        log::warn(log::tag::update, QStringLiteral("manifest invalid: ") + errorText(error));
        failure = UpdateError::manifestInvalid;
    } catch (const std::exception& error) {
        log::warn(log::tag::update, QStringLiteral("check error"), errorText(error));
        failure = UpdateError::network;
    }
    // A failed periodic check puts the earlier state back with just a new check time, so an
    // offered update stays offered. A manual one keeps the release too but moves to failed.
    AppUpdateState next = previous;
    next.lastCheckedAt = _deps.now();
    if (manual) {
        next.phase = UpdatePhase::failed;
        next.error = failure;
        next.errorDetail.reset();
    }
    setState(next);
}

QCoro::Task<> AppUpdateController::snooze() {
    if (!_state.release || _state.verdict != UpdateVerdict::available || isBusyUpdatePhase(_state.phase)) co_return;
    if (_deps.settings) {
        _deps.settings->set(kSnoozedBuildKey, QString::number(_state.release->build));
        // 86,400 seconds is 24 hours; the format must match the one snoozedFor parses.
        _deps.settings->set(kSnoozedUntilKey, _deps.now().addSecs(86400).toString(Qt::ISODateWithMs));
    }
    AppUpdateState next = _state;
    // Snoozing is also possible from the failed phase, so the phase is set anew and the error
    // cleared.
    next.phase = UpdatePhase::available;
    next.snoozed = true;
    next.error.reset();
    next.errorDetail.reset();
    setState(next);
}

// Release and verdict are kept, which lets retry return to the phase they imply.
void AppUpdateController::_fail(UpdateError error, std::optional<QString> detail) {
    AppUpdateState next = _state;
    next.phase = UpdatePhase::failed;
    next.error = error;
    next.errorDetail = std::move(detail);
    setState(next);
}

void AppUpdateController::backToVerdict() {
    AppUpdateState next = _state;
    next.phase = verdictPhase(_state.verdict);
    setState(next);
}

QCoro::Task<> AppUpdateController::downloadAndInstall() {
    if (!_state.release || !_state.release->file || isBusyUpdatePhase(_state.phase)) co_return;
    // Copied because _state is replaced many times across the awaits below.
    const AppRelease release = *_state.release;
    auto installers = _deps.installers;
    auto phase = [this](UpdatePhase value) {
        AppUpdateState next = _state;
        next.phase = value;
        next.error.reset();
        next.errorDetail.reset();
        setState(next);
    };
    // Set before the first co_await, so a second call already meets the busy guard.
    phase(UpdatePhase::verifying);

    std::optional<QString> installer;
    try {
        const QString folder = _deps.updateFolder();
        // An installer already on disk that passes verification skips the download.
        installer = co_await installers->existingVerified(release, folder);
        if (!installer) {
            _cancel = std::make_shared<UpdateCancelToken>();
            AppUpdateState downloading = _state;
            downloading.phase = UpdatePhase::downloading;
            downloading.receivedBytes = 0;
            downloading.totalBytes = release.size;
            setState(downloading);
            const qint64 size = release.size;
            InstallerProgress progress = [this, size](qint64 received, qint64 total) {
                AppUpdateState next = _state;
                next.receivedBytes = received;
                // A total below 1 falls back to the release's size: with size 5000 and total 0,
                // listeners get 5000.
                next.totalBytes = total < 1 ? size : total;
                setState(next);
            };
            auto token = _cancel;
            const QString file = co_await installers->download(release, folder, token, progress);
            // From here cancelDownload has no effect; the run can no longer be cancelled.
            _cancel.reset();
            phase(UpdatePhase::verifying);
            const bool matches = co_await installers->verify(file, release);
            if (!matches) {
                log::info(log::tag::update, QStringLiteral("checksum mismatch, deleting ") + file);
                QFile::remove(file);
                _fail(UpdateError::checksumMismatch);
                co_return;
            }
            installer = file;
        }
    } catch (const HttpError& error) {
        // Read before the token is dropped. A cancel returns to the verdict's phase without an
        // error.
        const bool cancelled = (_cancel && _cancel->isCancelled()) || error.kind() == HttpErrorKind::cancel;
        _cancel.reset();
        if (cancelled) {
            backToVerdict();
            co_return;
        }
        log::warn(log::tag::update, QStringLiteral("download failed"), error.message());
        _fail(UpdateError::downloadFailed, error.message().isEmpty() ? std::nullopt : std::optional(error.message()));
        co_return;
    } catch (const std::exception& error) {
        // A cancel may also surface as another exception type, so the token is asked here as well.
        const bool cancelled = _cancel && _cancel->isCancelled();
        _cancel.reset();
        if (cancelled) {
            backToVerdict();
            co_return;
        }
        log::warn(log::tag::update, QStringLiteral("download error"), errorText(error));
        _fail(UpdateError::downloadFailed, errorText(error));
        co_return;
    }

    AppUpdateState launching = _state;
    launching.phase = UpdatePhase::launching;
    // Kept in the state so that a later check can carry it over.
    launching.installerPath = *installer;
    launching.error.reset();
    launching.errorDetail.reset();
    setState(launching);

    bool started = false;
    try {
        // Checked again just before the hand-over: the file may have changed
        // on disk since it was verified.
        const bool stillMatches = co_await installers->verify(*installer, release);
        if (!stillMatches) {
            log::info(log::tag::update, QStringLiteral("checksum mismatch, deleting ") + *installer);
            QFile::remove(*installer);
            _fail(UpdateError::checksumMismatch);
            co_return;
        }
        started = co_await _deps.launchInstaller(*installer);
    } catch (const std::exception& error) {
        log::warn(log::tag::update, QStringLiteral("installer launch failed"), errorText(error));
        _fail(UpdateError::launchFailed, errorText(error));
        co_return;
    }
    // A launch that returns false is reported as declined, while one that throws is launchFailed.
    if (!started) {
        _fail(UpdateError::uacDeclined);
        co_return;
    }
    log::info(log::tag::update, QStringLiteral("installer started, quitting for update"));
    // Sync is quieted only once the installer has started, so a declined launch leaves it running.
    // A failure here is logged and the app still quits.
    try {
        if (_deps.quiesceSync) co_await _deps.quiesceSync();
    } catch (const std::exception& error) {
        log::warn(log::tag::update, QStringLiteral("quiesce before quit failed"), errorText(error));
    }
    if (_deps.quit) _deps.quit();
}

// Starts nothing by itself: after a failed download of an available release it only brings the
// available phase back.
void AppUpdateController::retry() {
    if (_state.phase != UpdatePhase::failed) return;
    AppUpdateState next = _state;
    next.phase = verdictPhase(_state.verdict);
    next.error.reset();
    next.errorDetail.reset();
    setState(next);
}

// Only signals the token; the phase changes later, when the download throws inside
// downloadAndInstall.
void AppUpdateController::cancelDownload() {
    if (_cancel) _cancel->cancel(QStringLiteral("user"));
}

QCoro::Task<> AppUpdateController::openStore() {
    if (!_state.release || !_state.release->url) co_return;
    const QUrl address = *_state.release->url;
    try {
        const bool opened = co_await _deps.openAddress(address);
        if (!opened) _fail(UpdateError::storeOpenFailed);
    } catch (const std::exception& error) {
        log::warn(log::tag::update, QStringLiteral("open store failed"), errorText(error));
        _fail(UpdateError::storeOpenFailed, errorText(error));
    }
}

// The first check comes one full interval after this call, and a tick during a busy phase is
// skipped by check's guard. Calling again replaces the timer.
void AppUpdateController::startPeriodic() {
    _timer = std::make_unique<QTimer>();
    _timer->setInterval(kPeriodMs);
    connect(_timer.get(), &QTimer::timeout, this, [this] {
        auto run = check(false);
        Q_UNUSED(run);
    });
    _timer->start();
}

void AppUpdateController::dispose() {
    _timer.reset();
    // The token is left in place, so the download's handlers can still tell a cancel from a
    // failure.
    if (_cancel) _cancel->cancel();
}

}  // namespace vyk
