/*
 * Joins a terminal's announcement into one colon-separated line and splits it back, telling fields
 * apart by position.
 */
#include "lan/lan_server_info.h"

#include <QStringList>

namespace vyk {

namespace {
const QString kBeaconWord = QStringLiteral("RAZEVI");
}

QString LanServerInfo::beacon() const {
    return QStringList{kBeaconWord, hostName, ip, accountId, locationId}.join(u':');
}

std::optional<LanServerInfo> LanServerInfo::tryParse(const QString& text) {
    const QStringList parts = text.trimmed().split(u':');
    // "RAZEVI:a::b:c" has five parts but an empty ip, so it gives none.
    if (parts.size() < 5 || parts[0] != kBeaconWord || parts[2].isEmpty()) return std::nullopt;
    return LanServerInfo{parts[1], parts[2], parts[3], parts[4]};
}

}  // namespace vyk
