#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "data/remote/http_error.h"
#include "data/remote/http_headers.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vyk {

class HttpAbortSwitch;

/// One request on the wire, with our own connect and receive time-outs and
/// redirects followed by hand (credentials never follow a redirect to another
/// origin, and https never falls back to http). Used by HttpClient.
///
/// Time-outs: the connect time-out runs while a new connection is being made
/// (until the TLS handshake ends or the body starts to go out); the receive
/// time-out runs otherwise and restarts on every sign of progress. A plain-HTTP
/// request without a body gives no sign of its connection being made, so its
/// connect time counts toward the receive time-out.
class HttpExchange : public QObject {
    Q_OBJECT
public:
    struct Wire {
        QByteArray method;
        QUrl url;
        HttpHeaders headers;
        QByteArray body;
        std::chrono::milliseconds connectTimeout{0};
        std::chrono::milliseconds receiveTimeout{0};
        int maxRedirects = 5;
        /// The body holds credentials: never carried to another origin.
        bool bodyStaysAtOrigin = false;
        /// Never sent again by the network stack (see http_extra::sendOnce).
        bool sendOnce = false;
        std::function<bool(QByteArrayView)> onData;
        std::shared_ptr<HttpAbortSwitch> abortSwitch;
        QList<QSslCertificate> trustedCertificates;
    };

    struct Reply {
        QUrl url;
        int statusCode = 0;
        QByteArray statusMessage;
        HttpHeaders headers;
        QByteArray body;
        bool streamed = false;
    };

    struct Failure {
        HttpErrorKind kind = HttpErrorKind::unknown;
        QString message;
        HttpErrorCause cause = HttpErrorCause::none;
    };

    HttpExchange(QNetworkAccessManager& network, Wire wire, QObject* parent = nullptr);
    ~HttpExchange() override;

    void start();
    bool isDone() const { return _done; }
    const std::optional<Reply>& reply() const { return _result; }
    const std::optional<Failure>& failure() const { return _failure; }

signals:
    void done();

private:
    void startHop();
    void onStartedConnecting();
    void markConnected();
    void restartReceiveTimer();
    void onReadyRead();
    void onFinished();
    void abortWith(HttpErrorKind kind, const QString& message);
    void finishWith(std::optional<Reply> reply, std::optional<Failure> failure);
    bool followRedirect(int status);

    QNetworkAccessManager& _network;
    Wire _wire;
    QPointer<QNetworkReply> _reply;
    QTimer _connectTimer;
    QTimer _receiveTimer;
    bool _connecting = false;
    bool _done = false;
    int _redirects = 0;
    std::optional<int> _status;
    bool _streaming = false;
    QByteArray _streamed;
    std::optional<Failure> _abort;
    std::optional<Reply> _result;
    std::optional<Failure> _failure;
};

}  // namespace vyk
