/*
 * Exercises the LAN order server at three depths. Save-body readers are called directly, routes
 * are called through a router built in memory, and whole requests and beacons travel over loopback
 * sockets to a live server. Router and server work on the one store the fixture creates, so a test
 * can send a change by either way and then check the stored order or the invoice queue. Server and
 * client sockets are created on the test's own thread, so the socket tests must keep processing
 * events for an exchange to move forward, and each such wait has a time limit.
 */
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>

#include "data/local/sync_queue.h"
#include "domain/json.h"
#include "lan/lan_router.h"
#include "lan/lan_server.h"
#include "lan/lan_server_info.h"
#include "table_order_fixture.h"
#include "support/event_waits.h"

namespace vyk::test {
namespace {

const QHostAddress kServerHost(QStringLiteral("127.0.0.1"));

// A status of 0 has several causes: a refused connection, a close without reply, or a wait that
// ran out. Only the closed flag tells the last one apart, and it is also true when the connection
// never came up.
struct RawReply {
    int status = 0;
    QByteArray body;
    bool closed = false;  ///< the server closed the connection within the limit
};

/// One HTTP/1.0 exchange over a real socket, optionally from a given local
/// address; status 0 when the server closed without a reply.
RawReply exchange(quint16 port, const QByteArray& request, const QHostAddress& from = {}) {
    QTcpSocket socket;
    if (!from.isNull()) socket.bind(from, 0);
    socket.connectToHost(kServerHost, port);
    QByteArray received;
    bool sent = false;
    QElapsedTimer limit;
    limit.start();
    // The loop normally ends when the server closes, which is why the plain requests use HTTP/1.0:
    // without keep-alive the close marks the end of the reply. A server that holds the connection
    // open costs the full five seconds.
    while (limit.elapsed() < 5000) {
        vyk::test::processEventsWaiting(20);
        // The request can be written only once the connection is up, and the flag keeps later
        // turns from sending it again.
        if (!sent && socket.state() == QAbstractSocket::ConnectedState) {
            socket.write(request);
            sent = true;
        }
        // Reading comes before the state check so that bytes which arrive together with the close
        // are kept.
        received += socket.readAll();
        if (socket.state() == QAbstractSocket::UnconnectedState) break;
    }
    received += socket.readAll();
    RawReply reply;
    reply.closed = socket.state() == QAbstractSocket::UnconnectedState;
    const qsizetype split = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.") || split < 0) return reply;
    // In "HTTP/1.1 200 OK" the version takes positions 0 to 7 and the blank position 8, so the
    // three digits start at 9. The check above has already made sure of the prefix.
    reply.status = received.mid(9, 3).toInt();
    reply.body = received.mid(split + 4);
    return reply;
}

// The length is counted on the encoded bytes, not on characters, so names with multi-byte letters
// still give a correct Content-Length.
QByteArray post(const QByteArray& path, const QByteArray& body) {
    return "POST " + path +
           " HTTP/1.0\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

class LanServerTest : public TableOrderFixture {
protected:
    void SetUp() override {
        TableOrderFixture::SetUp();
        store = makeStore();
    }

    // Returns a server that has finished starting. Port 0 lets the system choose a free port, so
    // callers must ask port() for it, and the one-hour interval keeps repeated beacons out of the
    // test. The check on isRunning() is an EXPECT because a fatal ASSERT cannot be used in a
    // function that returns a value.
    std::unique_ptr<LanServer> makeServer(std::vector<LanPeerPolicy::Subnet> trusted = {{kServerHost, 8}}) {
        LanServer::Options options;
        options.port = 0;
        options.bindAddress = kServerHost;
        options.beaconRoutes = {{QHostAddress(QStringLiteral("127.0.0.2")), kServerHost}};
        options.beaconInterval = std::chrono::hours(1);
        options.policy = LanPeerPolicy(std::move(trusted));
        auto server = std::make_unique<LanServer>(
            store, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options);
        run(finished(server->start()));
        EXPECT_TRUE(server->isRunning());
        return server;
    }

    // Each call builds a new router, so anything that one request leaves for the next, such as a
    // paid attempt or a raised version, has to survive outside the router object.
    LanRouter router() {
        return LanRouter(store, LanPeerPolicy({{kServerHost, 8}}), [this] { return clock; });
    }

    // Skips HTTP altogether: the request comes from the trusted loopback address, and 7 is passed
    // as the POS token that the save reply is later expected to carry.
    LanReply call(const QByteArray& method, const QByteArray& path, const QByteArray& body = {},
                  QList<std::pair<QString, QString>> query = {}) {
        return router().route({method, path, std::move(query), kServerHost, body}, 7);
    }

    // The finalized argument is raw JSON text, not a flag, so a test can put in null, 1 or a
    // quoted word. A null pointer leaves the key out, which is a different case from the text
    // "null".
    QByteArray saveBody(const SaleDocument& order, const char* finalized = nullptr) {
        QByteArray body = "{\"order\":" + OrderJsonDto::encode(order);
        if (finalized) body += QByteArray(",\"finalized\":") + finalized;
        return body + "}";
    }

    // Replaced in SetUp for each test and shared with the routers and servers by pointer, which
    // lets a test look up what a request over the socket has saved.
    std::shared_ptr<LocalTableOrderStore> store;
};

TEST_F(LanServerTest, SaveBodiesInTheTerminalsFormAreReadStraightAndAllOthersThroughTheTree) {
    const SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    const QByteArray encoded = OrderJsonDto::encode(order);
    // Each row gives a body and what the two readers make of it. The straight reader accepts
    // order, finalized and attemptId in that sequence, even with blanks between tokens, and
    // returns nothing for the other forms. The full reader must cope with every row, and
    // readsBackSame holds only for text produced by lanSaveBodyText: a body with blanks is read
    // straight yet does not read back the same.
    struct Case {
        const char* name;
        QByteArray body;
        bool readStraight;
        bool unreadable;
        bool finalized;
        bool readsBackSame;
        QString attemptId = {};
    };
    const QString attempt = QStringLiteral("6f1c2a4e-attempt");
    const Case cases[] = {
        {"as terminals write it", lanSaveBodyText(order, false), true, false, false, true},
        {"finalized", lanSaveBodyText(order, true), true, false, true, true},
        {"a payment's attempt", lanSaveBodyText(order, true, attempt), true, false, true, true, attempt},
        {"an attempt with blanks", "{\"order\":" + encoded + ",\"finalized\":true , \"attemptId\" : \"A-1\"}", true,
         false, true, false, QStringLiteral("A-1")},
        {"an attempt first", "{\"attemptId\":\"A-2\",\"finalized\":true,\"order\":" + encoded + "}", false, false,
         true, false, QStringLiteral("A-2")},
        {"a null attempt", "{\"order\":" + encoded + ",\"finalized\":true,\"attemptId\":null}", false, false, true,
         false},
        {"an attempt that is no text", "{\"order\":" + encoded + ",\"finalized\":true,\"attemptId\":12}", false, true,
         true, false},
        {"blanks between tokens", "{ \"order\" : " + encoded + " ,\n\"finalized\" : true }", true, false, true, false},
        {"no finalized", saveBody(order), false, false, false, false},
        {"null finalized", saveBody(order, "null"), false, false, false, false},
        {"finalized first", "{\"finalized\":true,\"order\":" + encoded + "}", false, false, true, false},
        {"byte-order mark first", "\xEF\xBB\xBF" + lanSaveBodyText(order, false), false, true, false, false},
        {"bad finalized", saveBody(order, "1"), false, true, false, false},
        {"text after the body", lanSaveBodyText(order, false) + "x", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readEncodedLanSaveBody(c.body).has_value(), c.readStraight);
        const LanSaveBody read = LanRouter::readSaveBody({"POST", "/qj/orders/save", {}, kServerHost, c.body});
        EXPECT_EQ(read.unreadable != nullptr, c.unreadable);
        // For an unreadable body the remaining columns are not compared, so the finalized value
        // given in such a row has no effect.
        if (read.unreadable) continue;
        // Encoding the order again and comparing the text checks all encoded fields at once,
        // whichever reader produced it.
        EXPECT_EQ(OrderJsonDto::encode(read.order), encoded);
        EXPECT_EQ(read.finalized, c.finalized);
        EXPECT_EQ(read.readsBackSame, c.readsBackSame);
        EXPECT_EQ(read.attemptId, c.attemptId);
    }
}

// A payment is answered again as paid only for the attempt that paid it; an
// alike payment of another attempt, or of an older terminal that names none,
// is refused as paid already. The other writes read their attempt the same
// way.
TEST_F(LanServerTest, APaymentIsAnsweredAgainOnlyForItsOwnAttempt) {
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.code = QStringLiteral("DH.X");
    order.dispStatus = QStringLiteral("1");
    const QByteArray paying = lanSaveBodyText(order, true, QStringLiteral("A-1"));
    const LanReply paid = call("POST", "/qj/orders/save", paying);
    ASSERT_EQ(paid.status, 200) << paid.body.toStdString();
    const LanReply again = call("POST", "/qj/orders/save", paying);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, paid.body) << "answered as the first";
    // The repeated payment must not queue a second invoice; an equal reply alone would not show
    // that.
    EXPECT_EQ(queued(SyncType::kInvoice), 1);

    // One body names another attempt and two name none, one of them put together by hand. All
    // three pay the same order with the same content, so the attempt is what separates them from
    // the accepted repeat.
    for (const QByteArray& other :
         {lanSaveBodyText(order, true, QStringLiteral("A-2")), lanSaveBodyText(order, true), saveBody(order, "true")}) {
        const LanReply refused = call("POST", "/qj/orders/save", other);
        EXPECT_EQ(refused.status, 409);
        EXPECT_TRUE(refused.body.startsWith(R"({"conflict":"finalized")")) << refused.body.toStdString();
    }
    EXPECT_EQ(queued(SyncType::kInvoice), 1);

    for (const QByteArray path : {"/qj/orders/payPart", "/qj/orders/join", "/qj/orders/split"}) {
        SCOPED_TRACE(path.toStdString());
        Json body = Json::object();
        // The body carries the keys for all three routes together so that one loop can serve them.
        // The attempt is the number 12 instead of text, the same form the save-body table counts
        // as unreadable.
        for (const char* key : {"order", "paid", "rest", "moved"}) body[key] = OrderJsonDto::toJson(order);
        body["sourceId"] = "O2";
        body["sourceVersion"] = 1;
        body["attemptId"] = 12;
        EXPECT_EQ(call("POST", path, json::dump(body)).status, 500);
    }
}

TEST_F(LanServerTest, RoutesAnswerTheProtocol) {
    LogLines logs;
    // The blank and the slash in the table id are deliberate: the id must travel as T%201%2Fa, and
    // a slash decoded before the path is split would look like one more path segment.
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T 1/a"));
    order.dispStatus = QStringLiteral("0");
    const LanReply saved = call("POST", "/qj/orders/save", saveBody(order));
    ASSERT_EQ(saved.status, 200) << saved.body.toStdString();
    const Json reply = *json::parse(saved.body);
    EXPECT_EQ(reply["version"], 1);
    EXPECT_TRUE(reply["code"].get<std::string>().starts_with("DH"));
    EXPECT_EQ(reply["posToken"], 7);
    EXPECT_EQ(stored(QStringLiteral("O1"))->dispStatus, QStringLiteral("OPEN"));

    struct Case {
        const char* name;
        QByteArray method, path, body;
        int status;
        QByteArray bodyStart;
    };
    // This copy still has version 0 while the save above raised the stored order to 1, so sending
    // it again must be refused as stale.
    SaleDocument older = order;  // version 0
    // Starts from the stored order so that its version is current; otherwise the save would be
    // refused as stale and never reach the loan rule. The order for the other location is copied
    // from it for the same reason.
    SaleDocument walkIn = *stored(QStringLiteral("O1"));
    walkIn.loanAmount = Decimal(10);
    SaleDocument foreign = walkIn;
    foreign.locationId = QStringLiteral("OTHER");
    const std::vector<Case> cases = {
        {"ping", "GET", "/qj/ping", {}, 200, R"({"ok":true,"accountId":"X","locationId":"L"})"},
        {"byTable, encoded id", "GET", "/qj/orders/byTable/T%201%2Fa", {}, 200, "{"},
        {"byTable, free table", "GET", "/qj/orders/byTable/T9", {}, 200, "null"},
        {"byTable by POST", "POST", "/qj/orders/byTable/T9", {}, 404, ""},
        {"open orders in key order",
         "GET",
         "/qj/orders/open",
         {},
         200,
         R"([{"tableId":"T 1/a","orderId":"O1","reserved":false,"printed":false,"amount":"0","checkinDate":null,)"},
        {"stale save", "POST", "/qj/orders/save", saveBody(older), 409, R"({"conflict":"stale","order":{)"},
        {"walk-in loan", "POST", "/qj/orders/save", saveBody(walkIn, "true"), 422,
         R"({"success":false,"message":"error_invoice_loan_requires_customer"})"},
        {"another store", "POST", "/qj/orders/save", saveBody(foreign), 403, ""},
        {"not json", "POST", "/qj/orders/save", "{nope", 500, "lan request failed"},
        {"byte-order mark first", "POST", "/qj/orders/save", "\xEF\xBB\xBF" + saveBody(walkIn), 500,
         "lan request failed"},
        {"not UTF-8", "POST", "/qj/orders/save",
         R"({"order":{"note":")"
         "\xC0\x80"
         R"("}})",
         500, "lan request failed"},
        {"no order", "POST", "/qj/orders/save", R"({"finalized":false})", 500, "lan request failed"},
        {"bad finalized", "POST", "/qj/orders/save", saveBody(walkIn, "\"yes\""), 500, "lan request failed"},
        {"unknown", "GET", "/qj/other", {}, 404, ""},
    };
    for (const Case& c : cases) {
        const LanReply got = call(c.method, c.path, c.body);
        EXPECT_EQ(got.status, c.status) << c.name;
        // Only the start of the body is compared, which leaves out parts such as the full order
        // that follows a conflict.
        EXPECT_TRUE(got.body.startsWith(c.bodyStart)) << c.name << ": " << got.body.toStdString();
    }
    EXPECT_EQ(stored(QStringLiteral("O1"))->version, 1) << "no refused request changed the order";

    // The wrong version has to be tried first, because the matching one removes the order. Version
    // 4 against the stored 1 is a conflict, and version 1 succeeds.
    EXPECT_EQ(call("POST", "/qj/orders/remove/O1", {}, {{"version", "4"}}).status, 409);
    EXPECT_EQ(call("POST", "/qj/orders/remove/O1", {}, {{"version", "1"}}).status, 200);
    EXPECT_FALSE(stored(QStringLiteral("O1")));
    EXPECT_EQ(LanRouter(store, LanPeerPolicy({{kServerHost, 32}}))
                  .route({"GET", "/qj/ping", {}, QHostAddress(QStringLiteral("127.0.0.2")), {}}, 7)
                  .status,
              403);
}

