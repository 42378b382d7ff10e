#pragma once

#include <memory>

#include "domain/gateway/back_office_gateway.h"

namespace vyk {

class HttpClient;

/// The one-time sign-in address of the web back office for a store. The
/// address carries a token: it is accepted only as https (or http to this
/// computer) without user information, and is never written to the log.
class BackOfficeGatewayV3 : public BackOfficeGateway {
public:
    explicit BackOfficeGatewayV3(std::shared_ptr<HttpClient> client);

    /// An address, or BackOfficeUrlRefused (the server's message, "HTTP <status>",
    /// "back_office_url_endpoint_missing" or "back_office_url_insecure"),
    /// StoreScopeMissing, or the client's error when no reply came.
    QCoro::Task<std::optional<QString>> backOfficeUrl(QString locationId) override;

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
