/*
 * Checks how a published update manifest is read and turned into advice for an installed build.
 * AppRelease::tryParse reads the entry of one platform and gives nothing when a needed field is
 * malformed. UpdateManifest::parse runs over the platforms, keeps the good releases and lists a
 * problem for each bad entry, so one broken platform does not spoil the others. The verdict then
 * compares an installed build number with the kept release.
 */
#include "domain/update/update_manifest.h"

#include <gtest/gtest.h>

#include "domain/json.h"
#include "domain/search/qstring_printer.h"

using namespace Qt::StringLiterals;

namespace {

using vyk::AppRelease;
using vyk::Json;
using vyk::UpdateManifest;
using vyk::UpdatePlatform;
using vyk::UpdateVerdict;

// Also the base for relative file names: "vyk_pos_setup.exe" resolves to a sibling of
// manifest.json under /pos/stable/.
const QUrl kManifestUrl(u"https://updates.example.com/pos/stable/manifest.json"_s);
// 64 hex digits in mixed case, because the parser accepts both cases and stores lower case.
const char* const kDigest = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";

// A valid entry that the other tests damage one field at a time. The text fields carry spaces on
// purpose to show that they are trimmed.
Json windowsEntry() {
    return Json{{"version", " 1.4.0 "},          {"build", 59},  {"minBuild", 40},   {"notes", " Fixes "},
                {"file", " vyk_pos_setup.exe "}, {"size", 1024}, {"sha256", kDigest}};
}

std::optional<AppRelease> windowsWith(const char* key, const Json& value) {
    Json entry = windowsEntry();
    // A discarded value stands for "no such key", since null would be a present value and so a
    // different case.
    if (value.is_discarded())
        entry.erase(key);
    else
        entry[key] = value;
    return AppRelease::tryParse(UpdatePlatform::windows, entry, kManifestUrl);
}

TEST(AppRelease, ReadsAWindowsEntry) {
    const auto release = AppRelease::tryParse(UpdatePlatform::windows, windowsEntry(), kManifestUrl);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, u"1.4.0"_s);
    EXPECT_EQ(release->build, 59);
    EXPECT_EQ(release->minBuild, 40);
    EXPECT_EQ(release->notes, u"Fixes"_s);
    EXPECT_EQ(release->file, QUrl(u"https://updates.example.com/pos/stable/vyk_pos_setup.exe"_s));
    EXPECT_EQ(release->size, 1024);
    EXPECT_EQ(release->sha256, QString::fromLatin1(kDigest).toLower());
    EXPECT_FALSE(release->url);
    EXPECT_EQ(release->display(), u"1.4.0 (59)"_s);
}

// Each row changes one field of a valid entry, so that field alone causes the refusal. Numbers
// must be JSON integers: "59" and 59.0 are both refused. The largest row, 18446744073709551615,
// does not fit a signed 64-bit integer. Unlike the text fields, the digest is not trimmed, so one
// trailing space refuses it.
TEST(AppRelease, RefusesMalformedWindowsEntries) {
    const Json absent = Json::value_t::discarded;
    const struct {
        const char* key;
        Json value;
    } refusals[] = {
        {"version", absent},
        {"version", "  "},
        {"version", 14},
        {"build", absent},
        {"build", "59"},
        {"build", 59.0},
        {"build", 0},
        {"build", -3},
        {"build", Json(18446744073709551615ull)},
        {"minBuild", -1},
        {"minBuild", 1.5},
        {"minBuild", "0"},
        {"file", absent},
        {"file", " "},
        {"file", "http://updates.example.com/setup.exe"},
        {"file", "ftp://updates.example.com/setup.exe"},
        {"size", absent},
        {"size", 0},
        {"size", "1024"},
        {"sha256", absent},
        {"sha256", std::string(kDigest).substr(1)},
        {"sha256", std::string(kDigest) + " "},
        {"sha256", std::string(63, 'a') + "g"},
    };
    for (const auto& r : refusals) EXPECT_FALSE(windowsWith(r.key, r.value)) << r.key << " " << r.value.dump();

    // The remaining cases are accepted: a missing minBuild reads as 0, notes of the wrong type
    // become empty, an absolute https file may sit on another host, and minBuild may equal build.
    const auto noMin = windowsWith("minBuild", absent);
    ASSERT_TRUE(noMin);
    EXPECT_EQ(noMin->minBuild, 0);
    EXPECT_EQ(windowsWith("notes", 5)->notes, QString());
    EXPECT_EQ(windowsWith("file", "https://cdn.example.org/x.exe")->file, QUrl(u"https://cdn.example.org/x.exe"_s));
    EXPECT_EQ(windowsWith("minBuild", 59)->minBuild, 59);
}

