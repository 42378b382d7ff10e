/*
 * Passes each question on to the discovery functions, adding the server port or the listening
 * options this probe was built with. Nothing is kept between calls, so they can come in any order.
 */
#include "application/restaurant/lan_probe.h"

#include <algorithm>

namespace vyk {

QCoro::Task<bool> LanProbe::ping(QString host, std::optional<QString> accountId,
                                 std::optional<QString> locationId) const {
    co_return co_await pingLanServer(std::move(host), _serverPort, std::move(accountId), std::move(locationId));
}

QCoro::Task<std::vector<LanServerInfo>> LanProbe::discover(QString accountId, QString locationId,
                                                           std::function<void(const LanServerInfo&)> onFound) const {
    co_return co_await discoverLanServers(std::move(accountId), std::move(locationId), std::move(onFound), _discovery);
}

QCoro::Task<std::optional<QString>> LanProbe::findServer(QString accountId, QString locationId) const {
    LanDiscoveryOptions options = _discovery;
    // Caps only this local copy: a configured search of 10 s is cut to 4 s here, one of 2 s stays
    // 2 s, and `_discovery` keeps its full duration for discover().
    options.duration = std::min(options.duration, kFindDuration);
    // Signed out, any server's beacon counts.
    std::optional<QString> account = accountId.isEmpty() ? std::nullopt : std::optional<QString>(accountId);
    std::optional<QString> location = locationId.isEmpty() ? std::nullopt : std::optional<QString>(locationId);
    co_return co_await discoverLanServer(std::move(account), std::move(location), std::move(options));
}

}  // namespace vyk
