#pragma once

#include <QString>

namespace vyk {
struct SaleDocument;
}

namespace vyk::db {

class PosDatabase;

/// Whether a customer is the account's walk-in (default) customer, from the
/// walk-in customer the application stores in the settings and the walk-in
/// flag of the customers table. Absent settings or rows mean there is none.
class WalkInCustomerLookup {
public:
    /// Customer id of the walk-in customer.
    static const QString kDefaultIdKey;
    /// Account for which that customer was stored; "" holds for any account.
    static const QString kDefaultAccountIdKey;

    explicit WalkInCustomerLookup(PosDatabase& database) : _database(database) {}

    /// The stored walk-in customer id when it holds for the account (both
    /// trimmed), else "".
    QString storedDefaultCustomerId(const QString& accountId);
    /// Whether the stored customer with this id (trimmed) is marked as the
    /// walk-in customer; false without a query for a blank id.
    bool isStoredDefaultCustomer(const QString& customerId);
    /// Whether the document leaves debt on the walk-in customer or on no
    /// customer. A document without debt gives false without reading anything.
    bool isWalkInLoanDoc(const SaleDocument& document);

private:
    PosDatabase& _database;
};

}  // namespace vyk::db
