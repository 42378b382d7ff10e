#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <memory>

#include "data/remote/http_headers.h"
#include "data/remote/http_request.h"
#include "domain/json_fwd.h"

namespace vyk {

/// A reply of the server, whatever its status.
struct HttpResponse {
    enum class DataKind { none, json, text, bytes };

    /// The request as it was sent (after the request interceptors).
    HttpRequest request;
    /// The address that answered (after redirects).
    QUrl url;
    int statusCode = 0;
    QByteArray statusMessage;
    HttpHeaders headers;

    DataKind dataKind = DataKind::none;
    std::shared_ptr<const Json> json;  ///< dataKind json
    QString text;                      ///< dataKind text
    QByteArray bytes;                  ///< dataKind bytes

    /// The decoded JSON body; a JSON null when the body was not JSON or empty.
    const Json& data() const;
    bool isSuccess() const { return statusCode >= 200 && statusCode <= 299; }
    /// The body as text: text unchanged, JSON in its generic text form
    /// ({key: value, …}), bytes as UTF-8, nothing as "".
    QString bodyText() const;
};

/// The generic text form of a JSON value: a text as it is, numbers and
/// booleans as written, null as "null", objects as {key: value, …} and lists
/// as [a, b].
QString jsonGenericText(const Json& value);

/// application/json, text/json or any type ending in "+json" (parameters ignored).
bool isJsonContentType(QByteArrayView contentType);

}  // namespace vyk
