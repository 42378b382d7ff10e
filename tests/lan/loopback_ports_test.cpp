// Ports a test reserves on 127.0.0.1 for servers it starts later, and the
// port where connections are refused: no other socket is given them
// meanwhile.
#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "support/loopback_ports.h"

namespace vyk::test {
namespace {

TEST(LoopbackPortsTest, ReservedPortsAreNeverGivenToAnotherSocketAndTheServersStillBindThem) {
    const auto [first, last] = ReservedLoopbackPorts::systemPortRange();
    const ReservedLoopbackPorts one;
    const ReservedLoopbackPorts two;
    const std::vector<quint16> reserved{one.tcp(), one.udp(), two.tcp(), two.udp()};
    for (const quint16 port : reserved) {
        ASSERT_NE(port, 0);
        EXPECT_TRUE(port < first || port > last) << port << " is one the system may give any socket";
    }
    EXPECT_EQ(std::set<quint16>(reserved.begin(), reserved.end()).size(), 4u) << "two reservations share no port";

    // Sockets bound to port 0 meanwhile, as a beacon's senders and outgoing
    // connections are, get other ports.
    std::vector<std::unique_ptr<QAbstractSocket>> others;
    for (int k = 0; k < 200; ++k) {
        auto udp = std::make_unique<QUdpSocket>();
        ASSERT_TRUE(udp->bind(QHostAddress::LocalHost, 0));
        auto tcp = std::make_unique<QTcpSocket>();
        ASSERT_TRUE(tcp->bind(QHostAddress::LocalHost, 0));
        for (const auto* socket : {static_cast<QAbstractSocket*>(udp.get()), static_cast<QAbstractSocket*>(tcp.get())})
            EXPECT_EQ(std::count(reserved.begin(), reserved.end(), socket->localPort()), 0);
        others.push_back(std::move(udp));
        others.push_back(std::move(tcp));
    }

    // The servers bind them as the order server and the beacon's listener do.
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost, one.tcp())) << server.errorString().toStdString();
    QUdpSocket listener;
    EXPECT_TRUE(
        listener.bind(QHostAddress::LocalHost, one.udp(), QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        << listener.errorString().toStdString();
}

TEST(LoopbackPortsTest, AClosedPortRefusesConnectionsAndNoListenerTakesIt) {
    const ClosedLoopbackPort closed;
    ASSERT_NE(closed.port(), 0);
    QTcpServer squatter;
    EXPECT_FALSE(squatter.listen(QHostAddress::LocalHost, closed.port()));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, closed.port());
    EXPECT_FALSE(socket.waitForConnected(5000));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

}  // namespace
}  // namespace vyk::test
