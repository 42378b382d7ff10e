#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <vector>

#include "data/remote/http_error.h"
#include "data/remote/http_request.h"
#include "data/remote/http_response.h"

namespace vyk {

class LanHttpConnection;

/// The client terminal's HTTP client for the order server of its store:
/// plain HTTP/1.1 over a few kept-alive connections to the one server, no
/// interceptors (no credential ever reaches a peer), replies as text.
///
/// It sends what the general HTTP client sends for the same request (the
/// request line, Host, Content-Type, Content-Length, the body) and reads any
/// HTTP/1.x reply: framed by Content-Length, by chunks or by the end of the
/// connection. Failures are the general client's: an HttpError with the
/// reply for a status outside 200 to 299, without one (and with the same
/// kinds and causes) when the server could not be reached, the connection
/// broke or the reply was cut short.
///
/// A request that goes out on a kept-alive connection which then closes
/// without a byte of reply (the server ended it as idle) goes once more on
/// a fresh connection. A request marked http_extra::sendOnce goes alone on a
/// fresh connection ("Connection: close") and never twice.
class LanHttpClient : public std::enable_shared_from_this<LanHttpClient> {
public:
    struct Options {
        QString host;
        quint16 port = 0;
        std::chrono::milliseconds connectTimeout{3000};
        std::chrono::milliseconds receiveTimeout{5000};
        /// Requests beyond this many at once wait for a connection.
        int maxConnections = 6;
        /// An idle connection older than this is closed rather than used:
        /// the server ends its idle connections after 30 s.
        std::chrono::milliseconds idleLimit{20000};
    };

    static std::shared_ptr<LanHttpClient> create(Options options);
    ~LanHttpClient();
    LanHttpClient(const LanHttpClient&) = delete;
    LanHttpClient& operator=(const LanHttpClient&) = delete;

    /// Throws HttpError on failure, as HttpClient::send does.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QCoro::Task<HttpResponse> get(QString path);

    /// The server's base address ("http://host:port/").
    const QString& baseUrl() const { return _baseUrl; }
    /// Connections open now, busy or idle.
    int openConnections() const { return _busy + static_cast<int>(_idle.size()); }
    /// Idle connections that can carry the next request.
    int reusableConnections() const;

    /// The bytes of `request` on the wire (the request line, the headers and
    /// the body); throws HttpError when it cannot be sent.
    static QByteArray encode(const HttpRequest& request);

private:
    explicit LanHttpClient(Options options);

    /// Waits, first come first served, for a connection to be given back.
    struct Turn {
        LanHttpClient* client;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { client->_waiting.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    /// A connection for the next request; `fresh`: a new one, never one
    /// that carried a request before.
    QCoro::Task<std::unique_ptr<LanHttpConnection>> acquire(bool fresh);
    void release(std::unique_ptr<LanHttpConnection> connection);

    Options _options;
    QString _baseUrl;
    std::vector<std::unique_ptr<LanHttpConnection>> _idle;
    std::deque<std::coroutine_handle<>> _waiting;
    int _busy = 0;
};

}  // namespace vyk
