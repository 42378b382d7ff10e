#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/customer.h"
#include "domain/catalog/customer_category.h"
#include "domain/observable.h"
#include "domain/repository/customer_repository.h"
#include "domain/search/customer_search.h"

namespace vyk {

namespace db {
class PosDatabase;
struct Customer;
struct CustomersCompanion;
}  // namespace db

/// The customers and customer categories kept on this terminal. The mapped
/// customers are kept between reads; after a committed change of the
/// customers table only the rows written are read again (reads inside an
/// open transaction go to the database).
class LocalCustomerRepository : public CustomerRepository {
public:
    explicit LocalCustomerRepository(db::PosDatabase& database);
    ~LocalCustomerRepository() override;

    /// The active customers (status "1").
    std::vector<Customer> activeCustomers() override;
    /// The active customers by name, now and after every change of customers.
    Observable<std::vector<Customer>> watchActive() override;
    /// Every customer by name, now and after every change of customers.
    Observable<std::vector<Customer>> watchAll() override;
    /// The active categories of the location and those without a location,
    /// by name.
    std::vector<CustomerCategory> categories(const QString& locationId) override;
    /// Stores the customer in one transaction: a customer new to the table is
    /// marked dirty (to be uploaded); a stored one gets its data columns
    /// replaced and keeps its dirty flag, failure count and walk-in flag.
    void upsert(const Customer& customer) override;
    void remove(const QString& customerId) override;
    /// genNextId of the prefix (the account number, "" when none).
    QString newLocalId(const QString& prefix) override;

    /// The active customers by name with their search keys, kept and patched
    /// with the customers written since (copies share it).
    CustomerSearchIndex activeIndex();
    /// activeIndex() now and after every change of customers.
    Observable<CustomerSearchIndex> watchActiveIndex();
    /// Whether reading the customers now would read the whole table on this
    /// thread while readOnWorker() could do it elsewhere: nothing is kept, the
    /// database is a file, and no transaction is open.
    bool wouldReadWholeTable();
    /// Reads the whole table on a worker thread with a connection of its own
    /// and keeps what it read, so that the next read here only patches in the
    /// writes made meanwhile. Read again when too much changed meanwhile; when
    /// that keeps happening, or the worker fails, nothing is kept and the next
    /// read here loads the table itself.
    QCoro::Task<> readOnWorker();
    /// For tests: runs on the worker after it has read and before it hands
    /// its lists over.
    void setAfterWorkerRead(std::function<void()> hook);
    /// Times the whole table was read (for tests).
    std::int64_t loads() const;

    /// The domain customer of a row.
    static Customer fromRow(const db::Customer& row);
    /// The sixteen data columns present (customer_id to disp_status); the
    /// dirty flag, failure count, walk-in flag and rowid absent.
    static db::CustomersCompanion toCompanion(const Customer& customer);

private:
    class Cache;

    db::PosDatabase& _database;
    std::shared_ptr<Cache> _cache;
};

}  // namespace vyk
