#pragma once

#include <QObject>
#include <exception>
#include <memory>
#include <optional>

#include "data/remote/api_config.h"
#include "data/remote/auth_interceptor.h"
#include "data/remote/http_client.h"
#include "data/remote/password_origin.h"

namespace vyk {

class ApiConfigNotifier;
class AuthTokenNotifier;
class SessionRejectedNotifier;
class PermissionDeniedTick;

/// Builders of the five clients, as the table of clients says.
/// Legacy XML service: 30 s / 30 s, text replies, "Accept-Encoding: gzip" and
/// the identification header; the legacy auth interceptor, then the log.
std::shared_ptr<HttpClient> makeLegacyHttpClient(const ApiConfig& config, std::shared_ptr<AuthInterceptor> auth);
/// Intermediate JSON service: 30 s / 30 s, JSON through safeJsonDecode, the
/// identification header; its auth interceptor (never given a strategy), then the log.
std::shared_ptr<HttpClient> makeModernHttpClient(const ApiConfig& config, std::shared_ptr<AuthInterceptor> auth);
/// Current JSON API: 30 s / 30 s, JSON through safeJsonDecode, "Accept:
/// application/json" and the identification header; bearer auth, permission
/// denied check, log, token refresh. Throws InvalidBaseAddress for a base
/// that is not isCredentialSafeBase.
std::shared_ptr<HttpClient> makeV3HttpClient(const ApiConfig& config, std::shared_ptr<AuthInterceptor> auth,
                                             AuthTokenNotifier& token, SessionRejectedNotifier& rejected,
                                             PermissionDeniedTick& permissionDenied);
/// Self-update downloads: no base address, 15 s / 15 s, JSON, "Accept:
/// application/json" and the identification header; no interceptors.
std::shared_ptr<HttpClient> makeUpdateHttpClient();
/// Public support-chat service: no base address, 15 s / 15 s, JSON, "Accept:
/// application/json" and no identification header; no interceptors.
std::shared_ptr<HttpClient> makeVormelPublicHttpClient();

/// The HTTP clients of the provider container. The three back-end clients are
/// built again (with new log, permission and refresh interceptors) whenever a
/// new API configuration is published; the auth interceptors, the update
/// client and the support-chat client live as long as this object. A client
/// whose base address is refused is not built: asking for it rethrows that
/// error until a valid configuration is published. A configuration whose
/// current-API origin differs drops the bearer token; one whose legacy origin
/// differs drops the password (Basic) strategy.
class HttpClientProviders : public QObject {
    Q_OBJECT
public:
    HttpClientProviders(ApiConfigNotifier& config, AuthTokenNotifier& token, SessionRejectedNotifier& rejected,
                        PermissionDeniedTick& permissionDenied, QObject* parent = nullptr);
    ~HttpClientProviders() override;

    std::shared_ptr<HttpClient> legacyHttp() const;
    std::shared_ptr<HttpClient> modernHttp() const;
    std::shared_ptr<HttpClient> v3Http() const;
    std::shared_ptr<HttpClient> updateHttp() const { return _update; }
    std::shared_ptr<HttpClient> vormelPublicHttp() const { return _vormelPublic; }
    /// The client of the auth endpoint group: current, intermediate or legacy.
    std::shared_ptr<HttpClient> authBackendHttp() const;

    const std::shared_ptr<AuthInterceptor>& legacyAuthInterceptor() const { return _legacyAuth; }
    const std::shared_ptr<AuthInterceptor>& modernAuthInterceptor() const { return _modernAuth; }
    const std::shared_ptr<AuthInterceptor>& v3AuthInterceptor() const { return _v3Auth; }
    bool hasLegacyCredentials() const { return vyk::hasLegacyCredentials(*_legacyAuth); }

signals:
    /// The back-end clients were built again for a new configuration.
    void rebuilt();

private:
    struct Built {
        std::shared_ptr<HttpClient> client;
        std::exception_ptr error;
    };

    void rebuild(const ApiConfig& config);
    static std::shared_ptr<HttpClient> take(const Built& built);

    ApiConfigNotifier& _config;
    AuthTokenNotifier& _token;
    SessionRejectedNotifier& _rejected;
    PermissionDeniedTick& _permissionDenied;
    std::shared_ptr<AuthInterceptor> _legacyAuth;
    std::shared_ptr<AuthInterceptor> _modernAuth;
    std::shared_ptr<AuthInterceptor> _v3Auth;
    Built _legacy;
    Built _modern;
    Built _v3;
    std::shared_ptr<HttpClient> _update;
    std::shared_ptr<HttpClient> _vormelPublic;
    std::optional<ApiConfig> _published;
};

}  // namespace vyk
