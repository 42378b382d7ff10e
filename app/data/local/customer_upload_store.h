#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/local/customer_rows.h"

namespace vyk::db {

class PosDatabase;

/// A stored document could not be rewritten for a new customer id.
class CustomerIdRewriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The bookkeeping of the customer upload: which customers made on this
/// terminal are due, how outcomes are recorded, and the replacement of a
/// customer id the server reports as taken.
class CustomerUploadStore {
public:
    /// A customer whose failed uploads reached this count is no longer offered.
    static constexpr std::int64_t kMaxSyncErrors = 5;

    explicit CustomerUploadStore(PosDatabase& database) : _database(database) {}

    /// Dirty customers with fewer than 5 failed uploads, newest row first, at
    /// most `limit`; only those whose id is in `ids` when a list is given (an
    /// empty list selects nothing).
    std::vector<Customer> dirtyCustomers(const std::optional<QStringList>& ids, std::int64_t limit);
    /// Dirty customers; with `errorOnly` only those with 5 or more failures.
    std::int64_t countDirtyCustomers(bool errorOnly = false);
    /// Sets the failure count of every dirty customer that has one back to 0;
    /// gives the rows changed.
    std::int64_t resetCustomerSyncErrors();
    /// The server has the customer: clean, no failures. Gives the rows changed.
    std::int64_t markCustomerSynced(const QString& customerId);
    /// One more failed upload of the customer. Gives the rows changed.
    std::int64_t markCustomerSyncError(const QString& customerId);

    /// In one transaction, gives the customer `oldId` the id `newId` and
    /// carries it into the stored documents (column and payload) and the
    /// unsent queued documents that name it. Nothing changes when no customer
    /// has `oldId`. A stored document whose payload is not a JSON object
    /// fails the whole operation (CustomerIdRewriteError) and changes nothing;
    /// an unreadable queued payload is logged and skipped.
    void reassignCustomerId(const QString& oldId, const QString& newId);

private:
    PosDatabase& _database;
};

}  // namespace vyk::db
