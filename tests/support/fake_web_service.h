#pragma once

// A scripted web service on 127.0.0.1 (ephemeral port) for client, gateway
// and sync tests: routes with queued replies or handlers, a record of every
// request, delays, stalls, dropped connections and a settable Date header.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <utility>

#include "domain/json_fwd.h"

class QSslCertificate;
class QTcpServer;
class QTcpSocket;

namespace vyk::test {

/// One request as the service received it.
struct RecordedRequest {
    QByteArray method;
    /// The path as sent, still percent-encoded ("/api/customers/a%2Fb").
    QString path;
    /// The query as sent, without "?" ("" when none).
    QString query;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QUrlQuery queryItems() const { return QUrlQuery(query); }
    /// The first header of that name (any letter case); empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
    /// The body parsed as JSON; a JSON null when it is not JSON.
    Json json() const;
};

/// What the service does with one request.
struct FakeReply {
    enum class Action {
        respond,   ///< answer with status, headers and body
        stall,     ///< accept the request and never answer
        drop,      ///< close the connection without answering
        stallBody,  ///< send the head and part of the body, then nothing more
        hold        ///< answer once releaseHeld() is called, as the route answers then
    };

    Action action = Action::respond;
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;

    static FakeReply json(const Json& body, int status = 200);
    static FakeReply jsonText(const QByteArray& body, int status = 200);
    static FakeReply text(const QByteArray& body, int status = 200,
                          const QByteArray& contentType = "text/plain; charset=utf-8");
    static FakeReply empty(int status = 204);
    static FakeReply stall();
    static FakeReply hold();
    static FakeReply drop();
    /// Headers and the first half of the body, then silence.
    static FakeReply stallBody(const QByteArray& body, int status = 200);

    FakeReply& withDelay(int ms) {
        delayMs = ms;
        return *this;
    }
    FakeReply& withHeader(const QByteArray& name, const QByteArray& value) {
        headers.append(std::pair<QByteArray, QByteArray>(name, value));
        return *this;
    }
};

class FakeWebService : public QObject {
public:
    using Handler = std::function<FakeReply(const RecordedRequest&)>;

    enum class Scheme { http, https };

    /// `https` serves TLS with the self-signed test certificate, which a
    /// client must be told to trust (testCertificate()).
    explicit FakeWebService(QObject* parent = nullptr) : FakeWebService(Scheme::http, parent) {}
    explicit FakeWebService(Scheme scheme, QObject* parent = nullptr) : FakeWebService(scheme, 0, parent) {}
    /// Listens on 127.0.0.1:`port` (0: any free port); isListening() tells
    /// whether that worked.
    FakeWebService(Scheme scheme, quint16 port, QObject* parent = nullptr);
    ~FakeWebService() override;

    static QSslCertificate testCertificate();

    bool isListening() const;
    quint16 port() const;
    /// "http://127.0.0.1:<port>" (or https) followed by `path`.
    QString url(const QString& path = QStringLiteral("/api/")) const;

    /// Queues a reply for METHOD PATH (path as sent, without the query); queued
    /// replies are used in order before the route's standing reply.
    void enqueue(const QByteArray& method, const QString& path, FakeReply reply);
    /// The standing reply of a route, used whenever its queue is empty.
    void route(const QByteArray& method, const QString& path, FakeReply reply);
    void route(const QByteArray& method, const QString& path, Handler handler);
    /// Used for requests that match no route; by default 404 with a JSON body.
    void fallback(Handler handler);
    /// A "Date" header sent with every reply; empty sends none.
    void setDateHeader(const QByteArray& value) { _dateHeader = value; }

    const QList<RecordedRequest>& requests() const { return _requests; }
    QList<RecordedRequest> requestsTo(const QByteArray& method, const QString& path) const;
    int count(const QByteArray& method, const QString& path) const;
    void clearRequests() { _requests.clear(); }
    /// Told of each request once the service has worked out its reply (a
    /// handler's effects done), before the reply is written; empty for none.
    void setRequestObserver(std::function<void(const RecordedRequest&)> observer) {
        _requestObserver = std::move(observer);
    }
    /// Runs the event loop until `n` requests have arrived or `timeoutMs` passed.
    bool waitForRequests(int n, int timeoutMs = 5000);
    /// Answers every held request (FakeReply::hold) with the reply its route
    /// gives now; a route that holds it again keeps it waiting.
    void releaseHeld();
    /// Closes every open connection (stalled ones included).
    void closeConnections();
    /// Stops listening and drops every open connection: new connections are
    /// refused, as by a server that went away. The port is kept for
    /// listenAgain(), which false when it was taken meanwhile.
    void stopListening();
    bool listenAgain();
    /// Runs the event loop until every client has closed its connection or
    /// `timeoutMs` passed; true when none is left open.
    bool waitForConnectionsClosed(int timeoutMs = 5000);

private:
    struct Connection;
    struct Route {
        QList<FakeReply> queue;
        Handler standing;
    };
    struct Held {
        std::weak_ptr<Connection> connection;
        RecordedRequest request;
        bool keepAlive = true;
    };

    void onNewConnection();
    void process(const std::shared_ptr<Connection>& connection);
    void answer(const std::shared_ptr<Connection>& connection, const RecordedRequest& request, const FakeReply& reply,
                bool keepAlive);
    FakeReply replyFor(const RecordedRequest& request);
    static QString key(const QByteArray& method, const QString& path);

    Scheme _scheme = Scheme::http;
    QTcpServer* _server = nullptr;
    quint16 _port = 0;  // kept while not listening
    QHash<QString, Route> _routes;
    Handler _fallback;
    QByteArray _dateHeader;
    QList<RecordedRequest> _requests;
    std::function<void(const RecordedRequest&)> _requestObserver;
    QList<Held> _held;
    QList<std::shared_ptr<Connection>> _connections;
};

}  // namespace vyk::test
