#pragma once

#include <memory>

#include "domain/gateway/app_update_gateway.h"

namespace vyk {

class HttpClient;

/// The self-update manifest address the current API publishes.
class AppUpdateGatewayV3 : public AppUpdateGateway {
public:
    explicit AppUpdateGatewayV3(std::shared_ptr<HttpClient> client);
    /// GET "pos/update-manifest-url": the trimmed "url" of an accepted reply;
    /// none for a 404, a refusal, an empty address or one that is neither
    /// https nor this computer or carries user info. Other failures propagate.
    QCoro::Task<std::optional<QString>> manifestUrl() override;

private:
    std::shared_ptr<HttpClient> _client;
};

/// The older back ends publish no update manifest.
class AppUpdateGatewayNone : public AppUpdateGateway {
public:
    QCoro::Task<std::optional<QString>> manifestUrl() override;
};

}  // namespace vyk
