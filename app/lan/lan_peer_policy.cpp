/*
 * Tells whether a peer's address lies in a trusted IPv4 subnet. The interfaces are read once, when
 * localNetwork() builds the list, so a subnet the machine joins later is not in an existing
 * policy.
 */
#include "lan/lan_peer_policy.h"

#include <QNetworkInterface>

namespace vyk {

LanPeerPolicy LanPeerPolicy::localNetwork() {
    std::vector<Subnet> subnets{{QHostAddress(QStringLiteral("127.0.0.0")), 8}};
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        if (!interface.flags().testFlag(QNetworkInterface::IsUp)) continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.ip().isLoopback()) continue;
            subnets.emplace_back(entry.ip(), entry.prefixLength());
        }
    }
    return LanPeerPolicy(std::move(subnets));
}

bool LanPeerPolicy::allows(const QHostAddress& peer) const {
    bool isIpv4 = false;
    const quint32 v4 = peer.toIPv4Address(&isIpv4);
    if (!isIpv4) return false;
    const QHostAddress address(v4);
    for (const auto& [network, prefix] : _subnets)
        if (address.isInSubnet(network, prefix)) return true;
    return false;
}

}  // namespace vyk
