#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <coroutine>
#include <optional>

#include "data/remote/http_error.h"
#include "lan/lan_http_reply_reader.h"

namespace vyk {

/// One kept-alive HTTP/1.1 connection to the order server: one request at a
/// time, written whole at once, its reply read as it comes. Used by
/// LanHttpClient, which keeps the idle ones for the next request.
///
/// The connect time-out runs while the connection is being made; the receive
/// time-out from then on, restarted by every byte written or read.
class LanHttpConnection : public QObject {
public:
    struct Failure {
        HttpErrorKind kind = HttpErrorKind::unknown;
        QString message;
        HttpErrorCause cause = HttpErrorCause::none;
        /// The request went out on a connection that had carried one before
        /// and it closed without a byte of reply: it was closing already
        /// (the server ends idle connections), so the request may go again
        /// on a fresh one.
        bool closedUnanswered = false;
    };

    LanHttpConnection(QString host, quint16 port, QObject* parent = nullptr);
    ~LanHttpConnection() override;

    /// Sends `request` (the whole request's bytes) and reads its reply;
    /// `co_await finished()` waits for the end. Only on a connection that is
    /// not busy.
    void start(QByteArray request, bool headRequest, std::chrono::milliseconds connectTimeout,
               std::chrono::milliseconds receiveTimeout);
    bool isDone() const { return _done; }
    /// The reply, when the exchange succeeded.
    const LanHttpReplyReader& reply() const { return _reader; }
    /// Why the exchange failed, when it did.
    const std::optional<Failure>& failure() const { return _failure; }

    /// Whether it can carry another request: open, its last reply read whole
    /// and nothing heard from the server since.
    bool isReusable() const;
    /// How long it has been idle since its last reply.
    std::chrono::milliseconds idleFor() const;

    /// Awaits the end of the exchange started last. The awaiting coroutine
    /// resumes at once, inside the socket's signal: whatever it does with
    /// this connection next, it never deletes it there (deleteLater).
    struct Finished {
        LanHttpConnection* connection;
        bool await_ready() const noexcept { return connection->_done; }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { connection->_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Finished finished() { return {this}; }

private:
    void settle();
    void send();
    void onReadyRead();
    void onClosed();
    void onError(QAbstractSocket::SocketError error);
    void failWith(Failure failure);
    void complete();
    void restartReceiveTimer();

    QString _host;
    quint16 _port = 0;
    QTcpSocket _socket;
    QTimer _connectTimer;
    QTimer _receiveTimer;
    QByteArray _request;
    LanHttpReplyReader _reader;
    std::optional<Failure> _failure;
    std::chrono::milliseconds _connectTimeout{0};
    std::chrono::milliseconds _receiveTimeout{0};
    QElapsedTimer _idleSince;
    int _exchanges = 0;
    bool _busy = false;
    bool _done = false;
    /// The server spoke or closed while no request was out.
    bool _spoiled = false;
    std::coroutine_handle<> _waiter;
};

}  // namespace vyk
