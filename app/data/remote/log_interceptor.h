#pragma once

#include "data/remote/http_interceptor.h"

namespace vyk {

/// The request log: one line with tag "http" for every reply (info) and every
/// failure (error) of a back-end client, with the method, the masked path,
/// the status or failure kind and the time taken. It never writes headers,
/// request bodies, query strings or the bodies of successful replies; a
/// failure's reply body or message is redacted and cut to 300 characters.
/// Requests marked "vyk.log.quiet" write nothing.
class LogInterceptor : public HttpInterceptor {
public:
    void onRequest(HttpRequest& request) override;
    void onResponse(HttpResponse& response) override;
    QCoro::Task<HttpErrorOutcome> onError(HttpError error) override;

    /// The path with the segment after each "prepaidcards" segment (any
    /// letter case) replaced by "[redacted]".
    static QString maskPath(const QString& path);
    /// The line for a reply or a failure (without tag and level).
    static QString replyLine(const HttpResponse& response);
    static QString failureLine(const HttpError& error);
};

}  // namespace vyk
