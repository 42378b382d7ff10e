#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "data/remote/http_body.h"
#include "data/remote/http_headers.h"

namespace vyk {

class HttpAbortSwitch;

/// How a reply body reaches the caller.
enum class HttpReplyType {
    json,   ///< JSON content types decoded, anything else text
    text,   ///< the body as text (UTF-8, malformed sequences replaced)
    bytes,  ///< the raw bytes
};

/// Per-request marks kept in HttpRequest::extra; they are never sent.
namespace http_extra {
/// true: the request log writes no line for this request.
inline constexpr QLatin1String logQuiet{"vyk.log.quiet"};
/// true: a token refresh call or a repeated request; never refreshed again.
inline constexpr QLatin1String authRefreshed{"vyk.auth.refreshed"};
/// The start time, stamped by the request log (a QDateTime).
inline constexpr QLatin1String logStart{"vyk.log.t0"};
/// true: the body carries a password; a redirect to another origin is not followed.
inline constexpr QLatin1String credentialBody{"vyk.credentials.body"};
/// true: the server does not deduplicate this request (a payment claim, a
/// cancel). It goes out at most once, on a connection of its own; when that
/// connection closes before the reply, the request fails instead of being
/// sent again, and its outcome is unknown.
inline constexpr QLatin1String sendOnce{"vyk.send.once"};
}  // namespace http_extra

/// The options of one request. `path` is relative to the client's base
/// address ("invoice/search", no leading "/") or an absolute http(s) address.
/// Ids placed in the path must go through pathSegment().
struct HttpRequest {
    QByteArray method = "GET";
    QString path;
    /// Query parameters, percent-encoded when the address is built.
    QList<std::pair<QString, QString>> query;
    HttpHeaders headers;
    HttpBody body;
    /// Marks for interceptors; never sent (see http_extra).
    QVariantMap extra;
    /// Per-request time-outs; the client's apply when absent. Zero or less: none.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<HttpReplyType> replyType;
    /// Streamed download: body chunks of a 2xx reply go here instead of into
    /// the reply; returning false cancels the request.
    std::function<bool(QByteArrayView chunk)> onData;
    /// When set, aborting it ends the request at once (a cancelled download).
    std::shared_ptr<HttpAbortSwitch> abortSwitch;

    /// The base address of the client that sends it (set by the client).
    QString baseUrl;

    /// The full address: `baseUrl`, "/" and `path` (runs of "/" collapsed)
    /// or the absolute `path`, with the query. Invalid when the path is
    /// relative and there is no base address.
    QUrl url() const;
    /// Whether `path` is an absolute http(s) address.
    bool hasAbsolutePath() const;
    /// An extra option equal to true.
    bool isMarked(QLatin1String key) const;
};

/// Scheme, host and port (the scheme's default when none is written) are equal.
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace vyk
