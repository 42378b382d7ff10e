/*
 * Runs one HTTP exchange at a time over a QTcpSocket, driven by the socket's signals and two
 * timers. start connects or, on an open socket, sends at once; arriving bytes go to the reader,
 * and the exchange ends in complete or failWith, which both resume the waiting coroutine through
 * settle. _busy and _done tell the handlers whether a signal belongs to a running exchange.
 * _spoiled is never cleared, so a connection once marked stays out of reuse.
 */
#include "lan/lan_http_connection.h"

namespace vyk {

LanHttpConnection::LanHttpConnection(QString host, quint16 port, QObject* parent)
    : QObject(parent), _host(std::move(host)), _port(port) {
    _connectTimer.setSingleShot(true);
    _receiveTimer.setSingleShot(true);
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        failWith({HttpErrorKind::connectionTimeout,
                  QStringLiteral("The connection took longer than %1 ms").arg(_connectTimeout.count())});
    });
    connect(&_receiveTimer, &QTimer::timeout, this, [this] {
        failWith(
            {HttpErrorKind::receiveTimeout, QStringLiteral("No reply data within %1 ms").arg(_receiveTimeout.count())});
    });
    connect(&_socket, &QTcpSocket::connected, this, [this] {
        _connectTimer.stop();
        // A request goes out whole at once: nothing waits for an
        // acknowledgement of an earlier piece.
        _socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // The request is sent only if the exchange is still running.
        if (_busy && !_done) send();
    });
    connect(&_socket, &QTcpSocket::bytesWritten, this, [this] { restartReceiveTimer(); });
    connect(&_socket, &QTcpSocket::readyRead, this, &LanHttpConnection::onReadyRead);
    connect(&_socket, &QTcpSocket::disconnected, this, &LanHttpConnection::onClosed);
    connect(&_socket, &QTcpSocket::errorOccurred, this, &LanHttpConnection::onError);
}

// The signals are cut first: abort emits disconnected, which would otherwise call onClosed on an
// object being destroyed.
LanHttpConnection::~LanHttpConnection() {
    _socket.disconnect(this);
    _socket.abort();
}

void LanHttpConnection::start(QByteArray request, bool headRequest, std::chrono::milliseconds connectTimeout,
                              std::chrono::milliseconds receiveTimeout) {
    _request = std::move(request);
    // The last reply is gone from here on, so its user must have copied it.
    _reader = LanHttpReplyReader(headRequest);
    _failure.reset();
    _connectTimeout = connectTimeout;
    _receiveTimeout = receiveTimeout;
    _busy = true;
    _done = false;
    ++_exchanges;
    if (_socket.state() == QAbstractSocket::ConnectedState) {
        // Should the exchange end before anyone awaits it, nothing is lost: finished sees _done
        // and does not suspend.
        send();
        return;
    }
    // A time-out of 0 starts no timer and so sets no limit.
    if (_connectTimeout.count() > 0) _connectTimer.start(_connectTimeout);
    _socket.connectToHost(_host, _port);
}

void LanHttpConnection::send() {
    restartReceiveTimer();
    _socket.write(_request);
    // Out now rather than one turn of the event loop later.
    _socket.flush();
    _request.clear();
}

// Limits silence, not the whole exchange: with 5000 ms, a reply that brings some bytes every 4 s
// never times out. The guard leaves the connecting phase to the other timer and idle connections
// without a deadline.
void LanHttpConnection::restartReceiveTimer() {
    if (!_busy || _done || _socket.state() != QAbstractSocket::ConnectedState) return;
    if (_receiveTimeout.count() > 0) _receiveTimer.start(_receiveTimeout);
}

void LanHttpConnection::onReadyRead() {
    const QByteArray bytes = _socket.readAll();
    if (!_busy || _done) {
        // The server spoke out of turn: this connection's replies can no
        // longer be matched to requests.
        if (!bytes.isEmpty()) _spoiled = true;
        return;
    }
    restartReceiveTimer();
    switch (_reader.feed(bytes)) {
        case LanHttpReplyReader::State::done:
            complete();
            break;
        case LanHttpReplyReader::State::failed:
            failWith({HttpErrorKind::unknown, _reader.failure()});
            break;
        case LanHttpReplyReader::State::reading:
            break;
    }
}

// Reached from the disconnected signal and from onError. When the server closes, both may come;
// the second finds _done set and only marks the connection.
void LanHttpConnection::onClosed() {
    if (!_busy || _done) {
        _spoiled = true;
        return;
    }
    // Whatever came before the end belongs to the reply.
    if (const QByteArray rest = _socket.readAll(); !rest.isEmpty()) _reader.feed(rest);
    // A reply framed by the end of the connection becomes whole here; one cut short becomes a
    // failure.
    if (_reader.state() == LanHttpReplyReader::State::reading) _reader.finish();
    if (_reader.state() == LanHttpReplyReader::State::done) {
        complete();
        return;
    }
    // On a first exchange _exchanges is 1, so the last flag is false and the request is not
    // repeated. On the second, with no byte read, it is true.
    failWith({HttpErrorKind::connectionError, _reader.failure(), HttpErrorCause::socket,
              _exchanges > 1 && !_reader.started()});
}

void LanHttpConnection::onError(QAbstractSocket::SocketError error) {
    if (!_busy || _done) {
        _spoiled = true;
        return;
    }
    // Qt reports the server's orderly close as an error, though it is the normal end of a reply
    // without a length.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    Failure failure{HttpErrorKind::connectionError, _socket.errorString(), HttpErrorCause::socket,
                    _exchanges > 1 && !_reader.started()};
    if (error == QAbstractSocket::ConnectionRefusedError) failure.cause = HttpErrorCause::connectionRefused;
    if (error == QAbstractSocket::HostNotFoundError) failure.cause = HttpErrorCause::hostNotFound;
    failWith(std::move(failure));
}

// The state is final before settle, because the waiter runs inside it and may ask isReusable or
// start the next exchange.
void LanHttpConnection::complete() {
    _connectTimer.stop();
    _receiveTimer.stop();
    _busy = false;
    _done = true;
    _idleSince.start();
    settle();
}

void LanHttpConnection::failWith(Failure failure) {
    // The first end counts; a later time-out or error cannot replace it.
    if (_done) return;
    _connectTimer.stop();
    _receiveTimer.stop();
    _busy = false;
    _done = true;
    _spoiled = true;
    _failure = std::move(failure);
    // abort can emit disconnected right here, so _done must be set already or onClosed would treat
    // it as the end of a running exchange.
    _socket.abort();
    settle();
}

// The handle is taken out before it is resumed, so a waiter that awaits this connection again is
// not wiped afterwards. With no waiter yet, nothing happens.
void LanHttpConnection::settle() {
    // Nothing of this object is touched after the waiter ran.
    if (std::coroutine_handle<> waiter = std::exchange(_waiter, {})) waiter.resume();
}

bool LanHttpConnection::isReusable() const {
    return !_busy && !_spoiled && !_failure && _socket.state() == QAbstractSocket::ConnectedState &&
           _reader.keepsConnection();
}

// 0 until a first reply has been read whole.
std::chrono::milliseconds LanHttpConnection::idleFor() const {
    return std::chrono::milliseconds(_idleSince.isValid() ? _idleSince.elapsed() : 0);
}

}  // namespace vyk
