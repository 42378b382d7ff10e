#pragma once

#include <vector>

#include <QString>

#include "domain/catalog/customer.h"
#include "domain/catalog/customer_category.h"
#include "domain/ids.h"
#include "domain/observable.h"

namespace vyk {

/// Customers kept on the device. Calls are synchronous; database errors are
/// thrown to the caller.
class CustomerRepository {
public:
    virtual ~CustomerRepository() = default;

    virtual std::vector<Customer> activeCustomers() = 0;
    /// The active customers now and after every committed change.
    virtual Observable<std::vector<Customer>> watchActive() = 0;
    /// Every customer now and after every committed change.
    virtual Observable<std::vector<Customer>> watchAll() = 0;
    virtual std::vector<CustomerCategory> categories(const QString& locationId) = 0;
    /// Inserts or replaces the customer.
    virtual void upsert(const Customer& customer) = 0;
    virtual void remove(const QString& customerId) = 0;
    /// A new id for a customer created on the device ("" prefix when none).
    virtual QString newLocalId(const QString& prefix) { return genNextId(prefix); }
};

}  // namespace vyk
