/*
 * Writes single customers: an upsert that hands the change set to insertOrUpdate, and a delete by
 * the exact, untrimmed id that returns deleteWhere's count.
 */
#include "data/local/customer_store.h"

#include "data/local/pos_database.h"

namespace vyk::db {

std::int64_t CustomerStore::upsertCustomer(const CustomersCompanion& companion) {
    return _database.insertOrUpdate(_database.customers(), companion);
}

std::int64_t CustomerStore::deleteCustomer(const QString& customerId) {
    const auto& customers = _database.customers();
    return _database.deleteWhere(customers, customers.column(u"customer_id").equals(customerId));
}

}  // namespace vyk::db
