/*
 * Turns the JSON release manifest into typed releases and compares a running build with them.
 * parse goes through the fixed platform list and hands each object entry to tryParse, which gives
 * a whole release or nothing. An unusable entry becomes a problem text and leaves the other
 * platforms' releases in place. The small helpers give nullopt for a wrong JSON type, so tryParse
 * treats a wrongly typed required field like a missing one. verdict needs only the releases map
 * filled by parse.
 */
#include "domain/update/update_manifest.h"

#include <QRegularExpression>

#include "domain/json.h"

namespace vyk {

namespace {

/// A JSON integer (never a float or a text) that fits 64 bits.
std::optional<std::int64_t> strictInteger(const Json& value) {
    // Unsigned values also pass is_number_integer, so they are checked first: a number above
    // INT64_MAX would otherwise turn negative in the conversion.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<QString> string(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// The host check refuses an address that has the right scheme but names no server. QUrl
// lower-cases the scheme while parsing, so one exact comparison is enough.
bool isHttps(const QUrl& url) {
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

// Anchored, so 63 or 65 digits do not match. Both letter cases pass here; tryParse stores the
// digest in lower case.
const QRegularExpression& sha256Pattern() {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    return pattern;
}

}  // namespace

QString updatePlatformName(UpdatePlatform platform) {
    switch (platform) {
        case UpdatePlatform::windows:
            return QStringLiteral("windows");
        case UpdatePlatform::android:
            return QStringLiteral("android");
        case UpdatePlatform::ios:
            return QStringLiteral("ios");
        case UpdatePlatform::macos:
            return QStringLiteral("macos");
    }
    // Reached only by a value outside the enumerators. Without a default label the compiler can
    // warn when a new platform is not handled above.
    return {};
}

QString AppRelease::display() const {
    return version + QStringLiteral(" (") + QString::number(build) + u')';
}

std::optional<AppRelease> AppRelease::tryParse(UpdatePlatform platform, const Json& entry, const QUrl& manifestUrl) {
    if (!entry.is_object()) return std::nullopt;
    const auto version = string(json::member(entry, "version"));
    const auto build = strictInteger(json::member(entry, "build"));
    if (!version || version->trimmed().isEmpty() || !build || *build <= 0) return std::nullopt;

    AppRelease release;
    release.platform = platform;
    release.version = version->trimmed();
    release.build = *build;

    // Absent or null leaves the minimum at 0, which verdict can never turn into required. A
    // minimum that is present but unusable, such as -1 or "5", rejects the whole entry.
    const Json& minBuild = json::member(entry, "minBuild");
    if (!minBuild.is_null()) {
        const auto value = strictInteger(minBuild);
        if (!value || *value < 0) return std::nullopt;
        release.minBuild = *value;
    }
    // Notes of a wrong type count as empty and do not cost the release.
    release.notes = string(json::member(entry, "notes")).value_or(QString()).trimmed();

    if (platform == UpdatePlatform::windows) {
        const auto file = string(json::member(entry, "file"));
        const auto size = strictInteger(json::member(entry, "size"));
        const auto sha256 = string(json::member(entry, "sha256"));
        if (!file || file->trimmed().isEmpty() || !size || *size <= 0 || !sha256 ||
            !sha256Pattern().match(*sha256).hasMatch())
            return std::nullopt;
        // A relative "setup.exe" takes the manifest's own directory, while an absolute address
        // replaces it entirely. The https check therefore has to look at the resolved address, not
        // at the text of the entry.
        const QUrl resolved = manifestUrl.resolved(QUrl(file->trimmed()));
        if (!isHttps(resolved)) return std::nullopt;
        release.file = resolved;
        release.size = *size;
        release.sha256 = sha256->toLower();
    } else {
        const auto text = string(json::member(entry, "url"));
        if (!text) return std::nullopt;
        // Strict mode refuses a malformed address where the default mode would try to repair it.
        // Nothing is resolved here, so a relative address fails for lack of a scheme. Plain http
        // is accepted for these pages, unlike for the installer.
        const QUrl url(text->trimmed(), QUrl::StrictMode);
        if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http") || url.host().isEmpty())
            return std::nullopt;
        release.url = url;
    }
    return release;
}

UpdateManifest UpdateManifest::parse(const Json& document, const QUrl& manifestUrl) {
    UpdateManifest manifest;
    if (!isHttps(manifestUrl)) {
        manifest.problems.append(QStringLiteral("manifest address is not https"));
        return manifest;
    }
    for (UpdatePlatform platform : kUpdatePlatforms) {
        const QString name = updatePlatformName(platform);
        const Json& entry = json::member(document, name.toStdString());
        // A platform without an entry is no problem text; verdict later reports it as upToDate.
        if (entry.is_null()) continue;
        if (!entry.is_object()) {
            manifest.problems.append(name + QStringLiteral(": not an object"));
            continue;
        }
        if (auto release = AppRelease::tryParse(platform, entry, manifestUrl))
            manifest.releases.emplace(platform, std::move(*release));
        else
            manifest.problems.append(name + QStringLiteral(": missing or malformed field"));
    }
    return manifest;
}

UpdateVerdict UpdateManifest::verdict(UpdatePlatform platform, std::int64_t runningBuild) const {
    if (runningBuild <= 0) return UpdateVerdict::unknown;
    const auto it = releases.find(platform);
    // Tested before the minimum, so a build that is already the newest is never forced to update,
    // even if the minimum is higher. With build 59 and minimum 50, a running 59 is upToDate, 50 to
    // 58 are available and 49 is required.
    if (it == releases.end() || runningBuild >= it->second.build) return UpdateVerdict::upToDate;
    if (runningBuild < it->second.minBuild) return UpdateVerdict::required;
    return UpdateVerdict::available;
}

}  // namespace vyk
