#pragma once

#include <memory>

#include "domain/gateway/customer_field_values_gateway.h"
#include "domain/gateway/invoice_rules_gateway.h"
#include "domain/json_fwd.h"

namespace vyk {

class HttpClient;
struct HttpResponse;

/// The account's invoice rule bundle and the customers' custom-field values
/// on the current JSON API. Unexpected replies fail with std::runtime_error
/// ("<path>: unexpected response").
class InvoiceRulesGatewayV3 : public InvoiceRulesGateway, public CustomerFieldValuesGateway {
public:
    explicit InvoiceRulesGatewayV3(std::shared_ptr<HttpClient> client);

    /// A 403 naming the feature as disabled gives the "off" bundle.
    QCoro::Task<RuleBundle> fetchBundle(PosIdentity identity) override;
    QCoro::Task<QHash<QString, QString>> fetchCustomerValues(QString customerId) override;
    QCoro::Task<CustomerFieldValuesPage> fetchCustomerValueChanges(std::optional<QString> cursor, std::int64_t limit,
                                                                   std::optional<QString> changedSince) override;

private:
    static const Json& _data(const HttpResponse& response, const char* path);

    std::shared_ptr<HttpClient> _client;
};

}  // namespace vyk
