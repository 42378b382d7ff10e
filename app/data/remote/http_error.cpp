#include "data/remote/http_error.h"

namespace vyk {

QString httpErrorKindName(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::connectionTimeout:
            return QStringLiteral("connectionTimeout");
        case HttpErrorKind::sendTimeout:
            return QStringLiteral("sendTimeout");
        case HttpErrorKind::receiveTimeout:
            return QStringLiteral("receiveTimeout");
        case HttpErrorKind::badResponse:
            return QStringLiteral("badResponse");
        case HttpErrorKind::badCertificate:
            return QStringLiteral("badCertificate");
        case HttpErrorKind::cancel:
            return QStringLiteral("cancel");
        case HttpErrorKind::connectionError:
            return QStringLiteral("connectionError");
        case HttpErrorKind::unknown:
            return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

QString httpErrorKindWords(HttpErrorKind kind) {
    switch (kind) {
        case HttpErrorKind::connectionTimeout:
            return QStringLiteral("connection timeout");
        case HttpErrorKind::sendTimeout:
            return QStringLiteral("send timeout");
        case HttpErrorKind::receiveTimeout:
            return QStringLiteral("receive timeout");
        case HttpErrorKind::badResponse:
            return QStringLiteral("bad response");
        case HttpErrorKind::badCertificate:
            return QStringLiteral("bad certificate");
        case HttpErrorKind::cancel:
            return QStringLiteral("cancel");
        case HttpErrorKind::connectionError:
            return QStringLiteral("connection error");
        case HttpErrorKind::unknown:
            return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

HttpError::HttpError(HttpErrorKind kind, QString message, HttpRequest request, std::optional<HttpResponse> response,
                     HttpErrorCause cause)
    : _kind(kind),
      _message(std::move(message)),
      _request(std::move(request)),
      _response(std::move(response)),
      _cause(cause) {
    _what = description().toStdString();
}

QString HttpError::description() const {
    QString text = QStringLiteral("HttpError [") + httpErrorKindWords(_kind) + QStringLiteral("]: ") + _message;
    if (_response && !_message.contains(QStringLiteral("status code of "))) {
        text += QStringLiteral(" (status code of %1)").arg(_response->statusCode);
    }
    return text;
}

}  // namespace vyk
