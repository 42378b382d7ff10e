/*
 * Checks what the manifest client sends and what it accepts. It puts its own time parameter into
 * the address, reads a body served as text, and refuses a manifest that is not an object or whose
 * address is plain HTTP. A faulty entry for one platform drops that entry alone and is noted among
 * the problems, so the other platforms stay usable.
 */
#include <QUrlQuery>

#include "update_fixture.h"

namespace vyk::test {
namespace {

class UpdateManifestClientTest : public UpdateTest {};

TEST_F(UpdateManifestClientTest, ReplacesTheTimeParameterAndReadsTextBodies) {
    const QByteArray installer("installer-bytes");
    service.route("GET", "/update/manifest.json", FakeReply::text(manifest(120, 0, installer)));
    const QUrl address(service.url(QStringLiteral("/update/manifest.json?channel=x&t=5")));
    auto fetched = awaitTask(manifests->fetch(address));
    ASSERT_TRUE(fetched.value);
    const AppRelease& release = fetched.value->releases.at(UpdatePlatform::windows);
    EXPECT_EQ(release.build, 120);
    EXPECT_EQ(release.notes, QStringLiteral("new"));
    // The manifest holds only the path /dl/setup.exe; the client completes it from the manifest's
    // own address.
    EXPECT_EQ(release.file->toString(), service.url(QStringLiteral("/dl/setup.exe")));
    const QUrlQuery sent(service.requests().last().query);
    EXPECT_EQ(sent.queryItemValue(QStringLiteral("channel")), QStringLiteral("x"));
    // The old t=5 is replaced and not joined by a second t, while channel=x passes through
    // unchanged.
    EXPECT_EQ(sent.allQueryItemValues(QStringLiteral("t")).size(), 1);
    EXPECT_NE(sent.queryItemValue(QStringLiteral("t")), QStringLiteral("5"));
}

TEST_F(UpdateManifestClientTest, RefusesArraysPlainHttpAndHttpInstallers) {
    service.route("GET", "/update/manifest.json", FakeReply::jsonText("[1,2]"));
    auto array = awaitTask(manifests->fetch(QUrl(service.url(QStringLiteral("/update/manifest.json")))));
    ASSERT_TRUE(array.errorAs<ManifestFormatError>());
    EXPECT_STREQ(array.errorAs<ManifestFormatError>()->what(), "manifest is not a JSON object");

    const int before = service.requests().size();
    QUrl plain(service.url(QStringLiteral("/update/manifest.json")));
    plain.setScheme(QStringLiteral("http"));
    EXPECT_TRUE(awaitTask(manifests->fetch(plain)).errorAs<ManifestFormatError>());
    // The plain address is turned down before any request is sent.
    EXPECT_EQ(service.requests().size(), before);

    // The size and the checksum of 64 hex digits are well formed, which leaves the http installer
    // address as the reason for dropping the Windows entry.
    service.route(
        "GET", "/update/manifest.json",
        FakeReply::jsonText(R"({"windows":{"version":"2","build":120,"file":"http://127.0.0.1/s.exe",)"
                            R"("size":3,"sha256":")" +
                            QByteArray(64, 'a') + R"("},"android":{"version":"2","build":5,"url":"https://p"}})"));
    auto httpInstaller = awaitTask(manifests->fetch(QUrl(service.url(QStringLiteral("/update/manifest.json")))));
    ASSERT_TRUE(httpInstaller.value);
    EXPECT_FALSE(httpInstaller.value->releases.count(UpdatePlatform::windows));
    EXPECT_TRUE(httpInstaller.value->releases.count(UpdatePlatform::android));
    EXPECT_TRUE(httpInstaller.value->problems.contains(QStringLiteral("windows: missing or malformed field")));
}

}  // namespace
}  // namespace vyk::test
