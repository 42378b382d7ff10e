/*
 * Supplies the default error step, a coroutine that completes without suspending.
 */
#include "data/remote/http_interceptor.h"

namespace vyk {

QCoro::Task<HttpErrorOutcome> HttpInterceptor::onError(HttpError error) {
    co_return HttpErrorOutcome::next(std::move(error));
}

}  // namespace vyk