// Paying gives the order a new code: DH.X goes in, a code starting with BL comes back, and DH.X is
// kept in both reference fields so that the invoice can be traced to its order.
TEST_F(LanServerTest, FinalizingSaveTellsTheInvoiceCodes) {
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.code = QStringLiteral("DH.X");
    const LanReply paid = call("POST", "/qj/orders/save", saveBody(order, "true"));
    ASSERT_EQ(paid.status, 200);
    const Json reply = *json::parse(paid.body);
    EXPECT_TRUE(reply["code"].get<std::string>().starts_with("BL"));
    EXPECT_EQ(reply["refTransactionCode"], "DH.X");
    EXPECT_EQ(reply["originOrderCode"], "DH.X");
    EXPECT_TRUE(reply["remoteId"].is_null());
}

TEST_F(LanServerTest, OverTheWireWithLimitsAndStrangers) {
    auto server = makeServer({{kServerHost, 32}});
    const quint16 port = server->port();
    ASSERT_NE(port, 0);
    EXPECT_EQ(exchange(port, "GET /qj/ping HTTP/1.0\r\n\r\n").status, 200);

    SaleDocument big = tableOrder(QStringLiteral("BIG"), QStringLiteral("T1"));
    big.details.resize(500);
    // The names "Dish 0" to "Dish 499" alone add up to 3,890 characters (10 of 6, 90 of 7, 400 of
    // 8), so a valid order of some size must pass while still staying under the body limit.
    for (std::size_t i = 0; i < big.details.size(); ++i) big.details[i].productName = QStringLiteral("Dish %1").arg(i);
    const RawReply saved = exchange(port, post("/qj/orders/save", saveBody(big)));
    EXPECT_EQ(saved.status, 200) << saved.body.toStdString();

    // One byte over the limit. Blanks are not a valid save body either, so a 413 instead of the
    // 500 for unreadable text shows that the size was judged first.
    const QByteArray tooBig(LanRouter::kBodyLimit + 1, ' ');
    EXPECT_EQ(exchange(port, post("/qj/orders/save", tooBig)).status, 413);
    const QByteArray hugeHeader = "GET /qj/ping HTTP/1.0\r\nX-Pad: " + QByteArray(20000, 'a') + "\r\n\r\n";
    // Any refusal will do here, including a close without a status.
    EXPECT_NE(exchange(port, hugeHeader).status, 200);

    // A peer outside the policy is refused before anything is read.
    EXPECT_EQ(exchange(port, "GET /qj/ping HTTP/1.0\r\n\r\n", QHostAddress(QStringLiteral("127.0.0.2"))).status, 0);

    // Stopping twice must be harmless. The port number was copied earlier, so the last exchange
    // can still knock at the old port and find nobody listening.
    server->stop();
    server->stop();
    EXPECT_EQ(exchange(port, "GET /qj/ping HTTP/1.0\r\n\r\n").status, 0);
}

