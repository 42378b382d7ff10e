/*
 * Carries the self-update's progress as one plain value, holding the phase together with the
 * release, byte counts and error that go with it. Each field starts out as idle, unknown or empty.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <optional>

#include "domain/update/app_release.h"
#include "domain/update/update_platform.h"

namespace vyk {

enum class UpdatePhase { idle, checking, upToDate, available, required, downloading, verifying, launching, failed };
enum class UpdateError {
    network,
    manifestInvalid,
    downloadFailed,
    checksumMismatch,
    uacDeclined,
    launchFailed,
    storeOpenFailed
};

bool isBusyUpdatePhase(UpdatePhase phase);

/// What the update banner and dialog show.
struct AppUpdateState {
    UpdatePhase phase = UpdatePhase::idle;
    std::optional<AppRelease> release;
    UpdateVerdict verdict = UpdateVerdict::unknown;
    std::optional<qint64> currentBuild;
    bool snoozed = false;
    qint64 receivedBytes = 0;
    qint64 totalBytes = 0;
    std::optional<UpdateError> error;
    std::optional<QString> errorDetail;
    std::optional<QString> installerPath;
    std::optional<QDateTime> lastCheckedAt;

    /// The fraction downloaded, or nothing while the total is unknown.
    std::optional<double> progress() const {
        // Covers the initial 0 as well as the -1 reported when no total was announced, and avoids
        // a division by zero. 50 of 200 bytes gives 0.25; 250 of 200 is held at 1.0.
        if (totalBytes < 1) return std::nullopt;
        return std::clamp(double(receivedBytes) / double(totalBytes), 0.0, 1.0);
    }
};

}  // namespace vyk
