/*
 * Lets the current strategy sign a request only when its origin matches the base address, and
 * recognises a Basic strategy by its type.
 */
#include "data/remote/auth_interceptor.h"

namespace vyk {

void AuthInterceptor::onRequest(HttpRequest& request) {
    if (!_strategy) return;
    if (!sameOrigin(request.url(), QUrl(request.baseUrl))) return;
    _strategy->apply(request);
}

bool hasLegacyCredentials(const AuthInterceptor& legacyInterceptor) {
    // Casting a null pointer gives null, so an interceptor without a strategy answers false.
    return dynamic_cast<const BasicAuthStrategy*>(legacyInterceptor.strategy().get()) != nullptr;
}

}  // namespace vyk
