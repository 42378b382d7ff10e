#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "domain/update/app_release.h"

namespace vyk {

class UpdateCancelToken;

/// Bytes received so far and the total the server announced (−1: none).
using InstallerProgress = std::function<void(qint64 received, qint64 total)>;

/// The installer operations of the self-update.
class InstallerDownloads {
public:
    virtual ~InstallerDownloads() = default;
    /// Downloads the release's installer into the folder; gives its path.
    virtual QCoro::Task<QString> download(AppRelease release, QString folder, std::shared_ptr<UpdateCancelToken> token,
                                          InstallerProgress progress) = 0;
    /// The file has the release's size and SHA-256 digest.
    virtual QCoro::Task<bool> verify(QString file, AppRelease release) = 0;
    /// An installer of the release already in the folder and verified.
    virtual QCoro::Task<std::optional<QString>> existingVerified(AppRelease release, QString folder) = 0;
    /// Deletes partial downloads and installers of builds up to the current one.
    virtual QCoro::Task<> cleanup(QString folder, qint64 currentBuild) = 0;
};

}  // namespace vyk
