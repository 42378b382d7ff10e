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

HttpError::HttpError(HttpErrorKind kind, QString message, HttpRequest request, std::optional<HttpResponse> response)
    : _kind(kind), _message(std::move(message)), _request(std::move(request)), _response(std::move(response)) {
    _what = (httpErrorKindName(_kind) + QStringLiteral(": ") + _message).toStdString();
}

}  // namespace vyk
