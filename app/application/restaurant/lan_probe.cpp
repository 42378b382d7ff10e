#include "application/restaurant/lan_probe.h"

#include "lan/lan_discovery.h"

namespace vyk {

QCoro::Task<bool> LanProbe::ping(QString host, std::optional<QString> accountId,
                                 std::optional<QString> locationId) const {
    co_return co_await pingLanServer(std::move(host), kLanServerPort, std::move(accountId), std::move(locationId));
}

QCoro::Task<std::vector<LanServerInfo>> LanProbe::discover(QString accountId, QString locationId,
                                                           std::function<void(const LanServerInfo&)> onFound) const {
    co_return co_await discoverLanServers(std::move(accountId), std::move(locationId), std::move(onFound));
}

}  // namespace vyk
