/*
 * Finds order servers on the local network by listening for their UDP beacons, and checks a known
 * one over HTTP. Both kinds of search share one listening loop and differ in the callback they
 * give it: the list search collects matches until time runs out, the single search stops at the
 * first match. A port that cannot be bound is logged and otherwise looks like finding nothing.
 */
#include "lan/lan_discovery.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include "lan/lan_http_client.h"
#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

namespace {


bool sameAddress(const QHostAddress& sender, const QString& announced) {
    bool isIpv4 = false;
    const quint32 v4 = sender.toIPv4Address(&isIpv4);
    const QHostAddress plain = isIpv4 ? QHostAddress(v4) : sender;
    return plain == QHostAddress(announced);
}

/// Listens for beacons until `done` says stop or the time is up; each genuine
/// one (from the address it announces) goes to `onBeacon`.
QCoro::Task<bool> listen(const LanDiscoveryOptions& options,
                         const std::function<bool(const LanServerInfo&)>& onBeacon) {
    QUdpSocket socket;
    // Sharing the port lets several listeners on one machine bind it together. False means that
    // listening never began, not that no server answered.
    if (!socket.bind(options.listenAddress, options.port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
        co_return false;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(options.duration);
    bool finished = false;
    while (!finished && deadline.isActive()) {
        // Empties the queue before waiting, since readyRead is not emitted again while earlier
        // datagrams remain unread.
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = socket.receiveDatagram();
            const auto info = LanServerInfo::tryParse(QString::fromUtf8(datagram.data()));
            if (!info || !sameAddress(datagram.senderAddress(), info->ip)) continue;
            if (onBeacon(*info)) {
                finished = true;
                break;
            }
        }
        if (finished) break;
        // remainingTime() is 0 when the timer is overdue and -1 when it is stopped; the floor of 1
        // ms keeps the wait short and finite. With 250 ms left, the wait ends after 250 ms at the
        // latest, and the loop condition then decides.
        const auto remaining = std::chrono::milliseconds(std::max(1, deadline.remainingTime()));
        co_await qCoro(&socket, &QUdpSocket::readyRead, remaining);
    }
    socket.close();
    co_return true;
}

}  // namespace

// Loopback and link-local addresses are left out; the rest lets discoverLanServers skip beacons
// sent by this machine.
std::set<QString> ownLanAddresses() {
    std::set<QString> addresses;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.isLoopback() || address.isLinkLocal()) continue;
        addresses.insert(address.toString());
    }
    return addresses;
}

QCoro::Task<std::vector<LanServerInfo>> discoverLanServers(QString accountId, QString locationId,
                                                           std::function<void(const LanServerInfo&)> onFound,
                                                           LanDiscoveryOptions options) {
    const std::set<QString> own = options.ownAddresses.value_or(ownLanAddresses());
    std::vector<LanServerInfo> found;
    // Returning false in every case keeps the loop listening for the full duration. Capturing by
    // reference works because this coroutine's frame outlives the awaited listen().
    const std::function<bool(const LanServerInfo&)> onBeacon = [&](const LanServerInfo& info) {
        if (info.accountId != accountId || info.locationId != locationId || own.contains(info.ip)) return false;
        // Beacons may repeat, so each address is kept once: a second one from the same IP neither
        // adds an entry nor calls onFound again.
        for (const LanServerInfo& known : found)
            if (known.ip == info.ip) return false;
        found.push_back(info);
        if (onFound) onFound(info);
        return false;
    };
    const bool listened = co_await listen(options, onBeacon);
    if (!listened) log::warn(log::tag::lan, QStringLiteral("lan discovery listen failed"));
    co_return found;
}

QCoro::Task<std::vector<LanServerInfo>> discoverLanServers(QString accountId, QString locationId,
                                                           std::function<void(const LanServerInfo&)> onFound) {
    return discoverLanServers(std::move(accountId), std::move(locationId), std::move(onFound), LanDiscoveryOptions{});
}

QCoro::Task<std::optional<QString>> discoverLanServer(std::optional<QString> accountId,
                                                      std::optional<QString> locationId) {
    return discoverLanServer(std::move(accountId), std::move(locationId),
                             LanDiscoveryOptions{.duration = std::chrono::seconds(4)});
}

QCoro::Task<std::optional<QString>> discoverLanServer(std::optional<QString> accountId,
                                                      std::optional<QString> locationId, LanDiscoveryOptions options) {
    std::optional<QString> address;
    // An absent id matches any server. Unlike the list search, this one does not exclude the
    // machine's own addresses.
    const std::function<bool(const LanServerInfo&)> onBeacon = [&](const LanServerInfo& info) {
        if (accountId && info.accountId != *accountId) return false;
        if (locationId && info.locationId != *locationId) return false;
        address = info.ip;
        return true;
    };
    const bool listened = co_await listen(options, onBeacon);
    if (!listened) log::warn(log::tag::lan, QStringLiteral("lan probe failed"));
    co_return address;
}

// True only if the reply is JSON with "ok" set to true and each id given matches. An exception
// from the request, such as a failed connection, is logged and becomes false.
QCoro::Task<bool> pingLanServer(QString host, quint16 port, std::optional<QString> accountId,
                                std::optional<QString> locationId) {
    host = host.trimmed();
    if (host.isEmpty()) co_return false;
    try {
        // The client that carries the orders, so a ping meets the server as
        // they do (and follows no redirect elsewhere either).
        const auto http = LanHttpClient::create({.host = host,
                                                 .port = port,
                                                 .connectTimeout = std::chrono::seconds(3),
                                                 .receiveTimeout = std::chrono::seconds(3)});
        const HttpResponse response = co_await http->get(QStringLiteral("qj/ping"));
        const auto body = json::parse(response.bodyText());
        if (!body) {
            log::warn(log::tag::lan, QStringLiteral("ping response not json"));
            co_return false;
        }
        // The type is tested first because get<bool>() throws on other types; a reply with "ok": 1
        // therefore counts as a plain no.
        const Json& ok = json::member(*body, "ok");
        if (!ok.is_boolean() || !ok.get<bool>()) co_return false;
        if (accountId && json::textOr(json::member(*body, "accountId")) != *accountId) co_return false;
        if (locationId && json::textOr(json::member(*body, "locationId")) != *locationId) co_return false;
        co_return true;
    } catch (const std::exception& error) {
        log::warn(log::tag::lan, QStringLiteral("lan ping failed"), QString::fromUtf8(error.what()));
    }
    co_return false;
}

}  // namespace vyk
