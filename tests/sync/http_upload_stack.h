#pragma once

// The upload engine over the current API's invoice gateway and a real HTTP
// client (bearer token, refresh after 401, short time-outs) aimed at a fake
// service on 127.0.0.1.

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

#include "data/remote/auth_interceptor.h"
#include "data/remote/auth_strategy.h"
#include "data/remote/http_client.h"
#include "data/remote/http_error.h"
#include "data/remote/token_refresh_interceptor.h"
#include "data/remote/v3/invoice_gateway_v3.h"
#include "domain/gateway/util_gateway.h"

namespace vyk::test {

/// Asks the service's "ping" route.
class HttpPingGateway : public UtilGateway {
public:
    explicit HttpPingGateway(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}
    QCoro::Task<bool> ping() override {
        auto client = _client;
        try {
            co_await client->get(QStringLiteral("ping"));
            co_return true;
        } catch (const HttpError&) {
            co_return false;
        }
    }

private:
    std::shared_ptr<HttpClient> _client;
};

/// The client and the bearer token it sends; `token` may be replaced (a new sign-in).
struct HttpUploadStack {
    std::shared_ptr<std::optional<QString>> token = std::make_shared<std::optional<QString>>(QStringLiteral("t-0"));
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<InvoiceGatewayV3> invoices;
    std::shared_ptr<HttpPingGateway> ping;

    HttpUploadStack(const QString& baseUrl, std::chrono::milliseconds timeout) {
        HttpClientOptions options;
        options.baseUrl = baseUrl;
        options.connectTimeout = timeout;
        options.receiveTimeout = timeout;
        options.replyType = HttpReplyType::json;
        auto tokenHolder = token;
        auto auth = std::make_shared<AuthInterceptor>(
            std::make_shared<TokenAuthStrategy>([tokenHolder] { return *tokenHolder; }));
        client = HttpClient::create(options, {auth});
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(
            client, [tokenHolder] { return *tokenHolder; },
            [tokenHolder](const std::optional<QString>& fresh) { *tokenHolder = fresh; }, [] {}));
        invoices = std::make_shared<InvoiceGatewayV3>(client);
        ping = std::make_shared<HttpPingGateway>(client);
    }
};

}  // namespace vyk::test
