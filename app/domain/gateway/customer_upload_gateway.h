#pragma once

#include <map>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/customer.h"
#include "domain/gateway/customer_upload_result.h"
#include "domain/gateway/pos_identity.h"
#include "domain/json_fwd.h"

namespace vyk {

/// Batch upload of customers created on the device.
class CustomerUploadGateway {
public:
    virtual ~CustomerUploadGateway() = default;

    /// Results by customer id; a failed batch is CustomerUploadBatchException.
    virtual QCoro::Task<std::map<QString, CustomerUploadResult>> createCustomers(PosIdentity identity,
                                                                                 std::vector<Customer> customers) = 0;
    /// The customer's upload form.
    virtual Json customerJson(const Customer& customer) const = 0;
    /// The server's reply read into results by customer id.
    virtual std::map<QString, CustomerUploadResult> parseResults(const Json& body) const = 0;
};

}  // namespace vyk
