#pragma once

#include <memory>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "data/remote/api_config_notifier.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/http_client_providers.h"
#include "data/remote/permission_denied_tick.h"
#include "data/remote/session_rejected_notifier.h"

namespace vyk {

class AuthInterceptor;
class HttpClient;

extern const NotifierCell<ApiConfigNotifier> apiConfigProvider;
extern const NotifierCell<AuthTokenNotifier> authTokenProvider;
extern const NotifierCell<SessionRejectedNotifier> sessionRejectedProvider;
extern const NotifierCell<PermissionDeniedTick> permissionDeniedProvider;

/// The HTTP clients; watchers hear when the back-end clients were built again
/// for a new configuration.
extern const NotifierCell<HttpClientProviders, &HttpClientProviders::rebuilt> httpClientsProvider;

extern const Cell<std::shared_ptr<HttpClient>> legacyHttpClientProvider;
extern const Cell<std::shared_ptr<HttpClient>> modernHttpClientProvider;
extern const Cell<std::shared_ptr<HttpClient>> v3HttpClientProvider;
extern const Cell<std::shared_ptr<HttpClient>> updateHttpClientProvider;
extern const Cell<std::shared_ptr<HttpClient>> vormelPublicHttpClientProvider;
/// The legacy client's auth interceptor; signing out clears its strategy.
extern const Cell<std::shared_ptr<AuthInterceptor>> legacyAuthInterceptorProvider;

}  // namespace vyk
