#pragma once

// A kitchen printer on 127.0.0.1 at a port of its own for the shop day: keeps
// each ticket it takes, and can play a printer that hangs up on every
// connection or one that is off (the port refuses connections).
#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace vyk::test {

class KitchenPrinterStandIn : public QObject {
public:
    enum class Mode {
        printing,  ///< takes every ticket
        hangingUp, ///< accepts, then drops the connection at once
        off        ///< nothing listens: connections are refused
    };

    KitchenPrinterStandIn() {
        QObject::connect(&_server, &QTcpServer::newConnection, this, [this] { onConnection(); });
        _server.listen(QHostAddress::LocalHost, 0);
        _port = _server.serverPort();
    }
    ~KitchenPrinterStandIn() override {
        for (QTcpSocket* socket : _open) socket->abort();
    }

    quint16 port() const { return _port; }
    bool listening() const { return _server.isListening(); }
    Mode mode() const { return _mode; }
    /// The tickets taken, one per connection the sender closed.
    const QList<QByteArray>& jobs() const { return _jobs; }
    int hungUp() const { return _hungUp; }
    /// Hangs up on the next `count` connections whatever the mode (a
    /// printer that refuses a ticket once).
    void refuseNext(int count) { _refuseLeft = count; }
    int refused() const { return _refused; }
    int accepted() const { return _accepted; }

    /// Off closes the port; any other mode opens it again at the same number.
    void setMode(Mode mode) {
        _mode = mode;
        if (mode == Mode::off) {
            _server.close();
        } else if (!_server.isListening()) {
            _server.listen(QHostAddress::LocalHost, _port);
        }
    }

private:
    void onConnection() {
        while (QTcpSocket* socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            ++_accepted;
            const bool refusing = _refuseLeft > 0;
            if (refusing) {
                --_refuseLeft;
                ++_refused;
            }
            if (_mode == Mode::hangingUp || refusing) {
                if (!refusing) ++_hungUp;
                socket->abort();
                socket->deleteLater();
                continue;
            }
            _open.append(socket);
            auto received = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [socket, received] { received->append(socket->readAll()); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket, received] {
                received->append(socket->readAll());
                if (!received->isEmpty()) _jobs.append(*received);
                _open.removeAll(socket);
                socket->deleteLater();
            });
        }
    }

    QTcpServer _server;
    quint16 _port = 0;
    Mode _mode = Mode::printing;
    QList<QByteArray> _jobs;
    QList<QTcpSocket*> _open;
    int _hungUp = 0;
    int _accepted = 0;
    int _refuseLeft = 0;
    int _refused = 0;
};

}  // namespace vyk::test
