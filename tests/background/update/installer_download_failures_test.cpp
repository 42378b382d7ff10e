// A download that cannot be written is a failed download, not a cancelled
// one; a cancelled download closes its connection at once.
#include <QDir>

#include "data/update/update_cancel_token.h"
#include "update_fixture.h"

#include <signal.h>
#include <sys/resource.h>

namespace vyk::test {
namespace {

class InstallerDownloadFailuresTest : public UpdateTest {
protected:
    QStringList folderFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    const QByteArray installer = QByteArray(300 * 1024, 'i');
};

/// Limits the size of files this process may write, as a full disk would;
/// writes past it fail with "File too large". Restored on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        _ok = getrlimit(RLIMIT_FSIZE, &_previous) == 0;
        _previousHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = _previous;
        limited.rlim_cur = bytes;
        _ok = _ok && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_previous);
        signal(SIGXFSZ, _previousHandler);
    }
    bool ok() const { return _ok; }

private:
    rlimit _previous{};
    void (*_previousHandler)(int) = nullptr;
    bool _ok = false;
};

TEST_F(InstallerDownloadFailuresTest, WriteFailureEndsAsDownloadFailed) {
    serveManifest(manifest(120, 0, installer));
    service.route("GET", "/dl/setup.exe", FakeReply::text(installer, 200, "application/octet-stream"));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));
    ASSERT_EQ(controller->state().phase, UpdatePhase::available);

    {
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    }
    EXPECT_EQ(controller->state().phase, UpdatePhase::failed);
    EXPECT_EQ(controller->state().error, UpdateError::downloadFailed);
    ASSERT_TRUE(controller->state().errorDetail);
    EXPECT_TRUE(controller->state().errorDetail->contains(QStringLiteral("cannot write the installer")))
        << controller->state().errorDetail->toStdString();
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_TRUE(launched.isEmpty());

    // With room on the disk again, Retry downloads and starts the installer.
    controller->retry();
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(launched.size(), 1);
}

TEST_F(InstallerDownloadFailuresTest, CancelClosesTheConnectionAtOnce) {
    // A patient downloader: without an abort, the stalled transfer would hold
    // its connection until this limit.
    InstallerDownloader patient(client, std::chrono::seconds(60));
    AppRelease release;
    release.version = QStringLiteral("2.120");
    release.build = 120;
    release.file = QUrl(service.url(QStringLiteral("/dl/setup.exe")));
    release.size = installer.size();
    release.sha256 = QString::fromLatin1(sha256(installer));
    service.enqueue("GET", "/dl/setup.exe", FakeReply::stallBody(installer));

    // Cancelled once everything the server sends has arrived: no later chunk
    // can end the transfer, only the cancel itself.
    auto token = std::make_shared<UpdateCancelToken>();
    const qint64 sent = installer.size() / 2;
    InstallerProgress cancelWhenSilent = [token, sent](qint64 received, qint64) {
        if (received >= sent) token->cancel(QStringLiteral("user"));
    };
    const auto cancelled = awaitTask(patient.download(release, folder, token, cancelWhenSilent));
    ASSERT_TRUE(cancelled.finished);
    ASSERT_TRUE(cancelled.errorAs<HttpError>());
    EXPECT_EQ(cancelled.errorAs<HttpError>()->kind(), HttpErrorKind::cancel);
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_TRUE(service.waitForConnectionsClosed(5000));
}

}  // namespace
}  // namespace vyk::test
