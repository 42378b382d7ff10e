#pragma once

#include <cstdint>

#include <QString>

#include "data/local/customer_rows.h"

namespace vyk::db {

class PosDatabase;

/// The writes of the database on single customers.
class CustomerStore {
public:
    explicit CustomerStore(PosDatabase& database) : _database(database) {}

    /// Inserts the change set, or updates the columns it carries on the row
    /// with the same customer id.
    std::int64_t upsertCustomer(const CustomersCompanion& companion);
    /// Deletes the customer with exactly this id; gives the rows removed.
    std::int64_t deleteCustomer(const QString& customerId);

private:
    PosDatabase& _database;
};

}  // namespace vyk::db
