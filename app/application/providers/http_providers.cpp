/*
 * Sets up the HTTP layer: the configuration, token, rejection and permission notifiers, then the
 * client set built on them, then a cell for each single client. The client set receives the very
 * notifiers that the cells give to the rest of the program, so both sides share one state.
 */
#include "application/providers/http_providers.h"

#include "core/client_platform.h"

#include "data/remote/auth_interceptor.h"
#include "data/remote/http_client.h"

namespace vyk {

const NotifierCell<ApiConfigNotifier> apiConfigProvider("apiConfigProvider");
const NotifierCell<AuthTokenNotifier> authTokenProvider("authTokenProvider");
// It is tied to the token notifier by read, so a token change does not create a new rejection
// notifier.
const NotifierCell<SessionRejectedNotifier> sessionRejectedProvider("sessionRejectedProvider", [](const Ref& ref) {
    return std::make_unique<SessionRejectedNotifier>(ref.read(authTokenProvider));
});
const NotifierCell<PermissionDeniedTick> permissionDeniedProvider("permissionDeniedProvider");

const NotifierCell<HttpClientProviders, &HttpClientProviders::rebuilt> httpClientsProvider(
    "httpClientsProvider", [](const Ref& ref) {
        // The client header is set before the clients are constructed, so it is already in place
        // when the first of them exists.
        setClientIdentification(ClientPlatform::clientHeader().toUtf8());
        return std::make_unique<HttpClientProviders>(ref.read(apiConfigProvider), ref.read(authTokenProvider),
                                                     ref.read(sessionRejectedProvider),
                                                     ref.read(permissionDeniedProvider));
    });

// This cell and the next two watch the client set, so they fetch their client again after its
// rebuilt signal.
const Cell<std::shared_ptr<HttpClient>> legacyHttpClientProvider("legacyHttpClientProvider", [](const Ref& ref) {
    return ref.watch(httpClientsProvider).legacyHttp();
});
const Cell<std::shared_ptr<HttpClient>> modernHttpClientProvider("modernHttpClientProvider", [](const Ref& ref) {
    return ref.watch(httpClientsProvider).modernHttp();
});
const Cell<std::shared_ptr<HttpClient>> v3HttpClientProvider("v3HttpClientProvider", [](const Ref& ref) {
    return ref.watch(httpClientsProvider).v3Http();
});
// Read, not watched: a rebuild of the back-end clients does not refresh this cell, nor the two
// after it.
const Cell<std::shared_ptr<HttpClient>> updateHttpClientProvider("updateHttpClientProvider", [](const Ref& ref) {
    return ref.read(httpClientsProvider).updateHttp();
});
const Cell<std::shared_ptr<HttpClient>> vormelPublicHttpClientProvider(
    "vormelPublicHttpClientProvider", [](const Ref& ref) { return ref.read(httpClientsProvider).vormelPublicHttp(); });
const Cell<std::shared_ptr<AuthInterceptor>> legacyAuthInterceptorProvider(
    "legacyAuthInterceptorProvider",
    [](const Ref& ref) { return ref.read(httpClientsProvider).legacyAuthInterceptor(); });

}  // namespace vyk
