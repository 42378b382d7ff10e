/*
 * Spots replies in which the server refuses a right and notifies a callback, whether they arrive
 * as responses or inside errors. Both hooks lead to one check, which acts only on the refusal
 * message together with a failing status or flag.
 */
#include "data/remote/permission_denied_interceptor.h"

#include "domain/json.h"
#include "domain/log.h"

namespace vyk {

bool isPermissionDeniedResponse(const HttpResponse* response) {
    if (!response) return false;
    if (response->request.path.contains(QLatin1String("auth/my-permissions"))) return false;
    const Json& body = response->data();
    if (!body.is_object()) return false;
    const Json& message = json::member(body, "message");
    const QString messageText = message.is_null() ? QStringLiteral("null") : jsonGenericText(message);
    if (messageText != QLatin1String("error_permission_denied")) return false;
    const Json& success = json::member(body, "success");
    // A 200 reply with "success": false counts; a 500 reply needs that flag too, since 403 is the
    // one status that suffices.
    return response->statusCode == 403 || (success.is_boolean() && !success.get<bool>());
}

void PermissionDeniedInterceptor::check(const HttpResponse* response) const {
    if (!_onDenied || !isPermissionDeniedResponse(response)) return;
    // A std::exception from the callback ends here, so it cannot take the place of the reply being
    // delivered.
    try {
        _onDenied();
    } catch (const std::exception& error) {
        log::warn(QStringLiteral("http"), QStringLiteral("permission denied callback failed"),
                  QString::fromUtf8(error.what()));
    }
}

void PermissionDeniedInterceptor::onResponse(HttpResponse& response) {
    check(&response);
}

QCoro::Task<HttpErrorOutcome> PermissionDeniedInterceptor::onError(HttpError error) {
    if (error.response()) check(&*error.response());
    co_return HttpErrorOutcome::next(std::move(error));
}

}  // namespace vyk
