/*
 * Checks the LAN HTTP client over real loopback sockets: how it reuses connections, when it sends
 * a request again, how it names failures and which replies it can read. Most tests start a
 * scripted server on a free port, point a client at that port, wait for the outcome, then compare
 * the reply with the requests and connections the server counted. The script sees those counts
 * too, so it can misbehave at one chosen request. The server's socket handlers run on the test's
 * own event loop, so they make progress only while a test waits. The last test puts the real order
 * server in place of the scripted one.
 */
#include <QTcpServer>
#include <QTcpSocket>

#include "data/remote/http_client.h"
#include "data/remote/order_json_dto.h"
#include "data/remote/path_segment.h"
#include "domain/json.h"
#include "domain/table_order/table_order_errors.h"
#include "lan/lan_http_client.h"
#include "lan/lan_server.h"
#include "lan/lan_table_order_store.h"
#include "support/event_waits.h"
#include "support/tcp_capture_server.h"
#include "table_order_fixture.h"

namespace vyk::test {
namespace {

const QHostAddress kHttpLoopback(QStringLiteral("127.0.0.1"));

/// An HTTP server on 127.0.0.1 played by a script: each whole request (its
/// Content-Length read) goes to the script with the number of its connection
/// and its number on that connection; the script's bytes go back, and the
/// connection closes after them when it says so.
class ScriptedHttpServer {
public:
    // The two fields combine into four behaviours: bytes alone keep the connection for the next
    // request, bytes with close end it after them, close alone drops the request unanswered, and
    // neither leaves the client waiting on an open connection.
    struct Answer {
        QByteArray bytes;
        bool close = false;
    };
    using Script = std::function<Answer(int connection, int request)>;

    explicit ScriptedHttpServer(Script script) : _script(std::move(script)) {
        // Port 0 lets the system choose a free port, so port() is meaningful only after this call.
        _server.listen(kHttpLoopback, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One newConnection signal may stand for several waiting sockets, so they are taken
            // until none is left.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                // Numbers start at 1 and are captured by value below, so each socket's handler
                // keeps its own while the member counts on.
                const int connection = ++_connections;
                _open.append(socket);
                // The buffer and the counter outlive this pass of the loop, because the socket's
                // handler holds them. A request split over several readyRead signals is gathered
                // in the same buffer.
                auto received = std::make_shared<QByteArray>();
                auto served = std::make_shared<int>(0);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received, served, connection] {
                    *received += socket->readAll();
                    // One read may bring part of a request or more than one. Length 0 means the
                    // rest is still to come and leaves the bytes in the buffer for the next
                    // signal.
                    while (const qsizetype length = wholeRequest(*received)) {
                        // Recorded before the script runs, so a script that looks at
                        // requests.size() counts the request it is answering.
                        requests.append(received->left(length));
                        received->remove(0, length);
                        const Answer answer = _script(connection, ++*served);
                        if (!answer.bytes.isEmpty()) socket->write(answer.bytes);
                        if (answer.close) {
                            // Qt sends what was written above before it closes the socket. The
                            // return leaves further buffered requests unserved, since no answer
                            // could follow them.
                            socket->disconnectFromHost();
                            return;
                        }
                    }
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    // The socket leaves the list before it is deleted, so closeAll never meets a
                    // dead pointer. The deletion is deferred because this handler runs inside the
                    // socket's own signal.
                    _open.removeAll(socket);
                    socket->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return _server.serverPort(); }
    int connections() const { return _connections; }
    /// Ends every open connection, as a server ends idle ones; waits until
    /// the client has seen them go.
    void closeAll() {
        // The list is emptied before the loop starts. disconnectFromHost can emit disconnected at
        // once, and that handler removes from _open, which would otherwise change the list being
        // walked.
        for (QTcpSocket* socket : std::exchange(_open, {})) socket->disconnectFromHost();
    }

    // Whole requests, header and body, from all connections in the order they were completed.
    // Tests read it and may clear it between rounds.
    QList<QByteArray> requests;

private:
    /// The length of the whole request at the start of `bytes`; 0 until it
    /// is all in.
    static qsizetype wholeRequest(const QByteArray& bytes) {
        // The blank line ends the header block; until it has arrived the body length cannot be
        // known.
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0) return 0;
        // Lower case makes the search below find the field however the client spells it. The block
        // is cut before the blank line, so a last field has no line end after it; the length given
        // to mid is then negative and mid takes the rest.
        const QByteArray head = bytes.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length =
            at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        // For "GET / HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}" the header ends at 33. With all 39
        // bytes in, 39 - 33 - 4 = 2 covers the body and the result is 39; with 38 bytes only 1 is
        // there and the result is 0. A request without the field counts as having no body.
        return bytes.size() - end - 4 >= length ? end + 4 + length : 0;
    }

