#pragma once

#include <QByteArray>
#include <QString>

#include "data/remote/client_identification.h"

namespace vyk {

/// The client identification sent with every request to the web services
/// and the update server.
class ClientPlatform {
public:
    /// Name of the header that carries it.
    static inline const QByteArray kHeaderName = kClientHeaderName;

    /// "vyk-pos/" + version + " (windows; " + build id + ")", or without
    /// "; " and the id when `buildId` is empty.
    static QString clientHeaderFor(const QString& version, const QString& buildId);
    /// As above with this build's id.
    static QString clientHeaderFor(const QString& version);
    /// clientHeaderFor the loaded AppVersion.
    static QString clientHeader();
};

}  // namespace vyk
