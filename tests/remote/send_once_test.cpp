/*
 * Checks over a loopback socket that a request which must not be duplicated reaches the server
 * once, even if its connection closes without a reply. A small scripted server reads raw HTTP,
 * records what arrives together with a connection number, and then either answers with one fixed
 * JSON body or closes the socket. The tests first make a request that is answered, so that a
 * kept-alive connection exists, then send the request under test and look at the error it ends
 * with. The recorded requests are counted after a further spell in the event loop, because a
 * repeat would arrive late.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "data/remote/http_client.h"
#include "data/remote/v3/payment_qr_gateway_v3.h"
#include "domain/json.h"
#include "domain/qr/payment_qr_exception.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

using namespace std::chrono_literals;
using test::awaitTask;

/// A scripted HTTP/1.1 server on 127.0.0.1 that answers every request on a
/// kept-alive connection, except requests whose path ends in one of the given
/// endings: it closes their connection without a word.
class UnansweringServer : public QObject {
public:
    // One completely received request. The path is stored without its query, and connection
    // numbers start at 1, so two entries with the same number came over the same socket.
    struct Seen {
        QByteArray method;
        QByteArray path;
        int connection = 0;
    };

    // Port 0 lets the system pick a free port, so baseUrl() has a usable port only once the
    // constructor has run.
    explicit UnansweringServer(QList<QByteArray> unansweredEndings) : _unanswered(std::move(unansweredEndings)) {
        EXPECT_TRUE(_server.listen(QHostAddress::LocalHost, 0));
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                _connectionOf.insert(socket, ++_connections);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
                // Deletion waits for the event loop because the signal comes from the socket
                // itself, possibly from the close() inside readFrom().
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api/").arg(_server.serverPort()); }
    const QList<Seen>& seen() const { return _seen; }
    int count(const QByteArray& ending) const {
        int n = 0;
        for (const Seen& request : _seen) n += request.path.endsWith(ending) ? 1 : 0;
        return n;
    }

private:
    // TCP may deliver half a request or several at once. Bytes therefore collect per socket, and
    // the loop takes complete requests off the front until the rest is too short; the next
    // readyRead goes on from there.
    void readFrom(QTcpSocket* socket) {
        QByteArray& pending = _pending[socket];
        pending += socket->readAll();
        for (;;) {
            const qsizetype headEnd = pending.indexOf("\r\n\r\n");
            if (headEnd < 0) return;
            // Splitting at the line feed leaves a carriage return at the end of the lines, which
            // the trimmed() calls below remove.
            const QList<QByteArray> lines = pending.left(headEnd).split('\n');
            qsizetype bodyLength = 0;
            for (const QByteArray& line : lines) {
                // Header names are case-insensitive, hence toLower(); 15 is the length of
                // "content-length:". Without this header the length stays 0 and the request ends
                // at its blank line.
                if (line.toLower().startsWith("content-length:")) bodyLength = line.mid(15).trimmed().toLongLong();
            }
            // The 4 is the blank-line separator. With headEnd at 100 and a body of 20 bytes, 124
            // bytes must be there before the request counts as received.
            if (pending.size() < headEnd + 4 + bodyLength) return;
            pending.remove(0, headEnd + 4 + bodyLength);

            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            const Seen request{requestLine.value(0), requestLine.value(1).split('?').value(0),
                               _connectionOf.value(socket)};
            // Recorded before the endings are checked, so that unanswered requests are counted
            // too.
            _seen.append(request);
            for (const QByteArray& ending : _unanswered) {
                if (!request.path.endsWith(ending)) continue;
                // This ends the life of the entry that the reference pending points to, so the
                // function must return without touching it again.
                _pending.remove(socket);
                socket->close();
                return;
            }
            // The same intent goes out for every answered path; the plain ping requests just need
            // the 200.
            const QByteArray body = R"({"success":true,"data":{"intentId":"I1","status":"PENDING"}})";
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: keep-alive\r\n"
                "Content-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QTcpServer _server;
    QList<QByteArray> _unanswered;
    QHash<QTcpSocket*, QByteArray> _pending;
    QHash<QTcpSocket*, int> _connectionOf;
    int _connections = 0;
    QList<Seen> _seen;
};

/// Lets queued network work run for a while, so that a late repeat would arrive.
void letLateRepeatsArrive(std::chrono::milliseconds span) {
    // The server runs on the test's own thread, so a plain sleep would stop it from reading a late
    // request. A local event loop keeps its sockets working during the wait.
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(SendOnceTest, AClaimOnAConnectionThatClosesUnansweredReachesTheServerOnce) {
    UnansweringServer server({"/claim", "/cancel"});
    // The gateway asks for the location through a lambda that captures this variable by reference,
    // so changing it later affects the cancel.
    QString location = QStringLiteral("7");
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.receiveTimeout = 5s;
    PaymentQrGatewayV3 qr(HttpClient::create(options), [&location] { return location; });

    // A first request leaves a kept-alive connection behind.
    ASSERT_TRUE(awaitTask(qr.getIntent(QStringLiteral("I1"))).value);

    const auto claim = awaitTask(qr.claim(QStringLiteral("I1"), QStringLiteral("R1")));
    ASSERT_TRUE(claim.finished);
    const auto claimError = claim.errorAs<PaymentQrException>();
    ASSERT_TRUE(claimError);
    // The lost reply must surface as an error with a code, not be hidden behind a second attempt.
    EXPECT_EQ(claimError->code(), QStringLiteral("network"));

    // Without a store the cancel has no body: nothing to read, still not repeated.
    location = QString();
    const auto cancel = awaitTask(qr.cancel(QStringLiteral("I1")));
    ASSERT_TRUE(cancel.finished);
    EXPECT_TRUE(cancel.errorAs<PaymentQrException>());

    letLateRepeatsArrive(500ms);
    EXPECT_EQ(server.count("/claim"), 1);
    EXPECT_EQ(server.count("/cancel"), 1);
    // The three are the intent, the claim and the cancel. This is an ASSERT because the next check
    // reads entries 0 and 1.
    ASSERT_EQ(server.seen().size(), 3);
    // HTTP stacks may quietly resend a request when a reused connection turns out to be closed, so
    // the claim has to travel on a different connection from the first request.
    EXPECT_NE(server.seen().at(1).connection, server.seen().at(0).connection)
        << "the claim went out on the kept-alive connection";
}

// A creation lost on the way is the terminal's to handle: the server may
// hold an intent from the first attempt, and a silent repeat would open a
// second one that nobody learns of.
TEST(SendOnceTest, ACreatedIntentOnAConnectionThatClosesUnansweredReachesTheServerOnce) {
    // Matching is by the end of the path, so fetching the intent I1 is still answered while the
    // creation is cut off.
    UnansweringServer server({"/intents"});
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.receiveTimeout = 5s;
    PaymentQrGatewayV3 qr(HttpClient::create(options), [] { return QStringLiteral("7"); });
    ASSERT_TRUE(awaitTask(qr.getIntent(QStringLiteral("I1"))).value);

    const auto created = awaitTask(qr.createIntent(20000, QStringLiteral("7"), QStringLiteral("1"),
                                                   QStringLiteral("DH1"), QStringLiteral("ORDER")));
    ASSERT_TRUE(created.finished);
    const auto error = created.errorAs<PaymentQrException>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QStringLiteral("network"));

    letLateRepeatsArrive(500ms);
    EXPECT_EQ(server.count("/intents"), 1);
}

// Works one level below the gateways: the mark is set by hand on a plain request, and the raw
// HttpError is examined instead of a PaymentQrException.
TEST(SendOnceTest, AMarkedRequestThatClosesUnansweredFailsAsAConnectionError) {
    UnansweringServer server({"/book"});
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    auto http = HttpClient::create(options);
    ASSERT_TRUE(awaitTask(http->get(QStringLiteral("util/ping"))).value);

    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("stock/book");
    request.body = HttpBody::json(Json{{"qty", 1}});
    // The mark travels in the request's extra map, next to the headers and body rather than among
    // them.
    request.extra.insert(QString(http_extra::sendOnce), true);
    const auto error = awaitTask(http->send(request)).errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::connectionError);
    // The server closed without sending a status line, so there is no reply to inspect, and the
    // error counts as offline although the server is running.
    EXPECT_FALSE(error->hasReply());
    EXPECT_TRUE(error->isOffline());

    // The next request is answered as usual.
    EXPECT_TRUE(awaitTask(http->get(QStringLiteral("util/ping"))).value);
    letLateRepeatsArrive(300ms);
    EXPECT_EQ(server.count("/book"), 1);
}

}  // namespace
}  // namespace vyk
