#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QString>

#include "lan/lan_server_info.h"

namespace vyk {

/// Where and how long a discovery listens.
struct LanDiscoveryOptions {
    QHostAddress listenAddress = QHostAddress::AnyIPv4;
    quint16 port = kLanBeaconPort;
    std::chrono::milliseconds duration{10000};
    /// None: this machine's addresses (its own beacons are ignored).
    std::optional<std::set<QString>> ownAddresses = std::nullopt;
};

/// The servers of the account and store heard within the duration, in the
/// order first heard; `onFound` is told of each at once. A beacon counts only
/// when it comes from the address it announces, so a peer cannot point
/// clients at another machine.
QCoro::Task<std::vector<LanServerInfo>> discoverLanServers(QString accountId, QString locationId,
                                                           std::function<void(const LanServerInfo&)> onFound,
                                                           LanDiscoveryOptions options);
/// With the default options (overloads, not default arguments: g++ 12
/// destroys an aggregate built in the caller's co_await twice).
QCoro::Task<std::vector<LanServerInfo>> discoverLanServers(QString accountId, QString locationId,
                                                           std::function<void(const LanServerInfo&)> onFound);

/// The address of the first server heard (4 s by default), or none. With an
/// account and store, only their servers count.
QCoro::Task<std::optional<QString>> discoverLanServer(std::optional<QString> accountId,
                                                      std::optional<QString> locationId, LanDiscoveryOptions options);
QCoro::Task<std::optional<QString>> discoverLanServer(std::optional<QString> accountId = std::nullopt,
                                                      std::optional<QString> locationId = std::nullopt);

/// Whether an order server answers at the host with "ok" true (and, when
/// given, the same account and store). Never throws.
QCoro::Task<bool> pingLanServer(QString host, quint16 port = kLanServerPort,
                                std::optional<QString> accountId = std::nullopt,
                                std::optional<QString> locationId = std::nullopt);

/// The texts of this machine's addresses (no loopback or link-local ones).
std::set<QString> ownLanAddresses();

}  // namespace vyk