    Script _script;
    // Borrowed pointers: the sockets are children of _server, which owns them until deleteLater.
    QList<QTcpSocket*> _open;
    int _connections = 0;
    // Last: its sockets go first, while what their handlers use is still there.
    QTcpServer _server;
};

// The exact length lets the client see the end of the reply without the connection closing, which
// the reuse tests depend on.
QByteArray okReply(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The two limits are separate so that a test can shorten the one it means to run out and leave the
// other long.
std::shared_ptr<LanHttpClient> lanClientAt(quint16 port,
                                           std::chrono::milliseconds connectTimeout = std::chrono::seconds(3),
                                           std::chrono::milliseconds receiveTimeout = std::chrono::seconds(5)) {
    return LanHttpClient::create({.host = QStringLiteral("127.0.0.1"),
                                  .port = port,
                                  .connectTimeout = connectTimeout,
                                  .receiveTimeout = receiveTimeout});
}

// A QCoro task starts running when it is called, so the first loop has every request under way
// before the second awaits one. Bodies come back in the order of the calls, whichever reply
// arrives first. Holding the client by value keeps it alive while the coroutine is suspended.
QCoro::Task<QStringList> getTogether(std::shared_ptr<LanHttpClient> client, int count) {
    std::vector<QCoro::Task<HttpResponse>> gets;
    for (int i = 0; i < count; ++i) gets.push_back(client->get(QStringLiteral("qj/orders/open")));
    QStringList bodies;
    for (auto& get : gets) bodies.append((co_await get).bodyText());
    co_return bodies;
}

class LanHttpClientTest : public TableOrderFixture {};

TEST_F(LanHttpClientTest, OneConnectionCarriesRequestAfterRequest) {
    // The body names the connection and the request on it, so three requests in turn on one
    // connection read "1:1", "1:2" and "1:3". A new connection would show as "2:1".
    ScriptedHttpServer server([](int connection, int request) {
        return ScriptedHttpServer::Answer{okReply(QByteArray::number(connection) + ":" + QByteArray::number(request))};
    });
    auto client = lanClientAt(server.port());
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(run(client->get(QStringLiteral("qj/ping"))).bodyText(), QStringLiteral("1:%1").arg(i));
    EXPECT_EQ(server.connections(), 1);

    // Requests at once get connections of their own, at most the limit.
    const QStringList bodies = run(getTogether(client, 10));
    EXPECT_EQ(bodies.size(), 10);
    // connections() counts every connection accepted since the start, the first one included, so
    // closing and reopening beyond six would fail here even with few open at a time.
    EXPECT_LE(server.connections(), 6);
    EXPECT_LE(client->openConnections(), 6);
}

TEST_F(LanHttpClientTest, ARequestTheServerDroppedUnreadGoesOnceMoreOnAFreshConnection) {
    // Requests seen include the opening ping. Closed while idle: ping and POST make 2. Closed as
    // the request came: ping, the dropped POST and its second sending make 3. Marked to go once:
    // ping and the one dropped POST make 2.
    struct Case {
        const char* name;
        bool closeIdleFirst;  // the server ends the idle connection before the request
        bool dropSecond;      // the server reads the second request and closes unanswered
        bool sendOnce;        // marked never to go twice: alone on a fresh connection
        bool succeeds;
        int requestsSeen;
    };
    for (const Case& each : {Case{"closed while idle", true, false, false, true, 2},
                             Case{"closed as the request came", false, true, false, true, 3},
                             Case{"marked to go once", false, true, true, false, 2}}) {
        SCOPED_TRACE(each.name);
        ScriptedHttpServer server([&](int, int) {
            // The size is 2 exactly while the POST is first being answered. A second sending makes
            // it 3 and gets the normal reply.
            if (each.dropSecond && server.requests.size() == 2) return ScriptedHttpServer::Answer{{}, true};
            return ScriptedHttpServer::Answer{okReply("fine")};
        });
        auto client = lanClientAt(server.port());
        // Leaves an idle connection behind for the POST to find. Without it the POST would go out
        // on a first connection, where a dropped request is not sent again.
        run(client->get(QStringLiteral("qj/ping")));
        if (each.closeIdleFirst) {
            server.closeAll();
            // The client hears the end before its next request goes.
            ASSERT_TRUE(waitUntilDone([&] { return client->reusableConnections() == 0; }));
        }
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("qj/orders/save");
        request.body = HttpBody::bytes("{}", "application/json");
        if (each.sendOnce) request.extra.insert(QString(http_extra::sendOnce), true);
        // awaitTask keeps the error for the checks below, since one of the cases is meant to fail.
        auto sent = awaitTask(client->send(std::move(request)));
        ASSERT_TRUE(sent.finished);
        EXPECT_EQ(!sent.error, each.succeeds);
        if (!each.succeeds) {
            const auto error = sent.errorAs<HttpError>();
            ASSERT_TRUE(error);
            EXPECT_TRUE(error->isOffline());
            EXPECT_EQ(error->kind(), HttpErrorKind::connectionError);
        }
        EXPECT_EQ(server.requests.size(), each.requestsSeen);
        // Two in each case, for different reasons: the idle one was closed, the reused one was
        // dropped and replaced, or the marked request passed over the idle one for a fresh one.
        EXPECT_EQ(server.connections(), 2);
    }
}

TEST_F(LanHttpClientTest, FailuresWithoutAReplyAreTheGeneralClientsKinds) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        QByteArray reply;  // what the server answers; empty: nothing
        bool close;
        HttpErrorKind kind;
        HttpErrorCause cause;
    };
    // With no reply the connection stays open, so only the receive limit can end the wait. The cut
    // reply declares 100 bytes and sends 6 before closing. Bytes that are no HTTP reply get a kind
    // of their own, although the connection closes there too.
    const std::vector<Case> cases{
        {"no reply", {}, false, HttpErrorKind::receiveTimeout, HttpErrorCause::none},
        {"reply cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n{\"ok\":", true,
         HttpErrorKind::connectionError, HttpErrorCause::socket},
        {"closed unanswered", {}, true, HttpErrorKind::connectionError, HttpErrorCause::socket},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", true, HttpErrorKind::unknown, HttpErrorCause::none},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ScriptedHttpServer server([&each](int, int) { return ScriptedHttpServer::Answer{each.reply, each.close}; });
        // Only the receive limit is short, which keeps the silent case quick without putting the
        // connect step at risk.
        auto failed = awaitTask(lanClientAt(server.port(), 3s, 300ms)->get(QStringLiteral("qj/orders/open")));
        ASSERT_TRUE(failed.finished);
        const auto error = failed.errorAs<HttpError>();
        ASSERT_TRUE(error);
        // Holds for the cut reply as well: a status line that arrived does not count as a reply
        // until the body is whole.
        EXPECT_FALSE(error->hasReply());
        EXPECT_EQ(error->kind(), each.kind);
        EXPECT_EQ(error->cause(), each.cause);
        EXPECT_EQ(server.requests.size(), 1) << "a first connection's request never goes twice";
    }

