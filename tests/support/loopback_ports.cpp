#include "support/loopback_ports.h"

#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vyk::test {

namespace {

/// A socket of `type` bound to 127.0.0.1:`port` (0: one the system picks),
/// without address reuse; -1 when the port is taken.
int boundSocket(int type, quint16 port) {
    const int socket = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (socket < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

quint16 portOf(int socket) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

/// Whether `port` of `type` can be bound now (the socket is let go at once).
bool bindable(int type, quint16 port) {
    const int socket = boundSocket(type, port);
    if (socket < 0) return false;
    ::close(socket);
    return true;
}

}  // namespace

ClosedLoopbackPort::ClosedLoopbackPort() {
    _socket = boundSocket(SOCK_STREAM, 0);
    if (_socket >= 0) _port = portOf(_socket);
}

ClosedLoopbackPort::~ClosedLoopbackPort() {
    if (_socket >= 0) ::close(_socket);
}

std::pair<quint16, quint16> ReservedLoopbackPorts::systemPortRange() {
    // Linux's default when the file cannot be read.
    std::pair<quint16, quint16> range{32768, 60999};
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (!file.open(QIODevice::ReadOnly)) return range;
    const QStringList parts = QString::fromLatin1(file.readAll()).simplified().split(u' ');
    bool firstOk = false;
    bool lastOk = false;
    const uint first = parts.value(0).toUInt(&firstOk);
    const uint last = parts.value(1).toUInt(&lastOk);
    if (firstOk && lastOk && first <= last && last <= 65535) range = {quint16(first), quint16(last)};
    return range;
}

ReservedLoopbackPorts::ReservedLoopbackPorts() {
    // Even numbers from 20000 up to the system's range, or above it: each
    // pair (n, n + 1) is reserved whole, so two reservations never share one.
    const auto [first, last] = systemPortRange();
    std::vector<std::pair<int, int>> spans;
    if (first > 20000 + 256) spans.emplace_back(20000, first);
    if (int(last) + 1 + 256 < 65536) spans.emplace_back(int(last) + 1, 65536);
    for (const auto& span : spans) {
        const int pairs = (span.second - span.first) / 2 - 1;
        const int start = int(QRandomGenerator::global()->bounded(pairs));
        // A bounded walk: most tries succeed at once.
        for (int k = 0; k < std::min(pairs, 512); ++k) {
            const int even = (span.first + 1) / 2 * 2 + 2 * ((start + k) % pairs);
            if (reserve(quint16(even))) return;
        }
    }
}

ReservedLoopbackPorts::~ReservedLoopbackPorts() {
    release();
}

bool ReservedLoopbackPorts::reserve(quint16 even) {
    const quint16 odd = even + 1;
    _tcpHolder = boundSocket(SOCK_DGRAM, even);
    _udpHolder = boundSocket(SOCK_STREAM, odd);
    if (_tcpHolder < 0 || _udpHolder < 0 || !bindable(SOCK_STREAM, even) || !bindable(SOCK_DGRAM, odd)) {
        release();
        return false;
    }
    _tcp = even;
    _udp = odd;
    return true;
}

void ReservedLoopbackPorts::release() {
    if (_tcpHolder >= 0) ::close(_tcpHolder);
    if (_udpHolder >= 0) ::close(_udpHolder);
    _tcpHolder = _udpHolder = -1;
    _tcp = _udp = 0;
}

}  // namespace vyk::test
