#include "lan/lan_server.h"

#include <sys/socket.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <microhttpd.h>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QTimer>
#include <QUdpSocket>

#include "domain/log.h"
#include "lan/lan_request_worker.h"
#include "lan/lan_router.h"
#include "lan/local_table_order_store.h"

namespace vyk {

namespace {

constexpr int kBindAttempts = 5;
constexpr auto kBindPause = std::chrono::milliseconds(200);
constexpr unsigned kHeaderMemory = 16 * 1024;
constexpr unsigned kConnectionsPerAddress = 32;
constexpr unsigned kConnections = 128;
constexpr unsigned kIdleSeconds = 30;

QHostAddress addressOf(const struct sockaddr* address) {
    if (address && address->sa_family == AF_INET) return QHostAddress(address);
    return {};
}

/// Keeps the path as sent: ids are decoded segment by segment by the router.
size_t keepEscaped(void*, struct MHD_Connection*, char* text) {
    return std::strlen(text);
}

}  // namespace

/// One request while it is read and answered.
struct LanServer::Connection {
    LanRequest request;
    MHD_Connection* connection = nullptr;
    qint64 expectedLength = -1;  // from Content-Length; -1 when not sent
    bool tooLarge = false;
    bool dispatched = false;
    /// Handed to the request worker, which may store it whatever happens here.
    bool handedOver = false;
    /// Closed without a reply: the server stopped while the worker had it, so
    /// whether it was stored is not known here.
    bool dropped = false;
    std::optional<LanReply> reply;
};

struct LanServerCallbacks {
    /// Small replies go out at once: no wait for the peer's delayed
    /// acknowledgement of the headers before the body is sent.
    static void onConnection(void*, MHD_Connection* connection, void**, enum MHD_ConnectionNotificationCode code) {
        if (code != MHD_CONNECTION_NOTIFY_STARTED) return;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (!info) return;
        const int on = 1;
        setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }

    /// A client that writes a request in pieces without TCP_NODELAY (Qt's
    /// network access manager sends bodies past 16 KB in a second write)
    /// holds the next piece until the last one is acknowledged, while this
    /// side delays its acknowledgement for a reply to ride on: ~40 ms lost
    /// per request. While more of the request is due, acknowledge at once.
    static void acknowledgeNow(MHD_Connection* connection) {
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
#ifdef TCP_QUICKACK  // Linux only; elsewhere the delay stays
        if (!info) return;
        const int on = 1;
        setsockopt(info->connect_fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
        (void)info;
#endif
    }

    static bool awaitsMoreBody(const LanServer::Connection& state) {
        return state.expectedLength < 0 || state.request.body.size() < state.expectedLength;
    }

    static MHD_Result onAccept(void* self, const struct sockaddr* address, socklen_t) {
        auto* server = static_cast<LanServer*>(self);
        return server->_router->allows(addressOf(address)) ? MHD_YES : MHD_NO;
    }

    static MHD_Result queue(MHD_Connection* connection, const LanReply& reply) {
        MHD_Response* response = MHD_create_response_from_buffer(
            static_cast<size_t>(reply.body.size()), const_cast<char*>(reply.body.constData()), MHD_RESPMEM_MUST_COPY);
        if (!response) return MHD_NO;
        if (!reply.contentType.isEmpty())
            MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
        const MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
        MHD_destroy_response(response);
        return result;
    }

    /// 413 with "Connection: close"; where the daemon cannot reply in the
    /// middle of a body, the connection is closed without one.
    static MHD_Result refuseTooLarge(MHD_Connection* connection) {
        MHD_Response* response = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        if (!response) return MHD_NO;
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
        const MHD_Result result = MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, response);
        MHD_destroy_response(response);
        return result;
    }

    static MHD_Result onQueryValue(void* cls, enum MHD_ValueKind, const char* key, const char* value) {
        auto* state = static_cast<LanServer::Connection*>(cls);
        state->request.query.append({QString::fromUtf8(key), value ? QString::fromUtf8(value) : QString()});
        return MHD_YES;
    }

    static MHD_Result onRequest(void* self, MHD_Connection* connection, const char* url, const char* method,
                                const char*, const char* uploadData, size_t* uploadSize, void** context) {
        auto* server = static_cast<LanServer*>(self);
        auto* state = static_cast<LanServer::Connection*>(*context);
        if (!state) {
            state = new LanServer::Connection;
            *context = state;
            state->request.method = method;
            state->request.path = url;
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            state->request.peer = addressOf(info ? info->client_addr : nullptr);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &onQueryValue, state);
            if (const char* length =
                    MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
                state->expectedLength = QByteArray(length).toLongLong();
                // Answered before the body is read: the daemon then reads
                // none of it and closes the connection after the reply.
                if (state->expectedLength > LanRouter::kBodyLimit) {
                    state->tooLarge = true;
                    return refuseTooLarge(connection);
                }
                if (state->expectedLength > 0) acknowledgeNow(connection);
            }
            return MHD_YES;
        }
        if (state->tooLarge) {
            *uploadSize = 0;  // refused already: nothing more is kept
            return MHD_YES;
        }
        if (*uploadSize != 0) {
            // A body without a length (chunked) that passes the cap: no
            // more of it is read; the connection is answered or closed now.
            if (state->request.body.size() + static_cast<qsizetype>(*uploadSize) > LanRouter::kBodyLimit) {
                state->tooLarge = true;
                state->request.body.clear();
                return refuseTooLarge(connection);
            }
            state->request.body.append(uploadData, static_cast<qsizetype>(*uploadSize));
            if (awaitsMoreBody(*state)) acknowledgeNow(connection);
            *uploadSize = 0;
            return MHD_YES;
        }
        if (state->dropped) return MHD_NO;
        if (state->reply) return queue(connection, *state->reply);
        if (!state->dispatched) {
            state->dispatched = true;
            server->dispatch(connection, state);
            if (state->reply) return queue(connection, *state->reply);
        }
        return MHD_YES;
    }

