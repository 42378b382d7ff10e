#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace vyk {

/// What the platform says about the installed package.
struct PackageInfo {
    QString version;
    QString buildNumber;
};

/// The version of the running application, read once at start-up.
class AppVersion {
public:
    /// Reads the package information; throws when it cannot be read.
    using Reader = std::function<PackageInfo()>;

    /// Reads the package information once (the build's own when no reader is
    /// given). A failure is logged ("boot", "package version unreadable") and
    /// leaves no information.
    static void load(const Reader& reader = {});
    /// Forgets what was read (tests).
    static void clear();

    /// The version, trimmed; "0.0.0" when empty or not read.
    static QString version();
    /// The build number, trimmed; empty when not read.
    static QString buildNumber();
    /// The build number as a whole number; none when it is not one or below 1.
    static std::optional<qint64> buildNumberAsInt();
    /// version + " (" + build number + ")", or the version alone.
    static QString display();
    /// text + " · " + the build id, or the text alone when the build has none.
    static QString withSha(const QString& text);
    static QString displayWithSha();

    /// The short source revision fixed at build time; may be empty.
    static QString buildId();
    /// The package information of this build.
    static PackageInfo builtPackageInfo();
};

}  // namespace vyk
