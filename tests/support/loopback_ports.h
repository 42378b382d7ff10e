#pragma once

// Ports of 127.0.0.1 that stay a test's own. A port found by binding port 0
// and letting it go is free only at that moment: any socket bound since (a
// beacon sender, an outgoing connection) may have been given the same
// number by the time the test's server binds it.
#include <QtGlobal>
#include <utility>

namespace vyk::test {

/// A TCP port of 127.0.0.1 where every connection is refused while this
/// lives: a socket holds it bound and never listens, so neither a listener
/// nor a port the system picks for another socket can take it.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

    quint16 port() const { return _port; }

private:
    int _socket = -1;
    quint16 _port = 0;
};

/// Two ports of 127.0.0.1 for servers a test starts later: `tcp()` for a
/// listener, `udp()` for a datagram receiver. No other socket takes them in
/// between: they lie outside the range the system picks ports from (binds
/// to port 0, outgoing connections), and while this lives a socket of the
/// other protocol holds each number (a UDP socket on `tcp()`, a TCP socket
/// on `udp()`), so another reservation, in this process or another test's,
/// skips them. Both are 0 when none could be had.
class ReservedLoopbackPorts {
public:
    ReservedLoopbackPorts();
    ~ReservedLoopbackPorts();
    ReservedLoopbackPorts(const ReservedLoopbackPorts&) = delete;
    ReservedLoopbackPorts& operator=(const ReservedLoopbackPorts&) = delete;

    quint16 tcp() const { return _tcp; }
    quint16 udp() const { return _udp; }

    /// The range the system picks ports from, as it says now (first, last).
    static std::pair<quint16, quint16> systemPortRange();

private:
    bool reserve(quint16 even);
    void release();

    int _tcpHolder = -1;  ///< a UDP socket on tcp()
    int _udpHolder = -1;  ///< a TCP socket on udp()
    quint16 _tcp = 0;
    quint16 _udp = 0;
};

}  // namespace vyk::test
