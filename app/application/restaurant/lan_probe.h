#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "lan/lan_server_info.h"

namespace vyk {

/// How the LAN set-up dialog reaches the order servers: a ping of one host
/// and a search by beacon. Holds nothing.
class LanProbe {
public:
    virtual ~LanProbe() = default;
    virtual QCoro::Task<bool> ping(QString host, std::optional<QString> accountId,
                                   std::optional<QString> locationId) const;
    virtual QCoro::Task<std::vector<LanServerInfo>> discover(QString accountId, QString locationId,
                                                             std::function<void(const LanServerInfo&)> onFound) const;
};

}  // namespace vyk