    static void onCompleted(void* self, MHD_Connection*, void** context, enum MHD_RequestTerminationCode) {
        auto* server = static_cast<LanServer*>(self);
        auto* state = static_cast<LanServer::Connection*>(*context);
        if (!state) return;
        server->_suspended.erase(state);
        delete state;
        *context = nullptr;
    }
};

LanServer::LanServer(std::shared_ptr<LocalTableOrderStore> store, TokenSource posToken, Options options,
                     std::shared_ptr<LanRequestWorker> worker)
    : _store(std::move(store)), _posToken(std::move(posToken)), _options(std::move(options)), _worker(std::move(worker)) {
    _router = std::make_unique<LanRouter>(_store, _options.policy.value_or(LanPeerPolicy::localNetwork()));
}

LanServer::~LanServer() {
    *_alive = false;
    stop();
}

QCoro::Task<void> LanServer::start() {
    if (_daemon) co_return;
    if (_starting) {
        const std::uint64_t generation = _generation;
        co_await qCoro(this, &LanServer::startSettled);
        if (generation == _generation && _startError) std::rethrow_exception(_startError);
        co_return;
    }
    _starting = true;
    _startError = nullptr;
    try {
        co_await bind();
    } catch (...) {
        _startError = std::current_exception();
    }
    _starting = false;
    Q_EMIT startSettled();
    if (_startError) std::rethrow_exception(_startError);
}

MHD_Daemon* LanServer::openDaemon() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(_options.port);
    address.sin_addr.s_addr = htonl(_options.bindAddress.toIPv4Address());
    return MHD_start_daemon(MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME, _options.port, &LanServerCallbacks::onAccept,
                            this, &LanServerCallbacks::onRequest, this, MHD_OPTION_SOCK_ADDR, &address,
                            MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(kHeaderMemory),
                            MHD_OPTION_PER_IP_CONNECTION_LIMIT, kConnectionsPerAddress, MHD_OPTION_CONNECTION_LIMIT,
                            kConnections, MHD_OPTION_CONNECTION_TIMEOUT, kIdleSeconds, MHD_OPTION_UNESCAPE_CALLBACK,
                            &keepEscaped, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &LanServerCallbacks::onCompleted, this,
                            MHD_OPTION_NOTIFY_CONNECTION, &LanServerCallbacks::onConnection, this, MHD_OPTION_END);
}

QCoro::Task<void> LanServer::bind() {
    const std::uint64_t generation = ++_generation;
    const std::shared_ptr<bool> alive = _alive;
    MHD_Daemon* daemon = nullptr;
    for (int attempt = 1; attempt <= kBindAttempts; ++attempt) {
        daemon = openDaemon();
        if (daemon || attempt == kBindAttempts) break;
        co_await QCoro::sleepFor(kBindPause);
        if (!*alive) co_return;
        if (generation != _generation) co_return;  // stopped while binding
    }
    if (!daemon) throw std::runtime_error("lan server could not bind port " + std::to_string(_options.port));
    if (generation != _generation) {
        MHD_stop_daemon(daemon);
        co_return;
    }
    _daemon = daemon;
    const MHD_DaemonInfo* portInfo = MHD_get_daemon_info(_daemon, MHD_DAEMON_INFO_BIND_PORT);
    _boundPort = portInfo ? portInfo->port : _options.port;
    const MHD_DaemonInfo* epollInfo = MHD_get_daemon_info(_daemon, MHD_DAEMON_INFO_EPOLL_FD);
    _notifier = new QSocketNotifier(epollInfo->epoll_fd, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, [this] { pump(); });
    _timeout = new QTimer(this);
    _timeout->setSingleShot(true);
    connect(_timeout, &QTimer::timeout, this, [this] { pump(); });
    scheduleTimeout();
    startBeacon();
}

void LanServer::pump() {
    if (!_daemon) return;
    // Work that is ready at once (a reply to send) is done now, not one
    // timer turn later.
    MHD_UNSIGNED_LONG_LONG wait = 0;
    int rounds = 0;
    do {
        MHD_run(_daemon);
    } while (++rounds < 8 && MHD_get_timeout(_daemon, &wait) == MHD_YES && wait == 0);
    scheduleTimeout();
}

