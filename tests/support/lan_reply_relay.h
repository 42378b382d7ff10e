#pragma once

// The network between a LAN client and its serving terminal, on 127.0.0.1:
// each connection the client makes is carried to the server's port. It can
// hold the requests naming one path until let go (another terminal's change
// lands meanwhile), or drop the server's reply to one: the client's
// connection then closes unanswered after the server has done the work, as
// when the serving terminal is killed after its commit or the network drops.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace vyk::test {

class LanReplyRelay : public QObject {
public:
    explicit LanReplyRelay(quint16 serverPort, QObject* parent = nullptr);
    ~LanReplyRelay() override;

    bool isListening() const;
    quint16 port() const { return _port; }

    /// The replies to the next `count` requests whose request line names
    /// `path` are dropped; after each, the relay refuses connections for
    /// `deaf` (the serving terminal restarting).
    void dropRepliesTo(QByteArray path, int count = 1, std::chrono::milliseconds deaf = {});
    /// Requests whose request line names `path` wait here until release().
    void holdRequestsTo(QByteArray path);
    /// Sends on the requests held, and holds no more.
    void release();
    /// The network between the terminals goes down for `length`: every
    /// connection open (held requests among them) is cut, and new ones are
    /// refused until it comes back.
    void cut(std::chrono::milliseconds length);
    bool isCut() const { return _cut; }

    int held() const;
    int dropped() const { return _dropped; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> server;
        QByteArray toServer;  ///< written once the server's connection is up
        QByteArray heldBytes;
        bool holding = false;
        bool dropReply = false;
    };

    void onConnection();
    void fromClient(Link& link);
    void fromServer(Link& link);
    void toServer(Link& link, const QByteArray& bytes);
    void listen();

    quint16 _serverPort;
    quint16 _port = 0;
    QTcpServer* _listener;
    std::vector<std::unique_ptr<Link>> _links;
    QByteArray _dropPath;
    int _dropsLeft = 0;
    std::chrono::milliseconds _deaf{0};
    int _dropped = 0;
    QByteArray _holdPath;
    bool _cut = false;
};

}  // namespace vyk::test
