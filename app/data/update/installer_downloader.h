#pragma once

#include <chrono>
#include <memory>

#include "data/update/installer_downloads.h"

namespace vyk {

class HttpClient;

/// Downloads installers over https into a ".part" file, moved into place only
/// when complete, and checks them against the published size and digest.
class InstallerDownloader : public InstallerDownloads {
public:
    explicit InstallerDownloader(std::shared_ptr<HttpClient> client,
                                 std::chrono::milliseconds inactivityLimit = std::chrono::seconds(60));

    QCoro::Task<QString> download(AppRelease release, QString folder, std::shared_ptr<UpdateCancelToken> token,
                                  InstallerProgress progress) override;
    QCoro::Task<bool> verify(QString file, AppRelease release) override;
    QCoro::Task<std::optional<QString>> existingVerified(AppRelease release, QString folder) override;
    QCoro::Task<> cleanup(QString folder, qint64 currentBuild) override;

    /// "VYK-POS-Setup-<build>.exe".
    static QString fileNameFor(qint64 build);

private:
    static QCoro::Task<> _deleteQuietly(QString path);

    std::shared_ptr<HttpClient> _client;
    std::chrono::milliseconds _inactivityLimit;
};

}  // namespace vyk