    auto refused = awaitTask(lanClientAt(TcpCaptureServer::closedPort())->get(QStringLiteral("qj/ping")));
    ASSERT_TRUE(refused.errorAs<HttpError>());
    EXPECT_EQ(refused.errorAs<HttpError>()->kind(), HttpErrorKind::connectionError);
    EXPECT_EQ(refused.errorAs<HttpError>()->cause(), HttpErrorCause::connectionRefused);

    SaturatedListener silent;
    // Here the connect limit is the short one and the receive limit long, so the kind checked
    // below tells which step ran out.
    auto unanswered = awaitTask(lanClientAt(silent.port(), 200ms, 5s)->get(QStringLiteral("qj/ping")));
    ASSERT_TRUE(unanswered.errorAs<HttpError>());
    EXPECT_EQ(unanswered.errorAs<HttpError>()->kind(), HttpErrorKind::connectionTimeout);
}

TEST_F(LanHttpClientTest, ACutReplyToASaveIsAnUnreachableServer) {
    // The status says 200, but 11 of the 50 declared bytes arrive. The store cannot tell what
    // became of the save, so it must report the server as unreachable and not take the status for
    // success.
    ScriptedHttpServer server([](int, int) {
        return ScriptedHttpServer::Answer{"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"ok\":true,", true};
    });
    auto store = std::make_shared<LanTableOrderStore>(
        database, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"), .port = server.port()});
    auto saved = awaitTask(store->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    EXPECT_TRUE(saved.errorAs<LanServerUnreachable>());
}

/// A peer's redirect is a refusal, never followed: a LAN peer has no business
/// sending the terminal's orders anywhere else.
TEST_F(LanHttpClientTest, ARedirectIsAnErrorAndNotFollowed) {
    // Would answer normally if it were asked, so a followed redirect would show up both as a
    // success and as a connection here.
    ScriptedHttpServer elsewhere([](int, int) { return ScriptedHttpServer::Answer{okReply("[]")}; });
    const QByteArray location = "http://127.0.0.1:" + QByteArray::number(elsewhere.port()) + "/qj/orders/open";
    ScriptedHttpServer server([&location](int, int) {
        return ScriptedHttpServer::Answer{"HTTP/1.1 302 Found\r\nLocation: " + location +
                                          "\r\nContent-Length: 0\r\n\r\n"};
    });
    auto redirected = awaitTask(lanClientAt(server.port())->get(QStringLiteral("qj/orders/open")));
    const std::optional<HttpError> error = redirected.errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), HttpErrorKind::badResponse);
    // Unlike a failure without a reply, this error carries the response, so a caller can read the
    // status.
    ASSERT_TRUE(error->response());
    EXPECT_EQ(error->response()->statusCode, 302);
    EXPECT_EQ(elsewhere.connections(), 0) << "the redirect was not followed";
}

TEST_F(LanHttpClientTest, ReadsChunkedAndConnectionEndedReplies) {
    struct Case {
        const char* name;
        QByteArray reply;
        bool close;
    };
    // The chunks of 5, 3 and 1 bytes join to [{"a":1}], and the zero chunk ends the body. The
    // second reply has no length, so only the closing connection marks its end.
    for (const Case& each :
         {Case{"chunked",
               "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n[{\"a\"\r\n3\r\n:1}\r\n1\r\n]\r\n0\r\n\r\n",
               false},
          Case{"ended by the connection", "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\n\r\n[{\"a\":1}]",
               true}}) {
        SCOPED_TRACE(each.name);
        ScriptedHttpServer server([&each](int, int) { return ScriptedHttpServer::Answer{each.reply, each.close}; });
        auto client = lanClientAt(server.port());
        EXPECT_EQ(run(client->get(QStringLiteral("qj/orders/open"))).bodyText(), QStringLiteral("[{\"a\":1}]"));
        // The repeat shows whether the connection survived the first reply: the chunked one is
        // reused, while the other needs a second connection.
        EXPECT_EQ(run(client->get(QStringLiteral("qj/orders/open"))).bodyText(), QStringLiteral("[{\"a\":1}]"));
        EXPECT_EQ(server.connections(), each.close ? 2 : 1);
    }
}

TEST_F(LanHttpClientTest, SendsWhatTheGeneralClientSends) {
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        QList<std::pair<QString, QString>> query;
        HttpBody body;
    };
    // The paths hold a space, non-ASCII letters and characters with a meaning in a URL, so a
    // difference in escaping would show in the request line.
    const std::vector<Case> cases{
        {"table lookup",
         "GET",
         QStringLiteral("qj/orders/byTable/") + pathSegment(QStringLiteral("Bàn 1/A?#%")),
         {},
         {}},
        {"save",
         "POST",
         QStringLiteral("qj/orders/save"),
         {},
         HttpBody::bytes(R"({"order":{"id":"Ö1"},"finalized":false})", "application/json")},
        {"part paid",
         "POST",
         QStringLiteral("qj/orders/payPart"),
         {},
         HttpBody::json(Json::object({{"paid", Json::object()}, {"rest", Json::object()}}))},
        {"remove",
         "POST",
         QStringLiteral("qj/orders/remove/") + pathSegment(QStringLiteral("O 1")),
         {{QStringLiteral("version"), QStringLiteral("3")}},
         {}},
    };
    // The fields a server reads; the general client adds others of its own
    // (language, agent, codings it decodes) that carry nothing for a server.
    const auto readable = [](const QByteArray& request) {
        // Keeps the request line, four header fields and the untouched body. Names and values are
        // lower-cased, so "Keep-Alive" equals "keep-alive", but the fields stay in the order sent,
        // so a different order among the four also fails the comparison.
        const qsizetype end = request.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = request.left(end).split('\n');
        QByteArray kept = lines.front().trimmed() + '\n';
        for (const QByteArray& line : lines.mid(1)) {
            const QByteArray name = line.left(line.indexOf(':')).trimmed().toLower();
            if (name == "host" || name == "content-type" || name == "content-length" || name == "connection")
                kept += name + ':' + line.mid(line.indexOf(':') + 1).trimmed().toLower() + '\n';
        }
        return kept + request.mid(end + 4);
    };
    ScriptedHttpServer server([](int, int) { return ScriptedHttpServer::Answer{okReply("null")}; });
    HttpClientOptions general;
    general.baseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
    general.replyType = HttpReplyType::text;
    auto generalClient = HttpClient::create(general);
    auto lanClient = lanClientAt(server.port());
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        HttpRequest request;
        request.method = each.method;
        request.path = each.path;
        request.query = each.query;
        request.body = each.body;
        // Cleared for each case so that index 0 is the general client's request and index 1 the
        // LAN client's; each send is finished before the next begins.
        server.requests.clear();
        run(generalClient->send(request));
        run(lanClient->send(request));
        ASSERT_EQ(server.requests.size(), 2);
        EXPECT_EQ(readable(server.requests[1]).toStdString(), readable(server.requests[0]).toStdString());
    }
}

