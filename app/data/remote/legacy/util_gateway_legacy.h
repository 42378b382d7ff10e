#pragma once

#include <memory>

#include "domain/gateway/util_gateway.h"

namespace vyk {

class HttpClient;

/// Reachability of the legacy XML service.
class UtilGatewayLegacy : public UtilGateway {
public:
    explicit UtilGatewayLegacy(std::shared_ptr<HttpClient> client);

    /// GET "util/ping" (no log line, 1 s to answer): true only for status 200.
    /// Never throws.
    QCoro::Task<bool> ping() override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
