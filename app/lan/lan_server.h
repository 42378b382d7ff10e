#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include "lan/lan_peer_policy.h"
#include "lan/lan_server_info.h"

class QSocketNotifier;
class QTimer;
class QUdpSocket;
struct MHD_Daemon;
struct MHD_Connection;

namespace vyk {

class LanRequestWorker;
class LanRouter;
class LocalTableOrderStore;

/// Where one beacon goes: sent from a socket bound to `from` (the address it
/// announces) to `to` on the beacon port.
struct LanBeaconRoute {
    QHostAddress from;
    QHostAddress to;
};

/// The serving terminal's order server: the routes of LanRouter over HTTP on
/// libmicrohttpd, driven from this thread's event loop, and a periodic UDP
/// beacon by which clients find it.
///
/// A peer outside the policy is refused as it connects, before anything is
/// read; bodies are capped at 2 MiB (a longer declared length is answered 413
/// before any of it is read, a chunked body passing the cap is cut off),
/// header memory at 16 KiB, and connections per address and idle time are
/// limited.
class LanServer : public QObject {
    Q_OBJECT
public:
    using TokenSource = std::function<QCoro::Task<std::int64_t>()>;

    struct Options {
        quint16 port = kLanServerPort;
        QHostAddress bindAddress = QHostAddress::AnyIPv4;
        quint16 beaconPort = kLanBeaconPort;
        /// Empty: one route per broadcast-capable IPv4 address, to its
        /// broadcast address.
        std::vector<LanBeaconRoute> beaconRoutes;
        std::chrono::milliseconds beaconInterval{5000};
        QString hostName;                     ///< empty: the machine's host name
        std::optional<LanPeerPolicy> policy;  ///< none: LanPeerPolicy::localNetwork()
    };

    /// With a `worker`, requests are answered on its thread (in the order
    /// they came); without one, on this thread as they arrive.
    LanServer(std::shared_ptr<LocalTableOrderStore> store, TokenSource posToken, Options options,
              std::shared_ptr<LanRequestWorker> worker = nullptr);
    ~LanServer() override;

    /// Binds the listener (5 tries 200 ms apart) and starts the beacon. A
    /// start while another is binding waits for that one; when running it
    /// completes at once. Throws when the port cannot be bound.
    QCoro::Task<void> start();
    /// Stops the listener and the beacon; safe at any time, also twice.
    void stop();

    bool isRunning() const { return _daemon != nullptr; }
    /// The bound port (the chosen one when the options asked for port 0).
    quint16 port() const { return _boundPort; }

    /// The beacon routes of this machine: each broadcast-capable IPv4
    /// address to its broadcast address.
    static std::vector<LanBeaconRoute> broadcastRoutes();
    /// Sends one beacon on every route now.
    void sendBeacons();

Q_SIGNALS:
    void startSettled();

private:
    struct Connection;

    QCoro::Task<void> bind();
    MHD_Daemon* openDaemon();
    void startBeacon();
    void pump();
    void scheduleTimeout();
    void dispatch(MHD_Connection* connection, Connection* state);
    QCoro::Task<void> answer(MHD_Connection* connection, Connection* state);

    friend struct LanServerCallbacks;

    std::shared_ptr<LocalTableOrderStore> _store;
    TokenSource _posToken;
    Options _options;
    std::unique_ptr<LanRouter> _router;
    std::shared_ptr<LanRequestWorker> _worker;
    std::optional<std::int64_t> _token;
    MHD_Daemon* _daemon = nullptr;
    quint16 _boundPort = 0;
    bool _starting = false;
    /// While the daemon stops, a request is answered at once: no connection
    /// may be asleep when it goes.
    bool _stopping = false;
    std::uint64_t _generation = 0;
    std::exception_ptr _startError;
    QPointer<QSocketNotifier> _notifier;
    QPointer<QTimer> _timeout;
    QPointer<QTimer> _beaconTimer;
    std::vector<QPointer<QUdpSocket>> _beaconSockets;
    std::set<Connection*> _suspended;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vyk
