/*
 * Lets tests run the update code over real network calls while the clock, build number, launcher
 * and quitting are replaced by plain fields. SetUp creates one HTTP client that the manifest and
 * installer clients share, and makeController passes these to a controller through callbacks. A
 * test steers the callbacks by assigning fields and reads the result from counters and lists. The
 * callbacks hold a pointer to the fixture, so a controller must not outlive it.
 */
#pragma once

// A manifest and installer served over TLS on 127.0.0.1, the real clients
// trusting the test certificate, and an update controller wired to them.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include "data/remote/http_client.h"
#include "data/update/app_update_controller.h"
#include "data/update/installer_downloader.h"
#include "data/update/update_manifest_client.h"
#include "domain/json.h"
#include "domain/repository/settings_repository.h"
#include "support/fake_event_loop.h"
#include "support/fake_web_service.h"
#include "support/memory_settings.h"

namespace vyk::test {

/// Runs a task without a result to its end (or the time limit).
inline bool runToEnd(QCoro::Task<> task) {
    // The wrapper gives a task without a result something to return. An exception or the time
    // limit keeps it from reaching co_return true, and the caller gets false. The inner task is a
    // parameter because a coroutine keeps its parameters in its own frame, but not the captures of
    // its lambda.
    auto wrapped = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await inner;
        co_return true;
    };
    return awaitTask(wrapped(std::move(task))).value.value_or(false);
}


class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        HttpClientOptions options;
        options.connectTimeout = std::chrono::seconds(5);
        options.receiveTimeout = std::chrono::seconds(5);
        options.headers.set("Accept", "application/json");
        options.trustedCertificates = {FakeWebService::testCertificate()};
        client = HttpClient::create(options);
        manifests = std::make_shared<UpdateManifestClient>(client);
        // A short limit, so that tests with a stalled body end quickly.
        installers = std::make_shared<InstallerDownloader>(client, std::chrono::milliseconds(400));
        // Only the path is set. The folder is not created, which leaves a test free to make it,
        // link it or let the download create it.
        folder = QDir(dir.path()).filePath(QStringLiteral("update"));
    }

    static QByteArray sha256(const QByteArray& bytes) {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }
    /// A manifest whose Windows release has `build` and `minBuild`.
    QByteArray manifest(qint64 build, qint64 minBuild, const QByteArray& installer) const {
        // The marker %1 occurs twice, so build 120 also gives version 2.120. Size and checksum
        // come from the installer passed in; to test a mismatch, serve other bytes than these. The
        // blanks around the notes and the relative file path are there for the client to trim and
        // resolve.
        return QStringLiteral(R"({"windows":{"version":"2.%1","build":%1,"minBuild":%2,"notes":" new ",)"
                              R"("file":"/dl/setup.exe","size":%3,"sha256":"%4"}})")
            .arg(build)
            .arg(minBuild)
            .arg(installer.size())
            .arg(QString::fromLatin1(sha256(installer)))
            .toUtf8();
    }
    void serveManifest(const QByteArray& body) {
        service.route("GET", "/update/manifest.json", FakeReply::jsonText(body));
    }

    std::unique_ptr<AppUpdateController> makeController() {
        AppUpdateDeps deps;
        deps.manifestUrl = [this]() -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(manifestAddress);
        };
        deps.fetchManifest = [this](QUrl url) { return manifests->fetch(url); };
        deps.installers = installers;
        deps.settings = settings;
        deps.updateFolder = [this] { return folder; };
        deps.launchInstaller = [this](QString path) -> QCoro::Task<bool> {
            // Recorded before the throw, so a launch that fails is still listed.
            launched.append(path);
            if (launchError) throw std::runtime_error(launchError->toStdString());
            co_return bool(launchAnswer);
        };
        deps.quiesceSync = [this]() -> QCoro::Task<> {
            ++quiesced;
            co_return;
        };
        deps.quit = [this] { ++quits; };
        deps.openAddress = [this](QUrl) -> QCoro::Task<bool> { co_return bool(openAnswer); };
        deps.now = [this] { return now; };
        deps.currentBuild = [this] { return build; };
        auto controller = std::make_unique<AppUpdateController>(std::move(deps));
        // No context object is given, so the controller itself is the receiver. Disconnecting this
        // signal with the controller as receiver therefore stops the recording of phases too.
        QObject::connect(controller.get(), &AppUpdateController::changed,
                         [this](const AppUpdateState& state) { phases.append(state.phase); });
        return controller;
    }

    FakeWebService service{FakeWebService::Scheme::https};
    QTemporaryDir dir;
    QString folder;
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<UpdateManifestClient> manifests;
    std::shared_ptr<InstallerDownloader> installers;
    std::shared_ptr<MemorySettings> settings = std::make_shared<MemorySettings>();
    // Members are initialised in the order they are declared, so the service has to stay above
    // this line.
    std::optional<QString> manifestAddress = service.url(QStringLiteral("/update/manifest.json"));
    std::optional<qint64> build = 118;
    // A fixed start that only the tests move, which keeps time checks independent of the real
    // clock.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    bool launchAnswer = true;
    std::optional<QString> launchError;
    bool openAnswer = true;
    QStringList launched;
    int quiesced = 0;
    int quits = 0;
    QList<UpdatePhase> phases;
};

}  // namespace vyk::test
