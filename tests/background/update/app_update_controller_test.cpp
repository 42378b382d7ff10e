/*
 * Drives the update controller through check, snooze, download, launch and retry, and reads the
 * outcome from its state and from what the fixture's callbacks record. A test usually serves a
 * manifest, creates a controller and checks before it downloads, because a download needs a
 * release to work on. The callbacks read the fixture's fields when they run, so a clock, build or
 * launch answer changed later still reaches a controller that already exists. Build 118 facing
 * release 120 is the usual starting point.
 */
#include <QFile>
#include <QFileInfo>

#include "update_fixture.h"

namespace vyk::test {
namespace {

class AppUpdateControllerTest : public UpdateTest {
protected:
    // Takes the name from the downloader's own naming function, so the expected path follows the
    // name the download uses.
    QString installerPath(qint64 releaseBuild) const {
        return QDir(folder).filePath(InstallerDownloader::fileNameFor(releaseBuild));
    }
    // Sorted by name with capitals before small letters. A folder that does not exist gives an
    // empty list, so an empty result does not prove that the folder was made.
    QStringList folderFiles() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    const QByteArray installer = QByteArray(300 * 1024, 'i');
};

TEST_F(AppUpdateControllerTest, VerdictTable) {
    struct Case {
        qint64 running;
        qint64 minBuild;
        UpdatePhase phase;
        UpdateVerdict verdict;
    };
    // Release 120 is on offer in each row. Build 118 is older, so the release is available; a
    // minimum of 119 lies above 118 and makes it required; build 120 already equals the release.
    const Case cases[] = {
        {118, 0, UpdatePhase::available, UpdateVerdict::available},
        {118, 119, UpdatePhase::required, UpdateVerdict::required},
        {120, 0, UpdatePhase::upToDate, UpdateVerdict::upToDate},
    };
    for (const Case& c : cases) {
        serveManifest(manifest(120, c.minBuild, installer));
        build = c.running;
        auto controller = makeController();
        ASSERT_TRUE(runToEnd(controller->check()));
        EXPECT_EQ(controller->state().phase, c.phase) << c.running << " " << c.minBuild;
        EXPECT_EQ(controller->state().verdict, c.verdict);
        // The release stays in the state even when the running build is already current.
        EXPECT_EQ(controller->state().release->build, 120);
        EXPECT_EQ(controller->state().lastCheckedAt, now);
    }

    // Only Android has a release here. Its build 300 is far above the running 120 left by the last
    // pass of the loop, yet the check ends as up to date.
    serveManifest(R"({"android":{"version":"2","build":300,"url":"https://store.test/app"}})");
    auto noWindows = makeController();
    ASSERT_TRUE(runToEnd(noWindows->check()));
    EXPECT_EQ(noWindows->state().phase, UpdatePhase::upToDate);
    EXPECT_EQ(noWindows->state().verdict, UpdateVerdict::upToDate);

    // An address of blanks counts as no address, so the verdict is unknown and no request goes
    // out. The recorded requests are cleared because the checks above have already filled the
    // list.
    manifestAddress = QStringLiteral("  ");
    service.clearRequests();
    auto noAddress = makeController();
    ASSERT_TRUE(runToEnd(noAddress->check()));
    EXPECT_EQ(noAddress->state().verdict, UpdateVerdict::unknown);
    EXPECT_EQ(noAddress->state().phase, UpdatePhase::upToDate);
    EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(AppUpdateControllerTest, SnoozeAndUnattendedFailures) {
    serveManifest(manifest(120, 0, installer));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));
    ASSERT_TRUE(runToEnd(controller->snooze()));
    EXPECT_TRUE(controller->state().snoozed);
    EXPECT_EQ(settings->values[AppUpdateController::kSnoozedBuildKey], QStringLiteral("120"));

    // The snooze outlasts an hour for an ordinary check, while check(true), the manual one, brings
    // the release back into view.
    now = now.addSecs(3600);
    ASSERT_TRUE(runToEnd(controller->check()));
    EXPECT_TRUE(controller->state().snoozed);
    ASSERT_TRUE(runToEnd(controller->check(true)));
    EXPECT_FALSE(controller->state().snoozed);
    // The snooze belongs to one build: 120 was stored, so release 121 is shown.
    serveManifest(manifest(121, 0, installer));
    ASSERT_TRUE(runToEnd(controller->check()));
    EXPECT_FALSE(controller->state().snoozed);

    // Offline: an unattended check keeps the phase, a manual one fails.
    service.route("GET", "/update/manifest.json", FakeReply::drop());
    now = now.addSecs(60);
    ASSERT_TRUE(runToEnd(controller->check()));
    EXPECT_EQ(controller->state().phase, UpdatePhase::available);
    // The failed attempt still counts as a check: the clock moved on by 60 seconds and the check
    // time moved with it.
    EXPECT_EQ(controller->state().lastCheckedAt, now);
    EXPECT_FALSE(controller->state().error);
    ASSERT_TRUE(runToEnd(controller->check(true)));
    EXPECT_EQ(controller->state().phase, UpdatePhase::failed);
    EXPECT_EQ(controller->state().error, UpdateError::network);
    // Retry works at once, without a task to wait for, and returns to the release that is still on
    // offer.
    controller->retry();
    EXPECT_EQ(controller->state().phase, UpdatePhase::available);

    // The server answers this time, but with an array instead of an object, so the error must
    // differ from the network failure above.
    service.route("GET", "/update/manifest.json", FakeReply::jsonText("[]"));
    ASSERT_TRUE(runToEnd(controller->check(true)));
    EXPECT_EQ(controller->state().error, UpdateError::manifestInvalid);

    // A required release cannot be postponed.
    serveManifest(manifest(122, 119, installer));
    ASSERT_TRUE(runToEnd(controller->check()));
    // The key from the first snooze may still be stored. Emptying the settings lets the check
    // below show that snooze() wrote nothing.
    settings->values.clear();
    ASSERT_TRUE(runToEnd(controller->snooze()));
    EXPECT_TRUE(settings->values.empty());
    EXPECT_FALSE(controller->state().snoozed);
}

TEST_F(AppUpdateControllerTest, DownloadVerifyLaunchAndReuse) {
    serveManifest(manifest(120, 0, installer));
    service.route("GET", "/dl/setup.exe", FakeReply::text(installer, 200, "application/octet-stream"));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));