TEST_F(LanHttpClientTest, SavesKeepOneConnectionToTheOrderServer) {
    auto serverStore = makeStore();
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = kHttpLoopback;
    options.beaconInterval = std::chrono::hours(1);
    options.policy = LanPeerPolicy({{kHttpLoopback, 8}});
    LanServer server(
        serverStore, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options);
    // The port is chosen while starting, so the client can be made only after this has finished.
    run(finished(server.start()));
    auto client = lanClientAt(server.port());
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    for (int i = 1; i <= 3; ++i) {
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("qj/orders/save");
        Json body = Json::object();
        body["order"] = OrderJsonDto::toJson(order);
        body["finalized"] = false;
        request.body = HttpBody::json(std::move(body));
        const HttpResponse reply = run(client->send(std::move(request)));
        EXPECT_TRUE(reply.bodyText().contains(QStringLiteral("\"version\":%1").arg(i)));
        // The next save must carry the version the server just stored, or it would be refused as
        // out of date. The replies therefore count 1, 2, 3 for the one order.
        order.version = i;
        EXPECT_EQ(client->openConnections(), 1);
    }
    // A refusal keeps the connection too.
    auto refused = awaitTask(client->get(QStringLiteral("qj/nothing")));
    ASSERT_TRUE(refused.errorAs<HttpError>());
    // The refusal is a whole reply with a status, so its end is known and the connection can carry
    // on.
    EXPECT_EQ(refused.errorAs<HttpError>()->statusCode(), 404);
    EXPECT_EQ(client->openConnections(), 1);
}

}  // namespace
}  // namespace vyk::test
