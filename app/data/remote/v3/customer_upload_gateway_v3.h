#pragma once

#include <memory>

#include "domain/gateway/customer_upload_gateway.h"

namespace vyk {

class HttpClient;

/// Customers made on the terminal, created on the server in one batch.
class CustomerUploadGatewayV3 : public CustomerUploadGateway {
public:
    explicit CustomerUploadGatewayV3(std::shared_ptr<HttpClient> client);

    /// A batch the server refuses as a whole is CustomerUploadBatchException.
    QCoro::Task<std::map<QString, CustomerUploadResult>> createCustomers(PosIdentity identity,
                                                                         std::vector<Customer> customers) override;
    Json customerJson(const Customer& customer) const override;
    /// Results under "data", "data"."results" or "results".
    std::map<QString, CustomerUploadResult> parseResults(const Json& body) const override;

    /// A birthday as "yyyy-MM-dd"; "" when none or not a date.
    static QString _isoDate(const std::optional<QString>& birthday);

private:
    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
