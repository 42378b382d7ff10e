#pragma once

#include <memory>

#include "domain/gateway/util_gateway.h"

namespace vyk {

class HttpClient;

/// Reachability of the current API: any answer counts, within 3 s.
class UtilGatewayV3 : public UtilGateway {
public:
    explicit UtilGatewayV3(std::shared_ptr<HttpClient> client);
    /// GET "invoice/search" (no log line): true for any reply, even an error
    /// status; false without one. Never throws.
    QCoro::Task<bool> ping() override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
