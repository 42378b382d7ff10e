#pragma once

#include <utility>
#include <vector>

#include <QHostAddress>

namespace vyk {

/// Which peers the order server talks to: addresses inside one of the trusted
/// subnets. The default trusts loopback and the subnets of the machine's own
/// IPv4 addresses, so only terminals of the local network reach the orders.
class LanPeerPolicy {
public:
    using Subnet = std::pair<QHostAddress, int>;

    explicit LanPeerPolicy(std::vector<Subnet> subnets) : _subnets(std::move(subnets)) {}
    /// Loopback and the subnets of the machine's IPv4 interfaces.
    static LanPeerPolicy localNetwork();

    bool allows(const QHostAddress& peer) const;

private:
    std::vector<Subnet> _subnets;
};

}  // namespace vyk
