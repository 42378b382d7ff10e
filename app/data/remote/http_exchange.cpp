#include "data/remote/http_exchange.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <cstring>

#include "data/remote/http_abort_switch.h"
#include "data/remote/outbound_check.h"

namespace vyk {

namespace {

bool onlyAutomaticCodings(const QByteArray& value) {
    // Codings the network stack asks for and decodes by itself when we leave
    // the header to it. "identity" alone is a request for no coding at all,
    // which only the header itself can make.
    bool compressed = false;
    for (const QByteArray& part : value.split(',')) {
        QByteArray coding = part.trimmed().toLower();
        const qsizetype semicolon = coding.indexOf(';');
        if (semicolon >= 0) coding = coding.left(semicolon).trimmed();
        if (coding == "gzip" || coding == "deflate")
            compressed = true;
        else if (coding != "identity" && !coding.isEmpty())
            return false;
    }
    return compressed;
}

/// A request body that the network stack can read once but never rewind. The
/// stack rewinds a body to send its request again after a connection closed
/// before the reply; refused, it fails the request instead.
class UnrewindableBody : public QIODevice {
public:
    explicit UnrewindableBody(QByteArray bytes) : _bytes(std::move(bytes)) {}

    bool isSequential() const override { return false; }
    qint64 size() const override { return _bytes.size(); }
    bool reset() override { return false; }
    bool seek(qint64 position) override { return position >= pos() && QIODevice::seek(position); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 count = qMax<qint64>(0, qMin(maxSize, _bytes.size() - pos()));
        if (count > 0) std::memcpy(data, _bytes.constData() + pos(), static_cast<std::size_t>(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray _bytes;
};

bool isNetworkLayerError(QNetworkReply::NetworkError error) {
    const int code = static_cast<int>(error);
    return code >= 1 && code <= 199;
}

HttpErrorKind kindOf(QNetworkReply::NetworkError error, bool connected) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::UnknownProxyError:
        case QNetworkReply::ContentReSendError:  // closed unanswered, not sent again
            return HttpErrorKind::connectionError;
        case QNetworkReply::TimeoutError:
        case QNetworkReply::ProxyTimeoutError:
            return connected ? HttpErrorKind::receiveTimeout : HttpErrorKind::connectionTimeout;
        case QNetworkReply::SslHandshakeFailedError:
            return HttpErrorKind::badCertificate;
        case QNetworkReply::OperationCanceledError:
            return HttpErrorKind::cancel;
        default:
            return HttpErrorKind::unknown;
    }
}

HttpErrorCause causeOf(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ProxyNotFoundError:
            return HttpErrorCause::hostNotFound;
        case QNetworkReply::SslHandshakeFailedError:
            return HttpErrorCause::tls;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::ProxyConnectionRefusedError:
            return HttpErrorCause::connectionRefused;
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ContentReSendError:
            return HttpErrorCause::socket;
        default:
            return HttpErrorCause::none;
    }
}

}  // namespace

HttpExchange::HttpExchange(QNetworkAccessManager& network, Wire wire, QObject* parent)
    : QObject(parent), _network(network), _wire(std::move(wire)) {
    _connectTimer.setSingleShot(true);
    _receiveTimer.setSingleShot(true);
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        abortWith(HttpErrorKind::connectionTimeout,
                  QStringLiteral("The connection took longer than %1 ms").arg(_wire.connectTimeout.count()));
    });
    connect(&_receiveTimer, &QTimer::timeout, this, [this] {
        abortWith(HttpErrorKind::receiveTimeout,
                  QStringLiteral("No reply data within %1 ms").arg(_wire.receiveTimeout.count()));
    });
}

HttpExchange::~HttpExchange() {
    if (_reply) {
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
}

void HttpExchange::start() {
    if (_wire.abortSwitch) {
        if (_wire.abortSwitch->isAborted()) {
            finishWith(std::nullopt, Failure{HttpErrorKind::cancel, QStringLiteral("The request was cancelled")});
            return;
        }
        connect(_wire.abortSwitch.get(), &HttpAbortSwitch::aborted, this,
                [this] { abortWith(HttpErrorKind::cancel, QStringLiteral("The request was cancelled")); });
    }
    startHop();
}

void HttpExchange::startHop() {
    _connecting = false;
    _status.reset();
    _streaming = false;
    _abort.reset();

    if (!outboundAllowed(_wire.url)) {
        finishWith(std::nullopt, Failure{HttpErrorKind::connectionError,
                                         QStringLiteral("Requests to this address are not allowed: ") + _wire.url.host()});
        return;
    }
    QNetworkRequest request(_wire.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (!_wire.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(_wire.trustedCertificates);
        request.setSslConfiguration(tls);
    }
    for (const auto& [name, value] : _wire.headers.entries()) {
        if (name.compare("Accept-Encoding", Qt::CaseInsensitive) == 0 && onlyAutomaticCodings(value)) continue;
        request.setRawHeader(name, value);
    }

    if (_wire.sendOnce) {
        // The network stack would send the request again when its connection
        // closes before the reply; the server may have acted on it already.
        request.setRawHeader("Connection", "close");
        request.setHeader(QNetworkRequest::ContentLengthHeader, _wire.body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto* body = new UnrewindableBody(_wire.body);
        body->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        _reply = _network.sendCustomRequest(request, _wire.method, body);
        body->setParent(_reply);
    } else {
        _reply = _network.sendCustomRequest(request, _wire.method, _wire.body);
    }
    QNetworkReply* reply = _reply;
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &HttpExchange::onStartedConnecting);
    connect(reply, &QNetworkReply::requestSent, this, &HttpExchange::markConnected);
    connect(reply, &QNetworkReply::encrypted, this, &HttpExchange::markConnected);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        markConnected();
        restartReceiveTimer();
    });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0) markConnected();
        restartReceiveTimer();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64, qint64) { restartReceiveTimer(); });
    connect(reply, &QNetworkReply::readyRead, this, &HttpExchange::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::onFinished);

    // Until the network stack says it is opening a new connection, the
    // request goes out on an open one: the wait for the reply has begun.
    _connecting = false;
    restartReceiveTimer();
}