void LanServer::scheduleTimeout() {
    if (!_daemon || !_timeout) return;
    MHD_UNSIGNED_LONG_LONG wait = 0;
    if (MHD_get_timeout(_daemon, &wait) == MHD_YES)
        _timeout->start(static_cast<int>(std::min<MHD_UNSIGNED_LONG_LONG>(wait, 60000)));
    else
        _timeout->stop();
}

void LanServer::dispatch(MHD_Connection* connection, Connection* state) {
    if (_stopping) {
        state->reply = LanReply{503, {}, {}};
        return;
    }
    if (_token && !_worker) {
        state->reply = _router->route(state->request, *_token);
        return;
    }
    // The connection sleeps while the POS token (only the first request
    // waits for it) or the worker's answer is awaited.
    MHD_suspend_connection(connection);
    state->connection = connection;
    _suspended.insert(state);
    answer(connection, state);
}

QCoro::Task<void> LanServer::answer(MHD_Connection* connection, Connection* state) {
    const std::shared_ptr<bool> alive = _alive;
    const std::uint64_t generation = _generation;
    std::optional<std::int64_t> token = _token;
    if (!token) {
        try {
            token = co_await _posToken();
        } catch (const std::exception& error) {
            log::error(log::tag::lan, QStringLiteral("lan request failed"), QString::fromUtf8(error.what()));
        }
        if (!*alive || generation != _generation || !_suspended.contains(state)) co_return;
        if (token) _token = token;
    }
    LanReply reply{500, QByteArrayLiteral("lan request failed"), "text/plain; charset=utf-8"};
    if (token && _worker) {
        // The worker keeps what it needs alive: this server may go meanwhile.
        std::shared_ptr<LanRequestWorker> worker = _worker;
        LanRequest request = state->request;
        const std::int64_t posToken = *token;
        state->handedOver = true;
        reply = co_await worker->route(std::move(request), posToken);
        if (!*alive || generation != _generation || !_suspended.contains(state)) co_return;
    } else if (token) {
        reply = _router->route(state->request, *token);
    }
    state->reply = std::move(reply);
    _suspended.erase(state);
    MHD_resume_connection(connection);
    QTimer::singleShot(0, this, [this] { pump(); });
}

void LanServer::stop() {
    ++_generation;
    if (_beaconTimer) delete _beaconTimer.data();
    for (auto& socket : _beaconSockets)
        if (socket) delete socket.data();
    _beaconSockets.clear();
    if (_notifier) delete _notifier.data();
    if (_timeout) delete _timeout.data();
    if (_daemon) {
        // A suspended connection must be woken before the daemon goes, and
        // a request read in this last turn must not be put to sleep.
        _stopping = true;
        for (Connection* state : std::exchange(_suspended, {})) {
            // A request the worker has may still be stored: a refusal would
            // tell the client it was not, so its connection closes unanswered
            // and the client learns the outcome by sending it again.
            if (state->handedOver) {
                state->dropped = true;
            } else {
                state->reply = LanReply{503, {}, {}};
            }
            MHD_resume_connection(state->connection);
        }
        MHD_run(_daemon);
        MHD_Daemon* daemon = std::exchange(_daemon, nullptr);
        MHD_stop_daemon(daemon);
        _stopping = false;
    }
    _boundPort = 0;
    if (_starting) {
        _starting = false;
        Q_EMIT startSettled();
    }
}

std::vector<LanBeaconRoute> LanServer::broadcastRoutes() {
    std::vector<LanBeaconRoute> routes;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::CanBroadcast) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.broadcast().isNull()) continue;
            routes.push_back({entry.ip(), entry.broadcast()});
        }
    }
    return routes;
}

void LanServer::startBeacon() {
    _beaconTimer = new QTimer(this);
    connect(_beaconTimer, &QTimer::timeout, this, [this] { sendBeacons(); });
    _beaconTimer->start(_options.beaconInterval);
}

void LanServer::sendBeacons() {
    const std::vector<LanBeaconRoute> routes =
        _options.beaconRoutes.empty() ? broadcastRoutes() : _options.beaconRoutes;
    for (auto& socket : _beaconSockets)
        if (socket) delete socket.data();
    _beaconSockets.clear();
    const QString host = _options.hostName.isEmpty() ? QHostInfo::localHostName() : _options.hostName;
    for (const LanBeaconRoute& route : routes) {
        auto* socket = new QUdpSocket(this);
        _beaconSockets.emplace_back(socket);
        if (!socket->bind(route.from, 0)) {
            log::warn(log::tag::lan, QStringLiteral("lan broadcast failed"), socket->errorString());
            continue;
        }
        const LanServerInfo info{host, route.from.toString(), _store->accountId(), _store->locationId()};
        socket->writeDatagram(info.beacon().toUtf8(), route.to, _options.beaconPort);
    }
}

}  // namespace vyk
