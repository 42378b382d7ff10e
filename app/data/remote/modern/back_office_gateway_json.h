#pragma once

#include <memory>

#include "domain/gateway/back_office_gateway.h"

namespace vyk {

class HttpClient;

/// The web back office's address from the intermediate JSON service
/// ("pos/back-office-url"); the location id is not sent.
class BackOfficeGatewayJson : public BackOfficeGateway {
public:
    explicit BackOfficeGatewayJson(std::shared_ptr<HttpClient> client);
    QCoro::Task<std::optional<QString>> backOfficeUrl(QString locationId) override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
