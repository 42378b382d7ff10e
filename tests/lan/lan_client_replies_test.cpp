#include <QTcpServer>
#include <QTcpSocket>

#include "data/remote/http_error.h"
#include "domain/table_order/order_conflict.h"
#include "lan/lan_table_order_store.h"
#include "table_order_fixture.h"

namespace vyk::test {
namespace {

/// Answers every request on 127.0.0.1 with one fixed reply.
class FixedReplyServer {
public:
    explicit FixedReplyServer(QByteArray reply) : _reply(std::move(reply)) {
        _server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(_reply);
                    socket->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }

private:
    QTcpServer _server;
    QByteArray _reply;
};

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
    auto saved = awaitTask(clientOf(server)->saveOpen(tableOrder(QStringLiteral("O1"), QStringLiteral("T1"))));
    EXPECT_FALSE(saved.errorAs<OrderConflict>());
    const auto error = saved.errorAs<HttpError>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->statusCode(), 409);
}

TEST_F(LanClientRepliesTest, AReplyWithoutVersionKeepsTheVersion) {
    FixedReplyServer server(reply("200 OK", R"({"ok":true})"));
    SaleDocument order = tableOrder(QStringLiteral("O1"), QStringLiteral("T1"));
    order.version = 4;
    order.code = QStringLiteral("DH.1");
    const SaleDocument saved = run(clientOf(server)->saveOpen(order));
    EXPECT_EQ(saved.version, 4);
    EXPECT_EQ(saved.code, QStringLiteral("DH.1")) << "absent keys are not adopted";
}

}  // namespace
}  // namespace vyk::test
