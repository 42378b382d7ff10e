/*
 * Serves scripted HTTP/1.1 replies on the loopback address, over plain TCP or TLS, from the event
 * loop of its own thread. Arriving bytes gather in a buffer per connection; process() cuts whole
 * requests out of it, records them and asks replyFor() for a reply, which answer() then writes,
 * holds back, stalls or drops. A connection's `busy` flag lets one request through at a time, so
 * requests sent back to back are answered in order. Held requests wait until releaseHeld() chooses
 * their reply.
 */
#include "support/fake_web_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "domain/json.h"
#include "support/fake_tls_certificate.h"
#include "support/event_waits.h"

namespace vyk::test {

namespace {

QByteArray reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 409:
            return "Conflict";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        default:
            // Other codes, such as the 503 of FakeInvoiceStore, go out with this phrase; clients
            // act on the number.
            return "Status";
    }
}

// Header names ignore case in HTTP. It also compares whole header values such as "chunked" and
// "close".
bool sameName(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// Gives the first of repeated headers. A missing header and an empty one both come back empty;
// hasHeader() tells them apart.
QByteArray RecordedRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return value;
    return {};
}

bool RecordedRequest::hasHeader(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (sameName(key, name)) return true;
    return false;
}

Json RecordedRequest::json() const {
    // A body that does not parse gives a default Json instead of failing the request.
    return json::parse(body).value_or(Json());
}

FakeReply FakeReply::json(const Json& body, int status) {
    return jsonText(json::dump(body), status);
}

FakeReply FakeReply::jsonText(const QByteArray& body, int status) {
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json; charset=utf-8"));
    return reply;
}

FakeReply FakeReply::text(const QByteArray& body, int status, const QByteArray& contentType) {
    FakeReply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    return reply;
}

FakeReply FakeReply::empty(int status) {
    FakeReply reply;
    reply.status = status;
    return reply;
}

FakeReply FakeReply::stall() {
    FakeReply reply;
    reply.action = Action::stall;
    return reply;
}

// Unlike a stalled request, a held one can still be answered: releaseHeld() picks its real reply
// later.
FakeReply FakeReply::hold() {
    FakeReply reply;
    reply.action = Action::hold;
    return reply;
}

FakeReply FakeReply::drop() {
    FakeReply reply;
    reply.action = Action::drop;
    return reply;
}

// The headers announce the full body but answer() sends only its first half, so the client is left
// waiting for the rest.
FakeReply FakeReply::stallBody(const QByteArray& body, int status) {
    FakeReply reply = text(body, status);
    reply.action = Action::stallBody;
    return reply;
}

struct FakeWebService::Connection {
    // Becomes null once the socket is deleted, so it has to be tested after every return to the
    // event loop.
    QPointer<QTcpSocket> socket;
    // Bytes received but not yet consumed: part of a request, or several in a row.
    QByteArray buffer;
    bool busy = false;  // a reply is pending (delayed) or the connection stalls
};

FakeWebService::FakeWebService(Scheme scheme, quint16 port, QObject* parent) : QObject(parent), _scheme(scheme) {
    if (scheme == Scheme::https) {
        auto* server = new QSslServer(this);
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(testCertificate());
        tls.setPrivateKey(QSslKey(QByteArray(kFakeTlsPrivateKey), QSsl::Rsa));
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients present no certificate
        server->setSslConfiguration(tls);
        _server = server;
    } else {
        _server = new QTcpServer(this);
    }
    // Port 0 lets the system pick a free one, which port() reads back.
    _server->listen(QHostAddress::LocalHost, port);
    // This signal comes once the socket is in the pending queue. With TLS that is after the
    // handshake, whereas newConnection may come before nextPendingConnection() has anything to
    // give.
    connect(_server, &QTcpServer::pendingConnectionAvailable, this, &FakeWebService::onNewConnection);
    _fallback = [](const RecordedRequest&) {
        return FakeReply::jsonText(R"({"success":false,"message":"not_found"})", 404);
    };
}

FakeWebService::~FakeWebService() {
    closeConnections();
}

QSslCertificate FakeWebService::testCertificate() {
    return QSslCertificate(QByteArray(kFakeTlsCertificate));
}

bool FakeWebService::isListening() const {
    return _server->isListening();
}

quint16 FakeWebService::port() const {
    // While stopped it gives the remembered port, so url() stays the same across an outage.
    return _server->isListening() ? _server->serverPort() : _port;
}

void FakeWebService::stopListening() {
    // Must be saved before close(), after which serverPort() is 0. Closing only ends the accepting
    // of new connections, so the open ones are aborted separately.
    _port = port();
    _server->close();
    closeConnections();
}

