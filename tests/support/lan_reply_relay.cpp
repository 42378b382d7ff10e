#include "support/lan_reply_relay.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace vyk::test {

namespace {

/// Whether `bytes` hold a request line naming `path` ("POST /qj/… HTTP/1.1").
bool namesPath(const QByteArray& bytes, const QByteArray& path) {
    return !path.isEmpty() && bytes.contains(' ' + path + ' ');
}

}  // namespace

LanReplyRelay::LanReplyRelay(quint16 serverPort, QObject* parent)
    : QObject(parent), _serverPort(serverPort), _listener(new QTcpServer(this)) {
    connect(_listener, &QTcpServer::newConnection, this, [this] { onConnection(); });
    listen();
}

LanReplyRelay::~LanReplyRelay() {
    for (auto& link : _links) {
        if (link->client) link->client->abort();
        if (link->server) link->server->abort();
    }
}

void LanReplyRelay::listen() {
    if (_cut) return;
    _listener->listen(QHostAddress::LocalHost, _port);
    if (_listener->isListening()) _port = _listener->serverPort();
}

bool LanReplyRelay::isListening() const {
    return _listener->isListening();
}

void LanReplyRelay::dropRepliesTo(QByteArray path, int count, std::chrono::milliseconds deaf) {
    _dropPath = std::move(path);
    _dropsLeft = count;
    _deaf = deaf;
}

void LanReplyRelay::holdRequestsTo(QByteArray path) {
    _holdPath = std::move(path);
}

void LanReplyRelay::release() {
    _holdPath.clear();
    for (auto& link : _links) {
        if (!link->holding) continue;
        link->holding = false;
        toServer(*link, std::exchange(link->heldBytes, {}));
    }
}

void LanReplyRelay::cut(std::chrono::milliseconds length) {
    _cut = true;
    _listener->close();
    _holdPath.clear();
    for (auto& link : _links) {
        link->holding = false;
        link->heldBytes.clear();
        if (link->client) link->client->abort();
        if (link->server) link->server->abort();
    }
    QTimer::singleShot(length, this, [this] {
        _cut = false;
        listen();
    });
}

int LanReplyRelay::held() const {
    int count = 0;
    for (const auto& link : _links) count += link->holding ? 1 : 0;
    return count;
}

void LanReplyRelay::onConnection() {
    while (QTcpSocket* client = _listener->nextPendingConnection()) {
        auto link = std::make_unique<Link>();
        Link* raw = link.get();
        link->client = client;
        link->server = new QTcpSocket(this);
        connect(client, &QTcpSocket::readyRead, this, [this, raw] { fromClient(*raw); });
        connect(client, &QTcpSocket::disconnected, this, [raw] {
            if (raw->server && !raw->holding) raw->server->disconnectFromHost();
        });
        connect(link->server, &QTcpSocket::connected, this, [raw] {
            if (!raw->toServer.isEmpty()) raw->server->write(std::exchange(raw->toServer, {}));
        });
        connect(link->server, &QTcpSocket::readyRead, this, [this, raw] { fromServer(*raw); });
        connect(link->server, &QTcpSocket::disconnected, this, [raw] {
            if (raw->client) raw->client->disconnectFromHost();
        });
        // The serving terminal is down: the client hears so at once, not
        // after waiting for an answer.
        connect(link->server, &QTcpSocket::errorOccurred, this, [raw] {
            if (raw->client && raw->server && raw->server->state() != QAbstractSocket::ConnectedState)
                raw->client->abort();
        });
        link->server->connectToHost(QHostAddress::LocalHost, _serverPort);
        _links.push_back(std::move(link));
    }
}

void LanReplyRelay::fromClient(Link& link) {
    const QByteArray bytes = link.client->readAll();
    if (!link.holding && namesPath(bytes, _holdPath)) link.holding = true;
    if (_dropsLeft > 0 && namesPath(bytes, _dropPath)) {
        --_dropsLeft;
        link.dropReply = true;
    }
    if (link.holding) {
        link.heldBytes += bytes;
        return;
    }
    toServer(link, bytes);
}

void LanReplyRelay::toServer(Link& link, const QByteArray& bytes) {
    if (!link.server) return;
    if (link.server->state() == QAbstractSocket::ConnectedState) {
        link.server->write(bytes);
    } else {
        link.toServer += bytes;
    }
}

void LanReplyRelay::fromServer(Link& link) {
    const QByteArray bytes = link.server->readAll();
    if (!link.dropReply) {
        if (link.client) link.client->write(bytes);
        return;
    }
    // The work is done on the server; its answer never reaches the client.
    ++_dropped;
    link.dropReply = false;
    if (link.client) link.client->abort();
    if (link.server) link.server->abort();
    if (_deaf.count() > 0) {
        _listener->close();
        QTimer::singleShot(_deaf, this, [this] { listen(); });
    }
}

}  // namespace vyk::test
