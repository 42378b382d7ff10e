#pragma once

#include <cstdint>
#include <optional>

#include <QString>
#include <QUrl>

#include "domain/json_fwd.h"
#include "domain/update/update_platform.h"

namespace vyk {

/// The newest release for one platform, as the release manifest lists it.
struct AppRelease {
    UpdatePlatform platform = UpdatePlatform::windows;
    QString version{};           ///< trimmed
    std::int64_t build = 0;      ///< above 0
    std::int64_t minBuild = 0;   ///< lowest build that may keep running; 0 when not given
    QString notes{};             ///< trimmed; "" when not given
    std::optional<QUrl> file{};  ///< windows: the installer, always https
    std::int64_t size = 0;       ///< windows: installer size in bytes
    QString sha256{};            ///< windows: 64 lower-case hexadecimal digits
    std::optional<QUrl> url{};   ///< other platforms: store or download page

    /// "1.4.0 (12)".
    QString display() const;

    /// The release in one platform entry of the manifest, or nullopt when a
    /// field is missing or malformed. JSON integers must be integers (59.0 or
    /// "59" is no build number). The installer address is resolved against
    /// `manifestUrl` and must be https.
    static std::optional<AppRelease> tryParse(UpdatePlatform platform, const Json& entry, const QUrl& manifestUrl);
};

}  // namespace vyk