bool FakeWebService::listenAgain() {
    return _server->isListening() || _server->listen(QHostAddress::LocalHost, _port);
}

QString FakeWebService::url(const QString& path) const {
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(_scheme == Scheme::https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port())
        .arg(path);
}

QString FakeWebService::key(const QByteArray& method, const QString& path) {
    // The method is put in upper case, so "get" and "GET" share a route. The path is compared
    // exactly and has no query.
    return QString::fromLatin1(method.toUpper()) + QLatin1Char(' ') + path;
}

void FakeWebService::enqueue(const QByteArray& method, const QString& path, FakeReply reply) {
    // Queued replies are used once each, in order, and come before the route's standing reply.
    _routes[key(method, path)].queue.append(std::move(reply));
}

void FakeWebService::route(const QByteArray& method, const QString& path, FakeReply reply) {
    _routes[key(method, path)].standing = [reply](const RecordedRequest&) { return reply; };
}

void FakeWebService::route(const QByteArray& method, const QString& path, Handler handler) {
    _routes[key(method, path)].standing = std::move(handler);
}

void FakeWebService::fallback(Handler handler) {
    _fallback = std::move(handler);
}

QList<RecordedRequest> FakeWebService::requestsTo(const QByteArray& method, const QString& path) const {
    QList<RecordedRequest> matching;
    for (const auto& request : _requests)
        if (request.method == method.toUpper() && request.path == path) matching.append(request);
    return matching;
}

int FakeWebService::count(const QByteArray& method, const QString& path) const {
    return static_cast<int>(requestsTo(method, path).size());
}

// `n` includes requests recorded before the call, not just those that arrive during the wait.
bool FakeWebService::waitForRequests(int n, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (_requests.size() < n && !deadline.hasExpired())
        vyk::test::processEventsWaiting(20);
    return _requests.size() >= n;
}

bool FakeWebService::waitForConnectionsClosed(int timeoutMs) {
    const auto anyOpen = [this] {
        for (const auto& connection : _connections)
            if (connection->socket && connection->socket->state() != QAbstractSocket::UnconnectedState) return true;
        return false;
    };
    QDeadlineTimer deadline(timeoutMs);
    while (anyOpen() && !deadline.hasExpired())
        vyk::test::processEventsWaiting(20);
    return !anyOpen();
}

void FakeWebService::closeConnections() {
    for (const auto& connection : _connections)
        if (connection->socket) connection->socket->abort();
    // Drops the owning pointers, so the weak ones in read handlers, delayed replies and held
    // requests expire and those replies are never sent.
    _connections.clear();
}

void FakeWebService::onNewConnection() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        _connections.append(connection);
        // An owning pointer in the handler would keep the connection alive after
        // closeConnections() has cleared the list.
        std::weak_ptr<Connection> weak = connection;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak] {
            auto live = weak.lock();
            if (!live || !live->socket) return;
            live->buffer += live->socket->readAll();
            process(live);
        });
        // Deleted later because the signal is emitted from inside the socket's own code.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

FakeReply FakeWebService::replyFor(const RecordedRequest& request) {
    auto it = _routes.find(key(request.method, request.path));
    if (it == _routes.end()) return _fallback(request);
    if (!it->queue.isEmpty()) return it->queue.takeFirst();
    if (it->standing) return it->standing(request);
    return _fallback(request);
}

