#include "data/remote/http_client_providers.h"

#include <QUrl>

#include "data/remote/api_config_notifier.h"
#include "data/remote/auth_token_notifier.h"
#include "data/remote/client_identification.h"
#include "data/remote/log_interceptor.h"
#include "data/remote/permission_denied_interceptor.h"
#include "data/remote/permission_denied_tick.h"
#include "data/remote/session_rejected_notifier.h"
#include "data/remote/token_refresh_interceptor.h"
#include "data/remote/v3/v3_wire.h"

namespace vyk {

namespace {

using namespace std::chrono_literals;

void identify(HttpClientOptions& options) {
    const QByteArray value = clientIdentification();
    if (!value.isEmpty()) options.headers.set(kClientHeaderName, value);
}

std::shared_ptr<const Json> safeDecoder(QByteArrayView utf8) {
    auto value = v3::safeJsonDecode(utf8);
    if (!value) return nullptr;
    return std::make_shared<const Json>(std::move(*value));
}

}  // namespace

std::shared_ptr<HttpClient> makeLegacyHttpClient(const ApiConfig& config, std::shared_ptr<AuthInterceptor> auth) {
    HttpClientOptions options;
    options.baseUrl = config.legacyBaseUrl;
    options.connectTimeout = 30s;
    options.receiveTimeout = 30s;
    options.replyType = HttpReplyType::text;
    options.headers.set("Accept-Encoding", "gzip");
    identify(options);
    return HttpClient::create(options, {std::move(auth), std::make_shared<LogInterceptor>()});
}

std::shared_ptr<HttpClient> makeModernHttpClient(const ApiConfig& config, std::shared_ptr<AuthInterceptor> auth) {
    HttpClientOptions options;
    options.baseUrl = config.modernBaseUrl;
    options.connectTimeout = 30s;
    options.receiveTimeout = 30s;
    options.replyType = HttpReplyType::json;
    identify(options);
    options.jsonDecoder = safeDecoder;
    return HttpClient::create(options, {std::move(auth), std::make_shared<LogInterceptor>()});
}

std::shared_ptr<HttpClient> makeV3HttpClient(const ApiConfig& config, std::shared_ptr<AuthInterceptor> auth,
                                             AuthTokenNotifier& token, SessionRejectedNotifier& rejected,
                                             PermissionDeniedTick& permissionDenied) {
    // Passwords and bearer tokens travel on this client: never in the clear
    // over a network.
    if (!isCredentialSafeBase(config.v3BaseUrl))
        throw InvalidBaseAddress("the current API address must use https (or http to this computer): " +
                                 QUrl(config.v3BaseUrl).toDisplayString(QUrl::RemoveUserInfo).toStdString());
    HttpClientOptions options;
    options.baseUrl = config.v3BaseUrl;
    options.connectTimeout = 30s;
    options.receiveTimeout = 30s;
    options.replyType = HttpReplyType::json;
    options.headers.set("Accept", "application/json");
    identify(options);
    options.jsonDecoder = safeDecoder;
    QPointer<PermissionDeniedTick> tick(&permissionDenied);
    auto client = HttpClient::create(options, {std::move(auth), std::make_shared<PermissionDeniedInterceptor>([tick] {
                                                   if (tick) tick->bump();
                                               }),
                                               std::make_shared<LogInterceptor>()});
    QPointer<AuthTokenNotifier> tokenHolder(&token);
    QPointer<SessionRejectedNotifier> rejectedHolder(&rejected);
    client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(
        client, [tokenHolder]() -> std::optional<QString> { return tokenHolder ? tokenHolder->state() : std::nullopt; },
        [tokenHolder](const std::optional<QString>& fresh) {
            if (tokenHolder) tokenHolder->set(fresh);
        },
        [rejectedHolder] {
            if (rejectedHolder) rejectedHolder->mark();
        }));
    return client;
}

std::shared_ptr<HttpClient> makeUpdateHttpClient() {
    HttpClientOptions options;
    options.connectTimeout = 15s;
    options.receiveTimeout = 15s;
    options.replyType = HttpReplyType::json;
    options.headers.set("Accept", "application/json");
    identify(options);
    return HttpClient::create(options);
}

std::shared_ptr<HttpClient> makeVormelPublicHttpClient() {
    HttpClientOptions options;
    options.connectTimeout = 15s;
    options.receiveTimeout = 15s;
    options.replyType = HttpReplyType::json;
    options.headers.set("Accept", "application/json");
    return HttpClient::create(options);
}

HttpClientProviders::HttpClientProviders(ApiConfigNotifier& config, AuthTokenNotifier& token,
                                         SessionRejectedNotifier& rejected, PermissionDeniedTick& permissionDenied,
                                         QObject* parent)
    : QObject(parent),
      _config(config),
      _token(token),
      _rejected(rejected),
      _permissionDenied(permissionDenied),
      _legacyAuth(std::make_shared<AuthInterceptor>()),
      _modernAuth(std::make_shared<AuthInterceptor>()),
      _update(makeUpdateHttpClient()),
      _vormelPublic(makeVormelPublicHttpClient()) {
    QPointer<AuthTokenNotifier> tokenHolder(&token);
    _v3Auth = std::make_shared<AuthInterceptor>(std::make_shared<TokenAuthStrategy>(
        [tokenHolder]() -> std::optional<QString> { return tokenHolder ? tokenHolder->state() : std::nullopt; }));
    rebuild(config.state());
    connect(&config, &ApiConfigNotifier::changed, this, [this](const ApiConfig& next) {
        rebuild(next);
        emit rebuilt();
    });
}

HttpClientProviders::~HttpClientProviders() = default;

namespace {

bool sameOriginAddress(const QString& a, const QString& b) {
    return sameOrigin(QUrl(a), QUrl(b));
}

}  // namespace

void HttpClientProviders::rebuild(const ApiConfig& config) {
    // Credentials never follow an address to a new host: a new current-API
    // origin drops the bearer token, a new legacy origin the Basic strategy.
    if (_published) {
        if (!sameOriginAddress(_published->v3BaseUrl, config.v3BaseUrl)) _token.set(std::nullopt);
        if (!sameOriginAddress(_published->legacyBaseUrl, config.legacyBaseUrl)) _legacyAuth->setStrategy(nullptr);
    }
    _published = config;
    auto build = [](auto&& make) {
        Built built;
        try {
            built.client = make();
        } catch (...) {
            built.error = std::current_exception();
        }
        return built;
    };
    _legacy = build([&] { return makeLegacyHttpClient(config, _legacyAuth); });
    _modern = build([&] { return makeModernHttpClient(config, _modernAuth); });
    _v3 = build([&] { return makeV3HttpClient(config, _v3Auth, _token, _rejected, _permissionDenied); });
}

std::shared_ptr<HttpClient> HttpClientProviders::take(const Built& built) {
    if (built.error) std::rethrow_exception(built.error);
    return built.client;
}

std::shared_ptr<HttpClient> HttpClientProviders::legacyHttp() const {
    return take(_legacy);
}

std::shared_ptr<HttpClient> HttpClientProviders::modernHttp() const {
    return take(_modern);
}

std::shared_ptr<HttpClient> HttpClientProviders::v3Http() const {
    return take(_v3);
}

std::shared_ptr<HttpClient> HttpClientProviders::authBackendHttp() const {
    switch (_config.state().auth) {
        case ApiBackend::v3:
            return v3Http();
        case ApiBackend::modern:
            return modernHttp();
        case ApiBackend::legacy:
            return legacyHttp();
    }
    return legacyHttp();
}

}  // namespace vyk