TEST_F(LanServerTest, AnOversizedBodyIsRefusedWithoutWaitingForTheRest) {
    auto server = makeServer();
    const quint16 port = server->port();
    ASSERT_NE(port, 0);
    // Each request stops short of its end: only a server that stops reading
    // as soon as the cap is passed is done with it within the limit.
    QByteArray chunked = "POST /qj/orders/save HTTP/1.1\r\nHost: pos\r\nTransfer-Encoding: chunked\r\n\r\n";
    const QByteArray chunk(64 * 1024, ' ');
    // Adds chunks until their total passes the limit. Were the limit 1 MiB, sent would run from 0
    // to 1 MiB in steps of 64 KiB and give 17 chunks, one more than fits. Chunk sizes are written
    // in hex, 10000 for 64 KiB, and the closing zero-length chunk is left out, so the request
    // never ends.
    for (qsizetype sent = 0; sent <= LanRouter::kBodyLimit; sent += chunk.size())
        chunked += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    struct Case {
        const char* name;
        QByteArray request;
        int status;
    };
    // The first request announces one byte too many but sends only 1024, so it can be refused from
    // its header alone. The chunked one announces no length, so its excess shows only while the
    // body is being read.
    const std::vector<Case> cases = {
        {"length above the cap",
         "POST /qj/orders/save HTTP/1.1\r\nHost: pos\r\nContent-Type: application/json\r\nContent-Length: " +
             QByteArray::number(LanRouter::kBodyLimit + 1) + "\r\n\r\n" + QByteArray(1024, ' '),
         413},
        // The daemon cannot reply in the middle of a body: it closes at once.
        {"chunked past the cap", chunked, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = exchange(port, c.request);
        EXPECT_EQ(reply.status, c.status);
        // Needed beside the status: an exchange that merely timed out would also report 0, and the
        // chunked case would then pass without the server having closed.
        EXPECT_TRUE(reply.closed);
    }
    EXPECT_EQ(exchange(port, "GET /qj/ping HTTP/1.0\r\n\r\n").status, 200) << "the server goes on";
}

// Clients that write the headers and the body in separate pieces (the body
// held back a moment) are still read whole, request after request on one
// kept-alive connection.
TEST_F(LanServerTest, RequestsWrittenInPiecesOnOneConnection) {
    auto server = makeServer();
    QTcpSocket socket;
    socket.connectToHost(kServerHost, server->port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Gives the server a few short turns to take in what was just flushed, so that the next piece
    // arrives as a separate read instead of being merged with the last.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    SaleDocument order = tableOrder(QStringLiteral("P1"), QStringLiteral("T9"));
    for (int round = 1; round <= 2; ++round) {
        const QByteArray body = saveBody(order);
        socket.write(
            "POST /qj/orders/save HTTP/1.1\r\nHost: pos\r\nContent-Type: application/json\r\n"
            "Content-Length: " +
            QByteArray::number(body.size()) + "\r\n\r\n");
        socket.flush();
        settle();
        socket.write(body.left(body.size() / 2));
        socket.flush();
        settle();
        // Both halves split at the same rounded-down index, so an odd length loses nothing: 5
        // bytes go out as 2 and 3.
        socket.write(body.mid(body.size() / 2));
        socket.flush();
        QByteArray received;
        QElapsedTimer limit;
        limit.start();
        // The connection stays open between rounds, so a close cannot mark the end of the reply;
        // the closing brace of the JSON object does.
        while (limit.elapsed() < 5000 && !received.endsWith('}')) {
            vyk::test::processEventsWaiting(20);
            received += socket.readAll();
        }
        ASSERT_TRUE(received.startsWith("HTTP/1.1 200")) << received.toStdString();
        const Json reply = *json::parse(received.mid(received.indexOf("\r\n\r\n") + 4));
        EXPECT_EQ(reply["version"], round);
        // The next round must send the version it was just given. Round one gets 1 and round two
        // gets 2; without this line the second save would be stale.
        order.version = reply["version"].get<std::int64_t>();
    }
    EXPECT_EQ(stored(QStringLiteral("P1"))->version, 2);
}

TEST_F(LanServerTest, StopWhileBindingLeavesNothingListening) {
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = kServerHost;
    options.policy = LanPeerPolicy({{kServerHost, 8}});
    LanServer server(
        store, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options);
    // Both starts are held in variables and waited for only after stop(), so the stop falls in
    // between. Each must still come to an end, and neither may bring the server up afterwards.
    auto first = server.start();
    auto second = server.start();
    server.stop();
    run(finished(std::move(first)));
    run(finished(std::move(second)));
    EXPECT_FALSE(server.isRunning());
}

TEST_F(LanServerTest, ARequestReadWhileTheServerStopsIsAnsweredNotLeftAsleep) {
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = kServerHost;
    options.beaconRoutes = {{QHostAddress(QStringLiteral("127.0.0.2")), kServerHost}};
    options.beaconInterval = std::chrono::hours(1);
    options.policy = LanPeerPolicy({{kServerHost, 8}});
    // The first request waits for the POS token, which is slow to come.
    LanServer server(
        store,
        []() -> QCoro::Task<std::int64_t> {
            // An hour outlasts the test, so the request cannot finish by getting its token.
            // Starting the server does not wait for the token, as the check on isRunning() below
            // shows.
            co_await QCoro::sleepFor(std::chrono::hours(1));
            co_return 7;
        },
        options);
    run(finished(server.start()));
    ASSERT_TRUE(server.isRunning());
    QTcpSocket socket;
    socket.connectToHost(kServerHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Lets the server accept the connection before the request is written. From here until stop()
    // no events are processed.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The request reaches the server's socket, but the server reads it only
    // in the last turn it takes while stopping.
    socket.write("GET /qj/orders/open HTTP/1.1\r\nHost: pos\r\n\r\n");
    // Waiting on the socket sends the bytes without running the event loop, and the sleep that
    // follows gives them time to arrive. Processing events here would let the server read the
    // request too early.
    ASSERT_TRUE(socket.waitForBytesWritten(5000));
    QThread::msleep(50);
    server.stop();  // aborted the whole process when the request went to sleep
    EXPECT_FALSE(server.isRunning());
}

TEST_F(LanServerTest, BeaconGoesFromTheAnnouncedAddress) {
    QUdpSocket listener;
    ASSERT_TRUE(listener.bind(kServerHost, 0));
    LanServer::Options options;
    options.port = 0;
    options.bindAddress = kServerHost;
    options.beaconPort = listener.localPort();
    // Each route pairs the address to send from with the address to send to; the first is also the
    // one announced in the text.
    options.beaconRoutes = {{QHostAddress(QStringLiteral("127.0.0.2")), kServerHost}};
    options.beaconInterval = std::chrono::hours(1);
    options.hostName = QStringLiteral("POS-1");
    options.policy = LanPeerPolicy({{kServerHost, 8}});
    LanServer server(
        store, []() -> QCoro::Task<std::int64_t> { co_return 7; }, options);
    run(finished(server.start()));
    // Called directly because the timer would fire only after an hour.
    server.sendBeacons();
    QElapsedTimer limit;
    limit.start();
    while (!listener.hasPendingDatagrams() && limit.elapsed() < 3000)
        vyk::test::processEventsWaiting(20);
    ASSERT_TRUE(listener.hasPendingDatagrams());
    const QNetworkDatagram datagram = listener.receiveDatagram();
    // After the leading tag come the host name, the announced address, and the same account X and
    // location L that the ping reply gives.
    EXPECT_EQ(datagram.data(), "RAZEVI:POS-1:127.0.0.2:X:L");
    EXPECT_EQ(datagram.senderAddress(), QHostAddress(QStringLiteral("127.0.0.2")));
}

TEST(LanServerInfoTest, BeaconTextAndParse) {
    const LanServerInfo info{QStringLiteral("POS-1"), QStringLiteral("192.168.1.20"), QStringLiteral("42"),
                             QStringLiteral("7")};
    EXPECT_EQ(info.beacon(), QStringLiteral("RAZEVI:POS-1:192.168.1.20:42:7"));
    // Blanks and a line break around the text are ignored, and the result must equal the original
    // in all its fields.
    EXPECT_EQ(LanServerInfo::tryParse(QStringLiteral("  RAZEVI:POS-1:192.168.1.20:42:7\n")), info);
    // One text lacks the last field, one has the tag in lower case and one leaves the address
    // empty; each must give no result instead of a half-filled one.
    for (const char* text : {"RAZEVI:POS-1:192.168.1.20:42", "razevi:POS-1:192.168.1.20:42:7", "RAZEVI:POS-1::42:7"})
        EXPECT_FALSE(LanServerInfo::tryParse(QString::fromUtf8(text))) << text;
}

}  // namespace
}  // namespace vyk::test
