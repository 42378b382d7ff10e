#pragma once

#include <optional>

#include <QString>

namespace vyk {

/// A serving terminal as its beacon announces it.
struct LanServerInfo {
    QString hostName;
    QString ip;
    QString accountId;
    QString locationId;

    /// "RAZEVI:host:ip:account:location".
    QString beacon() const;
    /// The announced server, or none for a text that is no beacon.
    static std::optional<LanServerInfo> tryParse(const QString& text);
    bool operator==(const LanServerInfo&) const = default;
};

/// The default ports of the order server and of its beacon.
inline constexpr quint16 kLanServerPort = 11386;
inline constexpr quint16 kLanBeaconPort = 9056;

}  // namespace vyk