// Runs on each arrival of data and after each finished answer. Until a request is complete it
// returns without touching the buffer, so the next call parses that request again from its start.
void FakeWebService::process(const std::shared_ptr<Connection>& connection) {
    while (!connection->busy && connection->socket) {
        const qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) return;
        const QList<QByteArray> lines = connection->buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 3) {
            connection->socket->abort();
            return;
        }
        RecordedRequest request;
        request.method = requestLine[0].toUpper();
        const QByteArray target = requestLine[1];
        const qsizetype question = target.indexOf('?');
        // "/api/ping?a=1" is recorded as path "/api/ping" and query "a=1". Percent escapes stay as
        // they were sent.
        request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
        request.query = question < 0 ? QString() : QString::fromLatin1(target.mid(question + 1));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r')) line.chop(1);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) continue;
            // The value as sent: only the blanks after the colon are dropped.
            QByteArray value = line.mid(colon + 1);
            while (value.startsWith(' ') || value.startsWith('\t')) value.remove(0, 1);
            request.headers.append(std::pair<QByteArray, QByteArray>(line.left(colon).trimmed(), value));
        }

        qsizetype bodyStart = headEnd + 4;
        qsizetype consumed = 0;
        if (sameName(request.header("Transfer-Encoding"), "chunked")) {
            // `at` marks the size line of the next chunk. For "5", "hello", "0" and an empty line,
            // each ended by CRLF, it goes from 0 to 10, and the body ends at 15.
            qsizetype at = bodyStart;
            bool complete = false;
            QByteArray body;
            for (;;) {
                const qsizetype lineEnd = connection->buffer.indexOf("\r\n", at);
                if (lineEnd < 0) break;
                bool ok = false;
                // The size is hexadecimal, and anything after a semicolon is an extension to be
                // ignored: "1A;x" means 26 bytes.
                const qsizetype size =
                    connection->buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok) {
                    connection->socket->abort();
                    return;
                }
                // The chunk counts only when its data and the line end after it have arrived as
                // well.
                if (connection->buffer.size() < lineEnd + 2 + size + 2) break;
                if (size == 0) {
                    // No trailers are expected: the final chunk ends the body.
                    consumed = lineEnd + 4;
                    complete = true;
                    break;
                }
                body += connection->buffer.mid(lineEnd + 2, size);
                at = lineEnd + 2 + size + 2;
            }
            if (!complete) return;
            request.body = body;
        } else {
            // A missing header converts to 0, which means a request without a body.
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (connection->buffer.size() < bodyStart + length) return;
            request.body = connection->buffer.mid(bodyStart, length);
            consumed = bodyStart + length;
        }
        // Removed before answering, since answer() may call back into this method, which must find
        // the next request at the front.
        connection->buffer.remove(0, consumed);

        _requests.append(request);
        // The request is already recorded when a handler runs. The observer comes after the
        // choice, so a reply it queues serves a later request.
        const FakeReply reply = replyFor(request);
        if (_requestObserver) _requestObserver(request);
        const bool keepAlive = !sameName(request.header("Connection"), "close");
        // Cleared only by answer(), after a full reply on a connection that stays open. In the
        // other cases it remains set and ends this loop.
        connection->busy = true;
        if (reply.delayMs > 0) {
            // The connection may be closed during the delay, and the reply is then dropped.
            std::weak_ptr<Connection> weak = connection;
            QTimer::singleShot(reply.delayMs, this, [this, weak, request, reply, keepAlive] {
                auto live = weak.lock();
                if (!live || !live->socket) return;
                answer(live, request, reply, keepAlive);
            });
            return;
        }
        answer(connection, request, reply, keepAlive);
    }
}

void FakeWebService::answer(const std::shared_ptr<Connection>& connection, const RecordedRequest& request,
                            const FakeReply& reply, bool keepAlive) {
    QTcpSocket* socket = connection->socket;
    if (!socket) return;
    switch (reply.action) {
        case FakeReply::Action::stall:
            return;  // stays busy: nothing more is read or written
        case FakeReply::Action::hold:
            _held.append(Held{connection, request, keepAlive});
            return;  // busy until released
        case FakeReply::Action::drop:
            socket->abort();
            return;
        case FakeReply::Action::respond:
        case FakeReply::Action::stallBody:
            break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonOf(reply.status) + "\r\n";
    bool hasDate = false;
    for (const auto& [name, value] : reply.headers) {
        head += name + ": " + value + "\r\n";
        if (sameName(name, "Date")) hasDate = true;
    }
    // A Date set by the reply itself wins over the service-wide one.
    if (!hasDate && !_dateHeader.isEmpty()) head += "Date: " + _dateHeader + "\r\n";
    // Gives the full size even where less is sent: for HEAD nothing follows, and a stalled body of
    // 10 bytes stops after 5.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    if (request.method == "HEAD") {
        // no body
    } else if (reply.action == FakeReply::Action::stallBody) {
        socket->write(reply.body.left(reply.body.size() / 2));
        return;  // stays busy
    } else {
        socket->write(reply.body);
    }
    if (!keepAlive) {
        // Unlike abort(), this lets the bytes already written go out before the connection closes.
        socket->disconnectFromHost();
        return;
    }
    connection->busy = false;
    // Further requests may already be in the buffer, and no new readyRead would come for them
    // after a delayed or released reply.
    process(connection);
}

void FakeWebService::releaseHeld() {
    // The list is emptied first, because a request may be given a hold again and is then appended
    // to the new list while this loop runs over the old one.
    for (const Held& held : std::exchange(_held, {})) {
        const std::shared_ptr<Connection> live = held.connection.lock();
        if (!live || !live->socket) continue;
        // The reply is chosen now, so a route changed since the request came in takes effect. The
        // request is not recorded a second time.
        answer(live, held.request, replyFor(held.request), held.keepAlive);
    }
}

}  // namespace vyk::test
