/*
 * Parses an HTTP/1 reply from pieces of whatever size the socket delivers. feed buffers bytes in
 * _pending and steps through _part: status line, headers, then a body framed by length, by chunks
 * or by the end of the connection; readHead reads the lines and beginBody picks the framing.
 * finish tells the reader that the connection ended, which completes only the last kind. done and
 * failed are final states, and _keepAlive drops to false when the connection must not carry
 * another request.
 */
#include "lan/lan_http_reply_reader.h"

namespace vyk {

namespace {

/// Whether the comma-separated `value` holds `token` (letter case ignored).
bool hasToken(const QByteArray& value, QByteArrayView token) {
    // Whole parts are compared, so "Keep-Alive, Upgrade" holds keep-alive, but "closed" does not
    // hold close.
    for (const QByteArray& part : value.split(','))
        if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// Returns the state so that feed and finish can fail and return in one statement.
LanHttpReplyReader::State LanHttpReplyReader::fail(QString why) {
    _state = State::failed;
    _failure = std::move(why);
    _keepAlive = false;
    return _state;
}

// Moves what is there, up to _remaining, into the body; true once nothing is missing. With 10
// missing and 4 pending it takes 4, leaves 6 and returns false.
bool LanHttpReplyReader::takeRemaining() {
    const qint64 take = std::min<qint64>(_remaining, _pending.size());
    _body.append(_pending.constData(), static_cast<qsizetype>(take));
    _pending.remove(0, static_cast<qsizetype>(take));
    _remaining -= take;
    return _remaining == 0;
}

// Takes a line ended by CR LF or by LF alone. Without a line end, _pending stays as it is, so the
// next feed tries again with more bytes.
bool LanHttpReplyReader::readLine(QByteArray& line) {
    const qsizetype end = _pending.indexOf('\n');
    if (end < 0) return false;
    line = _pending.left(end);
    if (line.endsWith('\r')) line.chop(1);
    _pending.remove(0, end + 1);
    return true;
}

LanHttpReplyReader::State LanHttpReplyReader::feed(QByteArrayView bytes) {
    if (bytes.isEmpty()) return _state;
    if (_state == State::done) {
        // Nothing may follow a reply: the connection is not used again.
        _keepAlive = false;
        return _state;
    }
    if (_state != State::reading) return _state;
    // Lets the connection tell a close without any reply, after which a request may be repeated,
    // from a reply cut short.
    _started = true;

    // The body's bytes go straight into it, without the line buffer.
    if (_part == Part::closing || (_part == Part::body && _pending.isEmpty())) {
        // With 3 bytes missing and 5 arriving, 3 are taken and the reply is done; the 2 left over
        // belong to no request, so the connection is not kept.
        const qint64 take = _part == Part::closing ? bytes.size() : std::min<qint64>(_remaining, bytes.size());
        if (_body.size() + take > kBodyLimit) return fail(QStringLiteral("The reply is too large"));
        _body.append(bytes.first(static_cast<qsizetype>(take)));
        if (_part == Part::closing) return _state;
        _remaining -= take;
        if (_remaining > 0) return _state;
        _state = State::done;
        if (take < bytes.size()) _keepAlive = false;
        return _state;
    }

    _pending.append(bytes);
    // Each pass handles one part, so a single feed can carry a reply from status line to end.
    // "5\r\nhello\r\n0\r\n\r\n" goes through size 5, the data, its line end, size 0 and the empty
    // trailer line to done.
    while (_state == State::reading) {
        switch (_part) {
            case Part::statusLine:
            case Part::headers:
            case Part::trailers: {
                // False means either too few bytes or a failure; _state tells which.
                if (!readHead()) return _state;
                break;
            }
            case Part::body: {
                if (_body.size() + std::min<qint64>(_remaining, _pending.size()) > kBodyLimit)
                    return fail(QStringLiteral("The reply is too large"));
                if (!takeRemaining()) return _state;
                _state = State::done;
                break;
            }
            case Part::chunkSize: {
                QByteArray line;
                if (!readLine(line)) {
                    // Without this limit a size line that never ends would grow _pending without
                    // bound.
                    if (_pending.size() > 1024) return fail(QStringLiteral("A chunk size line is too long"));
                    return _state;
                }
                // Anything after a semicolon is ignored: "1A;x=y" gives 1A, which is 26 bytes.
                const qsizetype extension = line.indexOf(';');
                const QByteArray digits = (extension < 0 ? line : line.left(extension)).trimmed();
                bool ok = false;
                const qint64 size = digits.toLongLong(&ok, 16);
                // 15 hex digits are at most 60 bits, so adding the size to the body's below cannot
                // overflow.
                if (!ok || digits.isEmpty() || size < 0 || digits.size() > 15)
                    return fail(QStringLiteral("A chunk size is not a number"));
                // Refused on the announced size, before any of the chunk's data is stored.
                if (_body.size() + size > kBodyLimit) return fail(QStringLiteral("The reply is too large"));
                _remaining = size;
                _part = size == 0 ? Part::trailers : Part::chunkData;
                break;
            }
            case Part::chunkData: {
                if (!takeRemaining()) return _state;
                _part = Part::chunkDataEnd;
                break;
            }
            case Part::chunkDataEnd: {
                QByteArray line;
                if (!readLine(line)) {
                    // Only CR LF or LF may stand here, so more than 2 bytes without a line end can
                    // never become right.
                    if (_pending.size() > 2) return fail(QStringLiteral("A chunk does not end its line"));
                    return _state;
                }
                if (!line.isEmpty()) return fail(QStringLiteral("A chunk does not end its line"));
                _part = Part::chunkSize;
                break;
            }
            case Part::closing: {
                if (_body.size() + _pending.size() > kBodyLimit) return fail(QStringLiteral("The reply is too large"));
                // The state stays at reading: only finish can end a body of unknown length.
                _body.append(_pending);
                _pending.clear();
                return _state;
            }
        }
    }
    if (_state == State::done && !_pending.isEmpty()) _keepAlive = false;
    return _state;
}

/// Reads the status line, header lines or trailer lines that are whole; false
/// when more bytes are needed (or the reply failed).
bool LanHttpReplyReader::readHead() {
    QByteArray line;
    while (readLine(line)) {
        // The 2 stands for the line end. Trailers add to the same count as the headers, so they
        // share one limit.
        _headBytes += line.size() + 2;
        if (_headBytes > kHeaderLimit) {
            fail(QStringLiteral("The reply's header is too large"));
            return false;
        }
        if (_part == Part::statusLine) {
            // "HTTP/1.1 200 OK": the version, the code and an optional reason.
            if (line.size() < 12 || !line.startsWith("HTTP/1.") || (line[7] != '0' && line[7] != '1') ||
                line[8] != ' ') {
                fail(QStringLiteral("The reply is not HTTP/1"));
                return false;
            }
            bool ok = false;
            // In "HTTP/1.1 200 OK" the code is at 9 to 11 and the reason starts at 13. "HTTP/1.1
            // 2000" fails because position 12 is not a space.
            const int status = line.mid(9, 3).toInt(&ok);
            if (!ok || status < 100 || status > 999 || (line.size() > 12 && line[12] != ' ')) {
                fail(QStringLiteral("The reply's status is not a number"));
                return false;
            }
            _http10 = line[7] == '0';
            _status = status;
            _message = line.mid(13);
            // Drops the headers of an interim reply before those of the next one are read.
            _headers = {};
            _part = Part::headers;
            continue;
        }
        if (!line.isEmpty()) {
            const qsizetype colon = line.indexOf(':');
            // Refuses a line without a colon or with an empty name, and one that starts with a
            // blank, the old way of continuing the header above.
            if (colon <= 0 || line[0] == ' ' || line[0] == '\t') {
                fail(QStringLiteral("A header line of the reply is malformed"));
                return false;
            }
            // Split at the first colon, so "X: a:b" has the value "a:b". Trailer lines are checked
            // but not kept.
            if (_part == Part::headers) _headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
            continue;
        }
        // The empty line: the end of the header block (or of the trailers).
        if (_part == Part::trailers) {
            _state = State::done;
            return true;
        }
        if (_status >= 100 && _status < 200) {
            // After 101 the bytes would no longer be HTTP, so there is nothing left to parse.
            if (_status == 101) {
                fail(QStringLiteral("The server switched protocols"));
                return false;
            }
            _part = Part::statusLine;  // an interim reply; the real one follows
            _headBytes = 0;
            continue;
        }
        beginBody();
        return _state != State::failed;
    }
    // Counts the unfinished line too; otherwise a header line that never ends would escape the
    // limit.
    if (_pending.size() + _headBytes > kHeaderLimit) {
        fail(QStringLiteral("The reply's header is too large"));
        return false;
    }
    return false;
}

// The order of the tests matters: replies that cannot have a body come first, then
// Transfer-Encoding, which overrides any Content-Length, then the length, and last the end of the
// connection.
void LanHttpReplyReader::beginBody() {
    const QByteArray connection = _headers.valueOr("Connection");
    // HTTP/1.0 closes unless told to keep alive; HTTP/1.1 keeps alive unless told to close.
    _keepAlive = _http10 ? hasToken(connection, "keep-alive") : !hasToken(connection, "close");
    if (_headRequest || _status == 204 || _status == 304) {
        _state = State::done;
        return;
    }
    if (const auto coding = _headers.value("Transfer-Encoding")) {
        const QList<QByteArray> codings = coding->split(',');
        // Only a final "chunked" gives the body an end of its own. With "gzip, chunked" the chunk
        // framing is removed and the body stays compressed.
        if (codings.last().trimmed().compare("chunked", Qt::CaseInsensitive) == 0) {
            _part = Part::chunkSize;
        } else {
            _part = Part::closing;
            _keepAlive = false;
        }
        return;
    }
    std::optional<qint64> length;
    for (const auto& [name, value] : _headers.entries()) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) != 0) continue;
        bool ok = false;
        const qint64 parsed = value.toLongLong(&ok);
        // Repeated fields must agree: 12 and 12 pass, 12 and 13 fail, as the end of the body would
        // be in doubt.
        if (!ok || parsed < 0 || (length && *length != parsed)) {
            fail(QStringLiteral("The reply's Content-Length is invalid"));
            return;
        }
        length = parsed;
    }
    if (!length) {
        _part = Part::closing;  // the body ends with the connection
        _keepAlive = false;
        return;
    }
    // Checked before reserve, so an oversized announcement allocates nothing.
    if (*length > kBodyLimit) {
        fail(QStringLiteral("The reply is too large"));
        return;
    }
    _body.reserve(static_cast<qsizetype>(*length));
    _remaining = *length;
    _part = Part::body;
    if (_remaining == 0) _state = State::done;
}

// With 7 of 10 announced bytes, or chunks without the closing 0, the reply fails. A body that runs
// to the end of the connection is complete with whatever came, even nothing.
LanHttpReplyReader::State LanHttpReplyReader::finish() {
    if (_state != State::reading) return _state;
    if (_part == Part::closing) {
        _keepAlive = false;
        _state = State::done;
        return _state;
    }
    return fail(_started ? QStringLiteral("The connection closed before the reply was whole")
                         : QStringLiteral("The connection closed before the reply"));
}

}  // namespace vyk
