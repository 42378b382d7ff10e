#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "data/remote/http_request.h"
#include "data/remote/http_response.h"

namespace vyk {

/// Why a request failed.
enum class HttpErrorKind {
    connectionTimeout,  ///< no connection within the connect time-out
    sendTimeout,        ///< reserved: sending is covered by the receive time-out
    receiveTimeout,     ///< no reply data within the receive time-out
    badResponse,        ///< a reply whose status is outside 200 to 299
    badCertificate,     ///< the TLS handshake failed
    cancel,             ///< cancelled by the caller
    connectionError,    ///< refused, reset, unknown host, no network
    unknown,            ///< anything else (also failures before sending)
};

/// The log's name of a kind: "connectionTimeout", "receiveTimeout", …
QString httpErrorKindName(HttpErrorKind kind);
/// The kind in words, as the description brackets it: "connection timeout", …
QString httpErrorKindWords(HttpErrorKind kind);

/// What lay under a failure without a reply, as far as the network layer
/// tells it; read from its error code, never from its (localised) text.
enum class HttpErrorCause {
    none,
    hostNotFound,       ///< the name lookup failed
    tls,                ///< the TLS handshake or the certificate failed
    connectionRefused,  ///< nothing listens at the address
    socket,             ///< the connection broke or the network failed
};

/// A failed request. With a reply (`response`) the server answered with a
/// status outside 200 to 299; without one the server was not reached, which
/// callers treat as offline.
class HttpError : public std::exception {
public:
    HttpError(HttpErrorKind kind, QString message, HttpRequest request,
              std::optional<HttpResponse> response = std::nullopt, HttpErrorCause cause = HttpErrorCause::none);

    HttpErrorKind kind() const { return _kind; }
    const QString& message() const { return _message; }
    const HttpRequest& request() const { return _request; }
    const std::optional<HttpResponse>& response() const { return _response; }
    HttpErrorCause cause() const { return _cause; }

    /// The one description of the failure, read by the upload queue's retry
    /// rule and the user texts: "HttpError [connection timeout]: …", with a
    /// reply "HttpError [bad response]: … status code of 503". `what()` gives it.
    QString description() const;

    bool hasReply() const { return _response.has_value(); }
    /// No reply at all: the server could not be reached.
    bool isOffline() const { return !_response.has_value(); }
    /// The reply's status, 0 without a reply.
    int statusCode() const { return _response ? _response->statusCode : 0; }

    const char* what() const noexcept override { return _what.c_str(); }

private:
    HttpErrorKind _kind;
    QString _message;
    HttpRequest _request;
    std::optional<HttpResponse> _response;
    HttpErrorCause _cause;
    std::string _what;
};

}  // namespace vyk
