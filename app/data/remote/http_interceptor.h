#pragma once

#include <QCoro/QCoroTask>
#include <optional>

#include "data/remote/http_error.h"
#include "data/remote/http_request.h"
#include "data/remote/http_response.h"

namespace vyk {

/// What an error interceptor decided: pass an error on (possibly another one)
/// or end the chain with a reply.
struct HttpErrorOutcome {
    std::optional<HttpError> error;
    std::optional<HttpResponse> resolved;

    static HttpErrorOutcome next(HttpError error) { return HttpErrorOutcome{std::move(error), std::nullopt}; }
    static HttpErrorOutcome resolve(HttpResponse response) {
        return HttpErrorOutcome{std::nullopt, std::move(response)};
    }
};

/// One link of a client's interceptor chain. The client calls the
/// interceptors in list order for requests, for replies and for errors.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    /// May change the request before it is sent; throwing fails the request
    /// (the failure then passes the error chain).
    virtual void onRequest(HttpRequest& request) { (void)request; }
    /// Sees every reply with a status from 200 to 299.
    virtual void onResponse(HttpResponse& response) { (void)response; }
    /// Sees every failure. The default passes it on unchanged.
    virtual QCoro::Task<HttpErrorOutcome> onError(HttpError error);
};

}  // namespace vyk
