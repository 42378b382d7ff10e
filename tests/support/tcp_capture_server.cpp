/*
 * Plays a network printer on real sockets, so the code under test meets true closes, resets,
 * back-pressure and silence. Accepted connections are captured, held or stalled, and a captured
 * one becomes a job once it disconnects. Apart from the saturated listener, which uses plain
 * system sockets, everything advances through Qt signals, so the event loop must run for jobs to
 * appear.
 */
#include "support/tcp_capture_server.h"
#include "support/event_waits.h"
#include "support/loopback_ports.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vyk::test {

TcpCaptureServer::TcpCaptureServer(Mode mode, QObject* parent)
    : QObject(parent), _mode(mode), _server(new QTcpServer(this)) {
    // Port 0 lets the system pick a free port, which port() then reports.
    _server->listen(QHostAddress::LocalHost, 0);
    connect(_server, &QTcpServer::newConnection, this, &TcpCaptureServer::onConnection);
}

TcpCaptureServer::TcpCaptureServer(const QHostAddress& address, quint16 port, Mode mode, QObject* parent)
    : QObject(parent), _mode(mode), _server(new QTcpServer(this)) {
    _server->listen(address, port);
    connect(_server, &QTcpServer::newConnection, this, &TcpCaptureServer::onConnection);
}

bool TcpCaptureServer::isListening() const {
    return _server->isListening();
}

TcpCaptureServer::~TcpCaptureServer() {
    for (QTcpSocket* socket : _open) socket->abort();
}

quint16 TcpCaptureServer::port() const {
    return _server->serverPort();
}

void TcpCaptureServer::onConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        socket->setParent(this);
        _open.append(socket);
        if (_mode == Mode::stall) {
            // A tiny window and a buffer we never drain: the sender stalls.
            socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
            socket->setReadBufferSize(1);
            continue;
        }
        if (_holding) {
            // Qt stops reading once its one-byte buffer is full: the end of
            // the job stays unseen until release.
            socket->setReadBufferSize(1);
            _held.append(socket);
            continue;
        }
        capture(socket);
    }
}

void TcpCaptureServer::capture(QTcpSocket* socket) {
    // The handlers below share ownership of both values, which must outlive this function.
    auto received = std::make_shared<QByteArray>();
    auto reset = std::make_shared<bool>(false);
    connect(socket, &QTcpSocket::readyRead, this, [socket, received] { received->append(socket->readAll()); });
    connect(socket, &QTcpSocket::errorOccurred, this, [reset](QAbstractSocket::SocketError error) {
        // A normal close by the peer also arrives as an error, RemoteHostClosedError, so only
        // other errors count as a reset.
        if (error != QAbstractSocket::RemoteHostClosedError) *reset = true;
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, received, reset] {
        received->append(socket->readAll());
        // Both lists grow together, before the handler runs: closedCleanly()[i] belongs to
        // jobs()[i], and the handler already sees both.
        _jobs.append(*received);
        _clean.append(!*reset);
        _open.removeAll(socket);
        // Deletion is deferred because the socket is still emitting the signal handled here.
        socket->deleteLater();
        if (_onJob) _onJob(_jobs.constLast());
    });
    // Bytes buffered before the handlers were connected, such as the one byte a held socket took,
    // may get no further readyRead.
    if (socket->bytesAvailable() > 0) received->append(socket->readAll());
}

void TcpCaptureServer::release() {
    _holding = false;
    // Emptying the list first means a second release cannot connect the handlers to the same
    // socket twice.
    for (QTcpSocket* socket : std::exchange(_held, {})) {
        // Size 0 lifts the limit, so Qt reads the rest of the job and then sees its end.
        socket->setReadBufferSize(0);
        capture(socket);
    }
}

bool TcpCaptureServer::waitForJobs(int count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (_jobs.size() < count && !deadline.hasExpired()) {
        vyk::test::processEventsWaiting(20);
    }
    return _jobs.size() >= count;
}

quint16 TcpCaptureServer::closedPort() {
    // Held for the whole process: a port let go could be taken by a listener
    // before the test connects.
    static const ClosedLoopbackPort closed;
    return closed.port();
}

SaturatedListener::SaturatedListener() {
    // A backlog of 0 holds one finished handshake; with it taken by the
    // filler and never accepted, later SYNs are dropped.
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The bind asks for port 0; getsockname writes the chosen port back into the address, which
    // the filler then connects to.
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listener, 0) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    _port = ntohs(address.sin_port);
    _filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ::connect(_filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
}

SaturatedListener::~SaturatedListener() {
    if (_filler >= 0) ::close(_filler);
    if (_listener >= 0) ::close(_listener);
}

}  // namespace vyk::test
