#pragma once

#include <cstdint>
#include <optional>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include "domain/rules/customer_field_values_page.h"

namespace vyk {

/// Customers' custom-field values on the server.
class CustomerFieldValuesGateway {
public:
    virtual ~CustomerFieldValuesGateway() = default;

    /// Field id → value.
    virtual QCoro::Task<QHash<QString, QString>> fetchCustomerValues(QString customerId) = 0;
    /// One page of changed values; cursor and changed-since absent for the
    /// first page of a pull from the beginning.
    virtual QCoro::Task<CustomerFieldValuesPage> fetchCustomerValueChanges(std::optional<QString> cursor,
                                                                           std::int64_t limit,
                                                                           std::optional<QString> changedSince) = 0;
};

}  // namespace vyk
