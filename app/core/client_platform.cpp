#include "core/client_platform.h"

#include "core/app_version.h"

namespace vyk {

QString ClientPlatform::clientHeaderFor(const QString& version, const QString& buildId) {
    // The platform word is the one the web services know this client by.
    QString header = QStringLiteral("vyk-pos/") + version + QStringLiteral(" (windows");
    if (!buildId.isEmpty()) header += QStringLiteral("; ") + buildId;
    return header + u')';
}

QString ClientPlatform::clientHeaderFor(const QString& version) {
    return clientHeaderFor(version, AppVersion::buildId());
}

QString ClientPlatform::clientHeader() {
    return clientHeaderFor(AppVersion::version());
}

}  // namespace vyk