void HttpExchange::onStartedConnecting() {
    // The network stack reports the end of the connect phase only through the
    // TLS handshake or the first bytes of a body; a plain-HTTP request without
    // a body shows no such moment, so its connect time is counted in the
    // receive time-out instead.
    const bool observable =
        _wire.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 || !_wire.body.isEmpty();
    if (!observable || _done) return;
    _connecting = true;
    _receiveTimer.stop();
    if (_wire.connectTimeout.count() > 0) _connectTimer.start(_wire.connectTimeout);
}

void HttpExchange::markConnected() {
    if (!_connecting) return;
    _connecting = false;
    _connectTimer.stop();
    restartReceiveTimer();
}

void HttpExchange::restartReceiveTimer() {
    if (_connecting || _done) return;
    if (_wire.receiveTimeout.count() > 0) _receiveTimer.start(_wire.receiveTimeout);
}

void HttpExchange::onReadyRead() {
    markConnected();
    restartReceiveTimer();
    if (!_reply || !_wire.onData) return;
    if (!_status) {
        const QVariant status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid()) return;
        _status = status.toInt();
        _streaming = *_status >= 200 && *_status <= 299;
    }
    if (!_streaming) return;
    const QByteArray chunk = _reply->readAll();
    if (chunk.isEmpty()) return;
    if (!_wire.onData(chunk)) abortWith(HttpErrorKind::cancel, QStringLiteral("The download was cancelled"));
}

void HttpExchange::abortWith(HttpErrorKind kind, const QString& message) {
    if (_done || !_reply) return;
    _abort = Failure{kind, message};
    _reply->abort();  // finishes the reply (synchronously or soon)
}

bool HttpExchange::followRedirect(int status) {
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
    if (_redirects >= _wire.maxRedirects) return false;
    const QByteArray location = _reply->rawHeader("Location");
    if (location.isEmpty()) return false;
    const QUrl next = _wire.url.resolved(QUrl::fromEncoded(location.trimmed(), QUrl::TolerantMode));
    const QString scheme = next.scheme().toLower();
    if (!next.isValid() || next.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (_wire.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && scheme == QLatin1String("http"))
        return false;  // never fall back from TLS to plain text

    if (!sameOrigin(_wire.url, next)) {
        if (_wire.bodyStaysAtOrigin) return false;
        // Credentials belong to the origin they were configured for.
        _wire.headers.remove("Authorization");
        _wire.headers.remove("Cookie");
    }
    const bool toGet = status == 303 || ((status == 301 || status == 302) && _wire.method == "POST");
    if (toGet && _wire.method != "HEAD") {
        _wire.method = "GET";
        _wire.body.clear();
        _wire.headers.remove("Content-Type");
        _wire.headers.remove("Content-Length");
    }
    _wire.url = next;
    ++_redirects;
    return true;
}

void HttpExchange::onFinished() {
    QNetworkReply* reply = _reply;
    if (!reply || _done) return;
    _connectTimer.stop();
    _receiveTimer.stop();
    reply->disconnect(this);
    reply->deleteLater();

    if (_abort) {
        _reply = nullptr;
        finishWith(std::nullopt, _abort);
        return;
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isNetworkLayerError(error)) {
        // No complete reply: the server was not reached or the connection
        // broke before the reply was whole.
        _reply = nullptr;
        const QString message =
            error == QNetworkReply::ContentReSendError
                ? QStringLiteral("The connection closed before the reply; the request is not sent again")
                : reply->errorString();
        finishWith(std::nullopt, Failure{kindOf(error, !_connecting), message, causeOf(error)});
        return;
    }

    const int code = status.toInt();
    if (followRedirect(code)) {
        _reply = nullptr;
        startHop();
        return;
    }

    Reply result;
    result.url = reply->url();
    result.statusCode = code;
    result.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& [name, value] : reply->rawHeaderPairs()) result.headers.add(name, value);
    if (_streaming) {
        const QByteArray rest = reply->readAll();
        if (!rest.isEmpty() && !_wire.onData(rest)) {
            _reply = nullptr;
            finishWith(std::nullopt, Failure{HttpErrorKind::cancel, QStringLiteral("The download was cancelled")});
            return;
        }
        result.streamed = true;
    } else {
        result.body = reply->readAll();
    }
    _reply = nullptr;
    finishWith(std::move(result), std::nullopt);
}

void HttpExchange::finishWith(std::optional<Reply> reply, std::optional<Failure> failure) {
    _done = true;
    _result = std::move(reply);
    _failure = std::move(failure);
    emit done();
}

}  // namespace vyk
