#pragma once

#include <functional>

#include "data/remote/http_interceptor.h"

namespace vyk {

/// A reply refusing the signed-in user a right: not the permission look-up
/// itself ("auth/my-permissions"), a JSON object body whose "message" reads
/// "error_permission_denied", and a 403 status or "success": false.
bool isPermissionDeniedResponse(const HttpResponse* response);

/// Calls back for every reply, and every error with a reply, that
/// isPermissionDeniedResponse accepts; always passes them on unchanged and
/// does nothing on requests.
class PermissionDeniedInterceptor : public HttpInterceptor {
public:
    explicit PermissionDeniedInterceptor(std::function<void()> onDenied) : _onDenied(std::move(onDenied)) {}

    void onResponse(HttpResponse& response) override;
    QCoro::Task<HttpErrorOutcome> onError(HttpError error) override;

private:
    void check(const HttpResponse* response) const;

    std::function<void()> _onDenied;
};

}  // namespace vyk
