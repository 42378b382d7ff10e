#pragma once

// A network printer stand-in on 127.0.0.1: keeps every byte each connection
// sends, one job per connection, or stops reading to play a jammed printer.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <memory>

#include <QHostAddress>

class QTcpServer;
class QTcpSocket;

namespace vyk::test {

class TcpCaptureServer : public QObject {
public:
    enum class Mode {
        capture,  ///< read everything, keep it when the peer closes
        stall     ///< accept, then never read (the peer's writes back up)
    };

    explicit TcpCaptureServer(Mode mode = Mode::capture, QObject* parent = nullptr);
    /// Listens on a given address and port (a printer at 127.0.0.x:9100).
    TcpCaptureServer(const QHostAddress& address, quint16 port, Mode mode = Mode::capture, QObject* parent = nullptr);
    /// False when the address and port could not be taken.
    bool isListening() const;
    ~TcpCaptureServer() override;

    quint16 port() const;
    /// The bytes of each connection the peer has closed, in order.
    const QList<QByteArray>& jobs() const { return _jobs; }
    /// True when the peer closed normally (FIN), false when it reset.
    const QList<bool>& closedCleanly() const { return _clean; }
    /// Runs the event loop until `count` jobs are complete or `timeoutMs` passed.
    bool waitForJobs(int count, int timeoutMs = 5000);
    /// Called with each job's bytes as it completes (after it joins jobs()).
    void setJobHandler(std::function<void(const QByteArray&)> handler) { _onJob = std::move(handler); }

    /// A port on 127.0.0.1 where nothing listens (a refused connection),
    /// the same one for the whole process.
    static quint16 closedPort();

    /// A slow printer: while held, new connections are taken by the system
    /// but not read, so the sender waits for the printer to end them (its
    /// linger, a second unless set longer). `release` reads what they sent and ends them.
    void hold() { _holding = true; }
    void release();
    /// Connections accepted and not ended yet.
    int openConnections() const { return int(_open.size()); }

private:
    void onConnection();
    void capture(QTcpSocket* socket);

    Mode _mode;
    QTcpServer* _server;
    QList<QByteArray> _jobs;
    QList<bool> _clean;
    QList<QTcpSocket*> _open;
    QList<QTcpSocket*> _held;
    bool _holding = false;
    std::function<void(const QByteArray&)> _onJob;
};

/// A listener on 127.0.0.1 whose queue is full: new connection attempts get
/// no answer at all, like a printer that is off the network.
class SaturatedListener {
public:
    SaturatedListener();
    ~SaturatedListener();
    SaturatedListener(const SaturatedListener&) = delete;
    SaturatedListener& operator=(const SaturatedListener&) = delete;

    quint16 port() const { return _port; }

private:
    int _listener = -1;
    int _filler = -1;
    quint16 _port = 0;
};

}  // namespace vyk::test
