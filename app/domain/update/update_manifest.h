#pragma once

#include <cstdint>
#include <map>

#include <QStringList>
#include <QUrl>

#include "domain/json_fwd.h"
#include "domain/update/app_release.h"
#include "domain/update/update_platform.h"

namespace vyk {

/// The release manifest: per platform the newest release, and a problem text
/// for every platform entry that could not be used.
struct UpdateManifest {
    std::map<UpdatePlatform, AppRelease> releases{};
    QStringList problems{};  ///< "windows: not an object", "ios: missing or malformed field", …

    /// Never throws for bad content. A manifest not fetched over https is
    /// refused as a whole: no releases and one problem.
    static UpdateManifest parse(const Json& document, const QUrl& manifestUrl);

    /// unknown for a running build of 0 or less; upToDate without a release
    /// for the platform or when the build is current; required below the
    /// release's minimum build; available otherwise.
    UpdateVerdict verdict(UpdatePlatform platform, std::int64_t runningBuild) const;
};

}  // namespace vyk