    // A launcher that returns false means a declined prompt, unlike one that throws, which is a
    // launch failure. The finished installer stays in the folder for the next attempt.
    launchAnswer = false;
    phases.clear();
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(controller->state().phase, UpdatePhase::failed);
    EXPECT_EQ(controller->state().error, UpdateError::uacDeclined);
    EXPECT_EQ(launched, QStringList{installerPath(120)});
    EXPECT_EQ(controller->state().receivedBytes, installer.size());
    EXPECT_TRUE(phases.contains(UpdatePhase::downloading));
    EXPECT_EQ(folderFiles(), QStringList{InstallerDownloader::fileNameFor(120)});
    // The mask keeps only the read bits of group and others, so zero means that the folder made
    // for the download is closed to both.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    controller->retry();
    EXPECT_EQ(controller->state().phase, UpdatePhase::available);
    launchAnswer = true;
    phases.clear();
    // Counted before the second attempt: an equal count afterwards shows that the installer on
    // disk was used again without a request.
    const int downloads = service.count("GET", "/dl/setup.exe");
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(service.count("GET", "/dl/setup.exe"), downloads);
    // No downloading phase appears, but verifying does: a file that is reused has its checksum
    // tested again before it is launched.
    EXPECT_EQ(phases, (QList<UpdatePhase>{UpdatePhase::verifying, UpdatePhase::launching}));
    // These counters cover both attempts, so a value of 1 also shows that the declined launch
    // neither quiesced the sync nor quit the application.
    EXPECT_EQ(quiesced, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(controller->state().installerPath, installerPath(120));

    // The runner of this platform cannot start installers: a launch failure.
    // A quit fake leaves the controller launching, as the process would end:
    // the next run of the application starts afresh.
    EXPECT_EQ(controller->state().phase, UpdatePhase::launching);
    // With this set, the fixture's launcher throws before it looks at launchAnswer, and the text
    // of the exception becomes the error detail.
    launchError = QStringLiteral("not supported on this platform");
    auto nextRun = makeController();
    ASSERT_TRUE(runToEnd(nextRun->check()));
    ASSERT_TRUE(runToEnd(nextRun->downloadAndInstall()));
    EXPECT_EQ(nextRun->state().phase, UpdatePhase::failed);
    EXPECT_EQ(nextRun->state().error, UpdateError::launchFailed);
    EXPECT_EQ(nextRun->state().errorDetail, QStringLiteral("not supported on this platform"));
}

TEST_F(AppUpdateControllerTest, ChecksumMismatchDeletesAndDownloadsAgain) {
    serveManifest(manifest(120, 0, installer));
    QByteArray tampered = installer;
    // One changed byte leaves the length at 300 KiB, so the size still agrees with the manifest
    // and only the SHA-256 can tell the difference.
    tampered[10] = 'X';
    service.enqueue("GET", "/dl/setup.exe", FakeReply::text(tampered, 200, "application/octet-stream"));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(controller->state().error, UpdateError::checksumMismatch);
    // The rejected file must go, or the next attempt would find it under the installer's name.
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_TRUE(launched.isEmpty());

    service.enqueue("GET", "/dl/setup.exe", FakeReply::text(installer, 200, "application/octet-stream"));
    controller->retry();
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(quits, 1);
}

TEST_F(AppUpdateControllerTest, CancelAndStallLeaveNoPartialFile) {
    serveManifest(manifest(120, 0, installer));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));

    service.enqueue("GET", "/dl/setup.exe", FakeReply::stallBody(installer));
    // Cancels from inside the controller's own change signal once the first bytes are reported, so
    // the transfer is certainly under way when the cancel arrives.
    QObject::connect(controller.get(), &AppUpdateController::changed, controller.get(),
                     [&](const AppUpdateState& state) {
                         if (state.phase == UpdatePhase::downloading && state.receivedBytes > 0)
                             controller->cancelDownload();
                     });
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    // A cancel by the user is no error: the controller goes back to offering the release.
    EXPECT_EQ(controller->state().phase, UpdatePhase::available);
    EXPECT_FALSE(controller->state().error);
    EXPECT_TRUE(folderFiles().isEmpty());

    // No cancel this time: the silent server fails the download.
    QObject::disconnect(controller.get(), &AppUpdateController::changed, controller.get(), nullptr);
    // The body stalls again, and now the 400 ms limit given to the downloader in the fixture ends
    // the transfer.
    service.enqueue("GET", "/dl/setup.exe", FakeReply::stallBody(installer));
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(controller->state().error, UpdateError::downloadFailed);
    EXPECT_TRUE(folderFiles().isEmpty());
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(AppUpdateControllerTest, FirstCheckCleansOldInstallersOnce) {
    ASSERT_TRUE(QDir().mkpath(folder));
    // A download refuses a folder that is open to others, so this one is set up for its owner
    // alone.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // With build 118 running, 117, 118 and the partial file are removed, while the newer 121
    // stays. The name in small letters and notes.txt show that files outside the exact naming
    // pattern are left alone.
    for (const char* name : {"VYK-POS-Setup-117.exe", "VYK-POS-Setup-118.exe", "VYK-POS-Setup-121.exe",
                             "vyk-pos-setup-100.exe", "x.part", "notes.txt"}) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    serveManifest(manifest(120, 0, installer));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));
    // The order matters in this comparison: capitals sort before small letters, which puts the 121
    // installer ahead of notes.txt.
    EXPECT_EQ(folderFiles(), (QStringList{QStringLiteral("VYK-POS-Setup-121.exe"), QStringLiteral("notes.txt"),
                                          QStringLiteral("vyk-pos-setup-100.exe")}));
}