// Outside Windows the entry needs a page address instead of a download, so "file" is ignored and
// size and digest stay empty. Plain http is accepted for a page, but the address must be absolute
// and have a host.
TEST(AppRelease, OtherPlatformsKeepTheirPageAddress) {
    const Json entry{{"version", "2.0"}, {"build", 7}, {"url", " http://play.example.com/app "}, {"file", "x"}};
    const auto release = AppRelease::tryParse(UpdatePlatform::android, entry, kManifestUrl);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->url, QUrl(u"http://play.example.com/app"_s));
    EXPECT_FALSE(release->file);
    EXPECT_EQ(release->size, 0);
    EXPECT_EQ(release->sha256, QString());
    for (const char* url : {"store/app", "javascript:alert(1)", "", "https://"}) {
        Json bad = entry;
        bad["url"] = url;
        EXPECT_FALSE(AppRelease::tryParse(UpdatePlatform::ios, bad, kManifestUrl)) << url;
    }
}

// Windows stands last in the document and is still reported first, so problems follow the platform
// order. A null entry and the unknown key "generatedAt" are passed over without a problem.
TEST(UpdateManifest, CollectsProblemsInPlatformOrder) {
    Json document{{"generatedAt", "2024-05-01"},
                  {"macos", Json{{"version", "1"}}},
                  {"ios", nullptr},
                  {"android", Json{{"version", "2.0"}, {"build", 7}, {"url", "https://play.example.com/app"}}},
                  {"windows", "latest"}};
    const UpdateManifest manifest = UpdateManifest::parse(document, kManifestUrl);
    EXPECT_EQ(manifest.problems, (QStringList{u"windows: not an object"_s, u"macos: missing or malformed field"_s}));
    ASSERT_EQ(manifest.releases.size(), 1u);
    EXPECT_EQ(manifest.releases.at(UpdatePlatform::android).build, 7);
    EXPECT_EQ(manifest.verdict(UpdatePlatform::windows, 58), UpdateVerdict::upToDate);  // no release for it

    Json badWindows{{"windows", windowsEntry()}};
    badWindows["windows"]["sha256"] = std::string(kDigest).substr(1);
    EXPECT_EQ(UpdateManifest::parse(badWindows, kManifestUrl).problems,
              QStringList{u"windows: missing or malformed field"_s});
    EXPECT_TRUE(UpdateManifest::parse(Json::array(), kManifestUrl).problems.isEmpty());
}

// The document itself is valid, so the address alone decides. Relative and empty addresses count
// as not https and leave exactly one problem and no release.
TEST(UpdateManifest, RefusesAManifestNotReadOverHttps) {
    const Json document{{"windows", windowsEntry()}};
    for (const QString& address : {u"http://updates.example.com/pos/manifest.json"_s, u"file:///tmp/manifest.json"_s,
                                   u"manifest.json"_s, QString()}) {
        const UpdateManifest manifest = UpdateManifest::parse(document, QUrl(address));
        EXPECT_TRUE(manifest.releases.empty()) << address.toStdString();
        EXPECT_EQ(manifest.problems.size(), 1);
    }
}

TEST(UpdateManifest, Verdicts) {
    Json document{{"windows", windowsEntry()}};
    document["windows"]["minBuild"] = 59;
    const UpdateManifest required = UpdateManifest::parse(document, kManifestUrl);
    // 58 is below minBuild 59, which makes the update compulsory. An installed build equal to or
    // above the published 59 is up to date.
    EXPECT_EQ(required.verdict(UpdatePlatform::windows, 58), UpdateVerdict::required);
    EXPECT_EQ(required.verdict(UpdatePlatform::windows, 59), UpdateVerdict::upToDate);
    EXPECT_EQ(required.verdict(UpdatePlatform::windows, 60), UpdateVerdict::upToDate);
    // Zero and negative builds are also below minBuild, so they must be recognised as unknown
    // before the comparison with it.
    EXPECT_EQ(required.verdict(UpdatePlatform::windows, 0), UpdateVerdict::unknown);
    EXPECT_EQ(required.verdict(UpdatePlatform::windows, -1), UpdateVerdict::unknown);
    // With no minimum, build 58 is merely behind 59, and the update is offered rather than
    // required.
    document["windows"]["minBuild"] = 0;
    EXPECT_EQ(UpdateManifest::parse(document, kManifestUrl).verdict(UpdatePlatform::windows, 58),
              UpdateVerdict::available);
}

}  // namespace
