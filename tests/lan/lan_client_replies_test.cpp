/*
 * Runs the LAN order client against a small local HTTP server that gives one prepared reply, to
 * fix how the client reads unusual replies and which bytes it sends. A test builds the reply,
 * starts the server with it and points a client at the server's port. The server's handlers run
 * from the event loop while the test waits for the client's call. The server keeps the last whole
 * request, which can be read once that call is over.
 */
#include <QTcpServer>
#include <QTcpSocket>

#include "data/remote/http_error.h"
#include "data/remote/order_json_dto.h"
#include "domain/json.h"
#include "domain/table_order/order_conflict.h"
#include "domain/table_order/table_order_errors.h"
#include "lan/lan_table_order_store.h"
#include "table_order_fixture.h"

namespace vyk::test {
namespace {

/// Answers every request on 127.0.0.1 with one fixed reply, once the whole
/// request (its Content-Length) is in; keeps the last request's bytes.
class FixedReplyServer {
public:
    // Port 0 lets the system choose a free port, which port() then tells, so tests running side by
    // side don't collide.
    explicit FixedReplyServer(QByteArray reply) : _reply(std::move(reply)) {
        _server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                // A request may arrive in pieces over several readyRead signals. Each connection
                // gathers its own bytes here, and the handler shares ownership of the buffer,
                // which so outlives this function.
                auto received = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                    *received += socket->readAll();
                    if (!complete(*received)) return;
                    _request = *received;
                    socket->write(_reply);
                    // Closing still lets the written reply go out first, and matches the
                    // "Connection: close" that reply() announces: one request for each connection.
                    socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    // This and requestBody() mean something only after a whole request has come in. The 4 skipped
    // there is the length of the blank line's "\r\n\r\n".
    QByteArray requestHead() const { return _request.left(_request.indexOf("\r\n\r\n")); }
    QByteArray requestBody() const { return _request.mid(_request.indexOf("\r\n\r\n") + 4); }

private:
    // Header names may come in any case, so the head is lowered before the search. Without a
    // Content-Length the body counts as empty and the request is whole at the blank line. With a
    // head of 100 bytes and a length of 20, a request of 124 bytes is whole (124 - 100 - 4 = 20)
    // and one of 123 is not.
    static bool complete(const QByteArray& request) {
        const qsizetype end = request.indexOf("\r\n\r\n");
        if (end < 0) return false;
        const QByteArray head = request.left(end).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, head.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        return request.size() - end - 4 >= length;
    }

    QTcpServer _server;
    QByteArray _reply;
    QByteArray _request;
};

// `status` is the code with its reason, as "409 Conflict". The length is counted from the body, so
// an empty body is announced as 0 and the client doesn't wait for more.
QByteArray reply(const char* status, const QByteArray& body) {
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

class LanClientRepliesTest : public TableOrderFixture {
protected:
    std::shared_ptr<LanTableOrderStore> clientOf(const FixedReplyServer& server) {
        return std::make_shared<LanTableOrderStore>(
            database, LanTableOrderStore::Options{.host = QStringLiteral("127.0.0.1"), .port = server.port()});
    }
};

TEST_F(LanClientRepliesTest, A409WithoutAConflictIsTheHttpError) {
    FixedReplyServer server(reply("409 Conflict", "nope"));
    // The temporary client lives to the end of this statement, past the wait for its answer.
    auto saved = awaitTask(clientOf(server)->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    // The status alone doesn't make a conflict: the body "nope" describes none, so the caller gets
    // the plain HTTP error with its code.
    EXPECT_FALSE(saved.errorAs<OrderConflict>());
    const auto error = saved.errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 409);
}

// A serving terminal of an earlier version answers 404 to the one-step
// writes it lacks: the client says so, and keeps no paid copy.
TEST_F(LanClientRepliesTest, A404ToAOneStepWriteIsAServingTerminalOfAnEarlierVersion) {
    FixedReplyServer server(reply("404 Not Found", ""));
    auto client = clientOf(server);
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.version = 2;
    SaleDocument share = tableOrder(QStringLiteral("O2"), QStringLiteral("T1"));
    const auto joined = awaitTask(client->saveJoined(order, QStringLiteral("O3"), 1));
    const auto split = awaitTask(client->saveSplit(share, order));
    const auto paid = awaitTask(client->finalizePart(share, order));
    for (const std::optional<LanServerOutdated>& error : {joined.errorAs<LanServerOutdated>(),
                                                          split.errorAs<LanServerOutdated>(),
                                                          paid.errorAs<LanServerOutdated>()}) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->host(), QStringLiteral("127.0.0.1"));
    }
    EXPECT_EQ(split.errorAs<LanServerOutdated>()->route(), QStringLiteral("qj/orders/split"));
    // In this file the fixture's database is the client's own, so no rows means that the refused
    // payment left no copy behind.
    EXPECT_TRUE(database->rawSelect(QStringLiteral("SELECT order_id FROM orders")).empty());
}

TEST_F(LanClientRepliesTest, AReplyWithoutVersionKeepsTheVersion) {
    FixedReplyServer server(reply("200 OK", R"({"ok":true})"));
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.version = 4;
    order.code = QStringLiteral("DH.1");
    const SaleDocument saved = run(clientOf(server)->saveOpen(order));
    // The reply names no version, so the 4 that was sent stays, rather than falling to 0.
    EXPECT_EQ(saved.version, 4);
    EXPECT_EQ(saved.code, QStringLiteral("DH.1")) << "absent keys are not adopted";
}

TEST_F(LanClientRepliesTest, ASaveSendsTheBodyAnOlderTerminalSends) {
    // The order and its flag as the JSON library writes the tree, byte for
    // byte: what a terminal of this version always sent and a server reads;
    // a payment adds the id drawn for it last, a member older servers skip.
    struct Case {
        const char* name;
        bool finalized;
    };
    for (const Case& each : {Case{"open save", false}, Case{"finalizing save", true}}) {
        SCOPED_TRACE(each.name);
        FixedReplyServer server(reply("200 OK", R"({"ok":true,"version":5})"));
        SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
        // Quotes, a line break and letters outside ASCII bring the escaping into the comparison of
        // bytes.
        order.customerName = QStringLiteral("Khách \"quen\"\n");
        order.version = 4;
        order.code = QStringLiteral("DH.1");
        auto client = clientOf(server);
        SaleDocument sent = order;
        if (each.finalized) {
            // finalizePaid() gets the order unmarked and sends it marked as paid, so the expected
            // body is built from a marked copy.
            sent.dispStatus = QStringLiteral("1");
            run(client->finalizePaid(order));
        } else {
            run(client->saveOpen(order));
        }
        Json expected = Json::object();
        expected["order"] = OrderJsonDto::toJson(sent);
        expected["finalized"] = each.finalized;
        if (each.finalized) {
            // The id is drawn anew for each payment and can't be known beforehand. It is taken
            // from the request itself, checked to be a text that isn't empty, and put into the
            // expected body, so that the comparison still covers every other byte.
            const Json body = json::parse(server.requestBody()).value_or(Json());
            const Json& attempt = json::member(body, "attemptId");
            ASSERT_TRUE(attempt.is_string());
            EXPECT_FALSE(attempt.get<std::string>().empty());
            expected["attemptId"] = attempt;
        }
        EXPECT_EQ(server.requestBody(), json::dump(expected));
        EXPECT_TRUE(server.requestHead().toLower().contains("content-type: application/json"));
    }
}

}  // namespace
}  // namespace vyk::test