TEST_F(AppUpdateControllerTest, UnsafeUpdateFoldersAreRefused) {
    serveManifest(manifest(120, 0, installer));
    service.route("GET", "/dl/setup.exe", FakeReply::text(installer, 200, "application/octet-stream"));
    const QString elsewhere = QDir(dir.path()).filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The update folder is a symbolic link here. Following it would put the installer into the
    // other folder, so the download has to fail and leave that folder empty.
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    auto controller = makeController();
    ASSERT_TRUE(runToEnd(controller->check()));
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(controller->state().error, UpdateError::downloadFailed);
    EXPECT_TRUE(QDir(elsewhere).isEmpty());

    // This removes the link and not the folder behind it, which frees the name for a real folder.
    QFile::remove(folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    // A real folder of the right owner is still refused when other users have rights in it.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    controller->retry();
    ASSERT_TRUE(runToEnd(controller->downloadAndInstall()));
    EXPECT_EQ(controller->state().error, UpdateError::downloadFailed);
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(AppUpdateControllerTest, StorePageOfOtherPlatforms) {
    auto controller = makeController();
    openAnswer = false;
    // Without a release nothing happens.
    ASSERT_TRUE(runToEnd(controller->openStore()));
    EXPECT_EQ(controller->state().phase, UpdatePhase::idle);
    // The end time itself is no longer part of the snooze: one second before it the release is
    // hidden, at that moment it is shown. Without a stored build nothing is snoozed.
    EXPECT_TRUE(AppUpdateController::isSnoozed(120, now, 120, now.addSecs(1)));
    EXPECT_FALSE(AppUpdateController::isSnoozed(120, now, 120, now));
    EXPECT_FALSE(AppUpdateController::isSnoozed(120, now, std::nullopt, now.addSecs(1)));
}

}  // namespace
}  // namespace vyk::test
