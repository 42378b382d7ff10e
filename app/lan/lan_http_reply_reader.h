#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "data/remote/http_headers.h"

namespace vyk {

/// Reads one HTTP/1.x reply from the bytes of a connection as they come: the
/// status line, the header fields and a body framed by Content-Length, by
/// chunks, or by the end of the connection. Interim replies (1xx) are
/// skipped. Bytes after the reply (there should be none) are an error.
class LanHttpReplyReader {
public:
    enum class State { reading, done, failed };

    /// Header block and body caps: a peer cannot make the client hold more.
    static constexpr qsizetype kHeaderLimit = 64 * 1024;
    static constexpr qsizetype kBodyLimit = 64 * 1024 * 1024;

    /// `headRequest`: the reply has no body whatever its headers say.
    explicit LanHttpReplyReader(bool headRequest = false) : _headRequest(headRequest) {}

    /// Takes the next bytes of the connection.
    State feed(QByteArrayView bytes);
    /// The connection ended: a reply framed by its end is complete now; any
    /// other reply is cut short.
    State finish();

    State state() const { return _state; }
    /// Whether any byte of a reply has arrived (a request that got none may
    /// be sent again on a fresh connection).
    bool started() const { return _started; }
    /// Why the reply could not be read, once failed.
    const QString& failure() const { return _failure; }

    int statusCode() const { return _status; }
    const QByteArray& statusMessage() const { return _message; }
    const HttpHeaders& headers() const { return _headers; }
    const QByteArray& body() const { return _body; }
    /// Whether the connection may carry another request after this reply.
    bool keepsConnection() const { return _keepAlive && _state == State::done; }

private:
    enum class Part { statusLine, headers, body, chunkSize, chunkData, chunkDataEnd, trailers, closing };

    State fail(QString why);
    bool readHead();
    void beginBody();
    bool readLine(QByteArray& line);
    /// Moves what has arrived of the body's or chunk's remaining bytes into
    /// the body; true once none remain.
    bool takeRemaining();

    bool _headRequest = false;
    State _state = State::reading;
    Part _part = Part::statusLine;
    bool _started = false;
    QString _failure;

    QByteArray _pending;
    qsizetype _headBytes = 0;
    int _status = 0;
    QByteArray _message;
    HttpHeaders _headers;
    bool _http10 = false;
    bool _keepAlive = true;
    qint64 _remaining = -1;  // body bytes due (Content-Length or current chunk)
    QByteArray _body;
};

}  // namespace vyk
