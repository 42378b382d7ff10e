#pragma once

#include <memory>

#include "domain/gateway/util_gateway.h"

namespace vyk {

class HttpClient;

/// The reachability ping of the intermediate JSON service: true exactly when
/// "util/ping" answers 200; never fails.
class UtilGatewayJson : public UtilGateway {
public:
    explicit UtilGatewayJson(std::shared_ptr<HttpClient> client);
    QCoro::Task<bool> ping() override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
