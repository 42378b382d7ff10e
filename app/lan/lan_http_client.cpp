/*
 * Turns an HttpRequest into HTTP/1.1 bytes, sends them over a small pool of connections to one
 * server and turns the reply into an HttpResponse or an HttpError. send drives it: encode builds
 * the bytes, acquire hands out a connection or waits for a slot, the connection runs the exchange,
 * and release stores or drops it and wakes one waiter. The pool is _idle plus the count _busy,
 * whose sum acquire keeps within maxConnections. A waiter runs inside release, so other requests
 * may move on during that call.
 */
#include "lan/lan_http_client.h"

#include <QHostAddress>

#include "data/remote/http_headers.h"
#include "data/remote/outbound_check.h"
#include "lan/lan_http_connection.h"

namespace vyk {

namespace {

// Spaces and control characters fail, so a method or header name that passes cannot break its
// line. Where char is signed, bytes above 127 are negative and fall to the first test; where it is
// unsigned, the second catches them.
bool isToken(QByteArrayView text) {
    if (text.isEmpty()) return false;
    for (char c : text)
        if (c <= ' ' || c >= 127 || c == ':' || c == '(' || c == ')' || c == '"' || c == '/') return false;
    return true;
}

/// The request target as the general client writes it: path and query,
/// percent-encoded, dot segments resolved; "/" for an empty path.
QByteArray requestTarget(QUrl url) {
    QUrl::FormattingOptions format(QUrl::RemoveFragment | QUrl::RemoveUserInfo | QUrl::FullyEncoded |
                                   QUrl::RemoveScheme | QUrl::RemoveAuthority);
    // For example "/a/../b?x=1#top" gives "/b?x=1".
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return url.toEncoded(format);
}

/// The Host field: an IPv6 address in brackets, the port when one is written.
QByteArray hostField(const QUrl& url) {
    const QString host = url.host(QUrl::FullyEncoded);
    QHostAddress address;
    // setAddress accepts IPv4 too, hence the protocol test: host ::1 with port 8080 gives
    // "[::1]:8080".
    QByteArray field = address.setAddress(host) && address.protocol() == QAbstractSocket::IPv6Protocol
                           ? '[' + host.toLatin1() + ']'
                           : QUrl::toAce(host);
    if (url.port() != -1) field += ':' + QByteArray::number(url.port());
    return field;
}

}  // namespace

// The constructor is private, so make_shared cannot reach it; send needs a shared owner for
// shared_from_this.
std::shared_ptr<LanHttpClient> LanHttpClient::create(Options options) {
    return std::shared_ptr<LanHttpClient>(new LanHttpClient(std::move(options)));
}

LanHttpClient::LanHttpClient(Options options)
    : _options(std::move(options)),
      _baseUrl(QStringLiteral("http://%1:%2/").arg(_options.host.trimmed()).arg(_options.port)) {}

// A running send holds a shared pointer to the client, so only idle connections are left to give
// up here.
LanHttpClient::~LanHttpClient() {
    // The last request may end inside a signal of the connection it just
    // gave back: none is deleted under its own feet.
    for (auto& connection : _idle) connection.release()->deleteLater();
}

QByteArray LanHttpClient::encode(const HttpRequest& request) {
    const QByteArray method = request.method.toUpper();
    if (!isToken(method)) throw HttpError(HttpErrorKind::unknown, QStringLiteral("Invalid request method"), request);
    const QUrl url = request.url();
    if (!url.isValid() || url.host().isEmpty())
        throw HttpError(HttpErrorKind::unknown, QStringLiteral("Invalid request address: ") + request.path, request);
    // The connection is a plain TCP socket, so https is refused before anything is sent.
    if (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        throw HttpError(HttpErrorKind::unknown, QStringLiteral("Unsupported address scheme: ") + url.scheme(), request);

    const QByteArray body = request.body.encode();
    QByteArray wire;
    wire.reserve(body.size() + 256);
    wire += method + ' ' + requestTarget(url) + " HTTP/1.1\r\nHost: " + hostField(url) + "\r\n";
    bool typed = false;
    for (const auto& [name, value] : request.headers.entries()) {
        if (!isToken(name) || hasLineBreak(value))
            throw HttpError(HttpErrorKind::unknown,
                            QStringLiteral("Header %1 holds a line break").arg(QString::fromLatin1(name)), request);
        // The framing and the connection are this client's own.
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 ||
            name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0 ||
            name.compare("Connection", Qt::CaseInsensitive) == 0 || name.compare("Host", Qt::CaseInsensitive) == 0)
            continue;
        // A Content-Type among the request's headers wins over the one the body would state.
        typed = typed || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        wire += name + ": " + value + "\r\n";
    }
    if (!typed && !request.body.isNone()) wire += "Content-Type: " + request.body.contentType() + "\r\n";
    // Every request states its length, 0 for none, as the general client's do.
    wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // A request that must not go twice goes alone on a connection of its own.
    wire += request.isMarked(http_extra::sendOnce) ? "Connection: close\r\n\r\n" : "Connection: Keep-Alive\r\n\r\n";
    wire += body;
    return wire;
}

int LanHttpClient::reusableConnections() const {
    int count = 0;
    for (const auto& connection : _idle) count += connection->isReusable() ? 1 : 0;
    return count;
}

// Claims a slot, then reuses an idle connection or makes a new one. With a limit of 6, 4 busy and
// 2 idle, a fresh request finds 6 < 6 false, drops the oldest idle one, finds 5 < 6 and goes on: 5
// busy and 1 idle.
QCoro::Task<std::unique_ptr<LanHttpConnection>> LanHttpClient::acquire(bool fresh) {
    while (true) {
        if (!fresh && !_idle.empty()) break;
        if (_busy + static_cast<int>(_idle.size()) < _options.maxConnections) break;
        if (!_idle.empty()) {
            // An idle connection makes way for the fresh one.
            _idle.front().release()->deleteLater();
            _idle.erase(_idle.begin());
            continue;
        }
        // Being woken reserves nothing, so the loop tests again: a waiter that needs a fresh
        // connection may find the returned one in _idle and must drop it first.
        co_await Turn{this};
    }
    // Counted before the connection is chosen; the matching release counts it down again.
    ++_busy;
    while (!fresh && !_idle.empty()) {
        // The back holds the connection given back last, the one least likely to have been closed
        // by the server. Those that closed or sat idle too long are dropped on the way.
        std::unique_ptr<LanHttpConnection> connection = std::move(_idle.back());
        _idle.pop_back();
        if (connection->isReusable() && connection->idleFor() < _options.idleLimit) co_return connection;
        connection.release()->deleteLater();
    }
    // Not connected yet: start does that.
    co_return std::make_unique<LanHttpConnection>(_options.host.trimmed(), _options.port);
}

void LanHttpClient::release(std::unique_ptr<LanHttpConnection> connection) {
    // Must come before the waiter is woken, or it would still see the pool full and queue again.
    --_busy;
    if (connection && connection->isReusable()) {
        _idle.push_back(std::move(connection));
    } else if (connection) {
        // Deleted from the event loop: it may be inside one of its signals.
        connection.release()->deleteLater();
    }
    // One slot came free, so one waiter goes. It leaves the queue first because resume runs it
    // right here, and it may change the queue itself.
    if (!_waiting.empty()) {
        const std::coroutine_handle<> next = _waiting.front();
        _waiting.pop_front();
        next.resume();
    }
}

QCoro::Task<HttpResponse> LanHttpClient::send(HttpRequest request) {
    auto self = shared_from_this();  // the client outlives its running requests
    request.baseUrl = _baseUrl;
    if (!request.connectTimeout) request.connectTimeout = _options.connectTimeout;
    if (!request.receiveTimeout) request.receiveTimeout = _options.receiveTimeout;
    if (!request.replyType) request.replyType = HttpReplyType::text;
    // Encoding and the address check come before acquire, so a request refused by either never
    // holds a slot.
    const QByteArray wire = encode(request);
    const QUrl url = request.url();
    if (!outboundAllowed(url))
        throw HttpError(HttpErrorKind::connectionError,
                        QStringLiteral("Requests to this address are not allowed: ") + url.host(), request);
    // A reply to HEAD may state a length but has no body; the reader must know this beforehand.
    const bool head = request.method.toUpper() == "HEAD";
    const bool repeatable = !request.isMarked(http_extra::sendOnce);

    std::optional<LanHttpConnection::Failure> failure;
    std::optional<LanHttpReplyReader> reply;
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<LanHttpConnection> connection = co_await acquire(!repeatable);
        // start clears the done flag of the last exchange. Awaiting finished before it would
        // return at once on a reused connection, with the old reply.
        connection->start(wire, head, *request.connectTimeout, *request.receiveTimeout);
        co_await connection->finished();
        // Failure and reply are copied out before release, which may hand this connection to a
        // waiter whose start resets both.
        failure = connection->failure();
        if (!failure) reply = connection->reply();
        release(std::move(connection));
        // Another pass needs a reused connection that closed without a byte of reply and a request
        // that may be repeated. Time-outs and broken replies end the loop, since the server may
        // have acted on the request.
        if (!failure || !failure->closedUnanswered || !repeatable) break;
    }
    if (failure) throw HttpError(failure->kind, failure->message, std::move(request), std::nullopt, failure->cause);

    HttpResponse response;
    response.url = url;
    response.statusCode = reply->statusCode();
    response.statusMessage = reply->statusMessage();
    response.headers = reply->headers();
    if (request.replyType == HttpReplyType::bytes) {
        response.dataKind = HttpResponse::DataKind::bytes;
        response.bytes = reply->body();
    } else {
        response.dataKind = HttpResponse::DataKind::text;
        response.text = QString::fromUtf8(reply->body());
    }
    response.request = std::move(request);
    if (!response.isSuccess()) {
        const QString message = QStringLiteral("The server answered with status code of %1").arg(response.statusCode);
        // Copied first: response is moved in the same call, and the order in which arguments are
        // evaluated is not fixed.
        HttpRequest sent = response.request;
        throw HttpError(HttpErrorKind::badResponse, message, std::move(sent), std::move(response));
    }
    co_return response;
}

QCoro::Task<HttpResponse> LanHttpClient::get(QString path) {
    HttpRequest request;
    request.path = std::move(path);
    co_return co_await send(std::move(request));
}

}  // namespace vyk
