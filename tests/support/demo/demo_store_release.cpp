// The demo store's release: a manifest and installer on a TLS host of their
// own, since the terminal follows update addresses over https only.
#include <QCryptographicHash>

#include "domain/json.h"
#include "support/demo/demo_request.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"

namespace vyk::test {

// The bytes are constant, so the size and digest in the manifest agree with the file that is
// served later.
QByteArray DemoStore::releaseInstaller() {
    return QByteArrayLiteral("MZ demo installer: nothing to run here\n");
}

// The host is made on the first call and kept for later ones, so its address does not change when
// a test publishes another release. Build 12 is announced as version `2.12`.
void DemoStore::setRelease(qint64 build, qint64 minBuild, const QString& notes) {
    if (!_releaseHost) _releaseHost = std::make_unique<FakeWebService>(FakeWebService::Scheme::https);
    const QByteArray installer = releaseInstaller();
    Json windows = Json::object();
    windows["version"] = QStringLiteral("2.%1").arg(build).toStdString();
    windows["build"] = build;
    windows["minBuild"] = minBuild;
    windows["notes"] = notes.toStdString();
    windows["file"] = "/release/setup.exe";
    // Size and digest are both computed from the `installer` bytes that the setup route below
    // serves. Changing one without the other would make the manifest disagree with the download.
    windows["size"] = installer.size();
    windows["sha256"] = QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toStdString();
    const Json manifest = Json{{"windows", windows}};
    _releaseHost->route("GET", QStringLiteral("/release/manifest.json"), FakeReply::json(manifest));
    _releaseHost->route("GET", QStringLiteral("/release/setup.exe"),
                        FakeReply::text(installer, 200, "application/octet-stream"));
}

// Empty until `setRelease` has created the host; `releaseRoutes` tests the host itself before it
// asks for this address.
QString DemoStore::releaseManifestUrl() const {
    return _releaseHost ? _releaseHost->url(QStringLiteral("/release/manifest.json")) : QString();
}

std::optional<FakeReply> DemoStore::releaseRoutes(const QString& path) {
    if (path != u"pos/update-manifest-url") return std::nullopt;
    // No release published: the store offers none.
    if (!_releaseHost) return demo::refuse(QStringLiteral("not_found"), 404);
    return demo::ok(Json{{"url", releaseManifestUrl().toStdString()}});
}

}  // namespace vyk::test
