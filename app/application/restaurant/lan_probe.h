#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "lan/lan_discovery.h"
#include "lan/lan_server_info.h"

namespace vyk {

/// How the LAN set-up dialog and "Find server" reach the order servers: a
/// ping of one host on the client's server port, and searches by beacon where
/// the discovery options listen. Holds nothing else.
class LanProbe {
public:
    LanProbe() = default;
    /// `discovery.duration` is the set-up dialog's search; "Find server"
    /// listens `kFindDuration`, or that duration when it is shorter.
    LanProbe(quint16 serverPort, LanDiscoveryOptions discovery)
        : _serverPort(serverPort), _discovery(std::move(discovery)) {}
    virtual ~LanProbe() = default;

    static constexpr std::chrono::milliseconds kFindDuration{4000};

    virtual QCoro::Task<bool> ping(QString host, std::optional<QString> accountId,
                                   std::optional<QString> locationId) const;
    virtual QCoro::Task<std::vector<LanServerInfo>> discover(QString accountId, QString locationId,
                                                             std::function<void(const LanServerInfo&)> onFound) const;
    /// The address of the first server of the account and store heard; an
    /// empty account or store (signed out) takes any server's.
    virtual QCoro::Task<std::optional<QString>> findServer(QString accountId, QString locationId) const;

    quint16 serverPort() const { return _serverPort; }
    const LanDiscoveryOptions& discoveryOptions() const { return _discovery; }

private:
    quint16 _serverPort = kLanServerPort;
    LanDiscoveryOptions _discovery{};
};

}  // namespace vyk
