/*
 * Keeps one process-wide copy of the package information, filled by load() and read by the text
 * getters under a mutex. Until a load succeeds the version reads as "0.0.0" and the build number
 * as empty, so callers need no error path. The build id is separate: it comes straight from the
 * build constants and does not depend on load().
 */
#include "core/app_version.h"

#include <exception>
#include <mutex>

#include "core/app_log.h"
#include "core/build_info.h"

namespace vyk {

namespace {

std::mutex mutex;
std::optional<PackageInfo>& loaded() {
    static std::optional<PackageInfo> info;
    return info;
}

// Hands out a copy made under the lock, so the getters can work on it after the lock is released.
std::optional<PackageInfo> current() {
    std::lock_guard lock(mutex);
    return loaded();
}

}  // namespace

PackageInfo AppVersion::builtPackageInfo() {
    return PackageInfo{QString::fromUtf8(build_info::version), QString::fromUtf8(build_info::buildNumber)};
}

QString AppVersion::buildId() {
    return QString::fromUtf8(build_info::buildId).trimmed();
}

void AppVersion::load(const Reader& reader) {
    // Stays empty when the reader throws, so a failed load also wipes what an earlier load had
    // stored.
    std::optional<PackageInfo> info;
    try {
        info = reader ? reader() : builtPackageInfo();
    } catch (const std::exception& error) {
        AppLog::warn(QStringLiteral("boot"), QStringLiteral("package version unreadable"), describeError(error));
    } catch (...) {
        AppLog::warn(QStringLiteral("boot"), QStringLiteral("package version unreadable"),
                     QStringLiteral("unknown error"));
    }
    // Locked only after the reader and the logging are done, so a slow read does not hold up the
    // getters.
    std::lock_guard lock(mutex);
    loaded() = info;
}

void AppVersion::clear() {
    std::lock_guard lock(mutex);
    loaded().reset();
}

QString AppVersion::version() {
    const auto info = current();
    const QString text = info ? info->version.trimmed() : QString();
    return text.isEmpty() ? QStringLiteral("0.0.0") : text;
}

QString AppVersion::buildNumber() {
    const auto info = current();
    return info ? info->buildNumber.trimmed() : QString();
}

std::optional<qint64> AppVersion::buildNumberAsInt() {
    bool ok = false;
    const qint64 number = buildNumber().toLongLong(&ok);
    // toLongLong clears ok for text that is not a whole number: "42" gives 42, while "", "1.2" and
    // "0" give none.
    if (!ok || number < 1) return std::nullopt;
    return number;
}

QString AppVersion::display() {
    const QString build = buildNumber();
    return build.isEmpty() ? version() : version() + QStringLiteral(" (") + build + u')';
}

QString AppVersion::withSha(const QString& text) {
    const QString id = buildId();
    return id.isEmpty() ? text : text + QStringLiteral(" \u00B7 ") + id;
}

QString AppVersion::displayWithSha() {
    return withSha(display());
}

}  // namespace vyk
