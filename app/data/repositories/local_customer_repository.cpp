#include "data/repositories/local_customer_repository.h"

#include <cstdint>
#include <optional>

#include "data/local/customer_rows.h"
#include "data/local/customer_store.h"
#include "data/local/pos_database.h"
#include "domain/ids.h"

namespace vyk {

/// The mapped customers ordered by name, and the active ones, kept until a
/// write through the database object changes the customers table. Reads
/// inside an open transaction use the kept lists only while customers are
/// unchanged; otherwise they read the database and keep nothing.
class LocalCustomerRepository::Cache : public std::enable_shared_from_this<Cache> {
public:
    struct Lists {
        std::uint64_t changeCount = 0;
        std::vector<Customer> all;
        std::vector<Customer> active;
        std::optional<CustomerSearchIndex> activeIndex;  ///< filled on first use
    };

    explicit Cache(db::PosDatabase& database) : _database(database) {}

    std::shared_ptr<Lists> lists() {
        const std::uint64_t now = _database.changeCount(_database.customers().sqlName());
        if (_lists && _lists->changeCount == now) return _lists;
        std::shared_ptr<Lists> fresh = load(now);
        // What a transaction sees of changed customers may still be rolled back.
        if (!_database.inTransaction()) _lists = fresh;
        return fresh;
    }

    CustomerSearchIndex activeIndex() {
        const std::shared_ptr<Lists> kept = lists();
        if (!kept->activeIndex) kept->activeIndex.emplace(kept->active);
        return *kept->activeIndex;
    }

    /// The kept all or active list now and after every change of customers,
    /// handed to the listener without a copy.
    Observable<std::vector<Customer>> watch(bool activeOnly) {
        std::shared_ptr<Cache> self = shared_from_this();
        return Observable<std::vector<Customer>>(
            [self, activeOnly](Observable<std::vector<Customer>>::Listener listener) {
                db::PosDatabase& database = self->_database;
                return database.watchQuery<int>({database.customers().sqlName()}, [] { return 0; })
                    .subscribe([self, activeOnly, listener](const int&) {
                        const std::shared_ptr<Lists> kept = self->lists();
                        listener(activeOnly ? kept->active : kept->all);
                    });
            });
    }

private:
    std::shared_ptr<Lists> load(std::uint64_t changeCount) {
        const auto& table = _database.customers();
        std::vector<db::Customer> rows =
            _database.select<db::Customer>(table, {.orderBy = {table.column(u"customer_name").asc()}});
        auto lists = std::make_shared<Lists>();
        lists->changeCount = changeCount;
        lists->all.reserve(rows.size());
        for (const db::Customer& row : rows) {
            lists->all.push_back(fromRow(row));
            if (row.dispStatus == u"1") lists->active.push_back(lists->all.back());
        }
        return lists;
    }

    db::PosDatabase& _database;
    std::shared_ptr<Lists> _lists;
};

LocalCustomerRepository::LocalCustomerRepository(db::PosDatabase& database)
    : _database(database), _cache(std::make_shared<Cache>(database)) {}

LocalCustomerRepository::~LocalCustomerRepository() = default;

std::vector<Customer> LocalCustomerRepository::activeCustomers() {
    return _cache->lists()->active;
}

Observable<std::vector<Customer>> LocalCustomerRepository::watchActive() {
    return _cache->watch(/*activeOnly=*/true);
}

Observable<std::vector<Customer>> LocalCustomerRepository::watchAll() {
    return _cache->watch(/*activeOnly=*/false);
}

std::vector<CustomerCategory> LocalCustomerRepository::categories(const QString& locationId) {
    const auto& table = _database.customerCategories();
    const auto location = table.column(u"location_id");
    const auto rows = _database.select<db::CustomerCategory>(
        table, {.where = table.column(u"disp_status").equals(QStringLiteral("1")) &&
                         (location.equals(locationId) || location.isNull()),
                .orderBy = {table.column(u"category_name").asc()}});
    std::vector<CustomerCategory> result;
    result.reserve(rows.size());
    for (const db::CustomerCategory& row : rows) {
        result.push_back(
            {.categoryId = row.categoryId, .categoryName = row.categoryName, .dispStatus = row.dispStatus});
    }
    return result;
}

void LocalCustomerRepository::upsert(const Customer& customer) {
    _database.transaction([&] {
        const bool stored = !_database
                                 .rawSelect(QStringLiteral("SELECT 1 FROM \"customers\" WHERE \"customer_id\" = ?"),
                                            {customer.customerId})
                                 .empty();
        db::CustomersCompanion change = toCompanion(customer);
        // Only a customer new to the table is marked for upload; a stored one
        // keeps its flags (a downloaded customer stays clean).
        if (!stored) change = change.copyWithIsDirty(true);
        db::CustomerStore(_database).upsertCustomer(change);
    });
}

void LocalCustomerRepository::remove(const QString& customerId) {
    db::CustomerStore(_database).deleteCustomer(customerId);
}

QString LocalCustomerRepository::newLocalId(const QString& prefix) {
    return genNextId(prefix);
}

CustomerSearchIndex LocalCustomerRepository::activeIndex() {
    return _cache->activeIndex();
}

Customer LocalCustomerRepository::fromRow(const db::Customer& row) {
    return {
        .customerId = row.customerId,
        .customerCode = row.customerCode,
        .customerName = row.customerName,
        .customerPhone = row.customerPhone,
        .customerCategoryId = row.customerCategoryId,
        .customerCategoryName = row.customerCategoryName,
        .email = row.email,
        .address = row.address,
        .note = row.note,
        .landline = row.landline,
        .birthday = row.birthday,
        .provinceName = row.provinceName,
        .isWholesale = row.isWholesale,
        .memberCard = row.memberCard,
        .imageData = row.imageData,
        .dispStatus = row.dispStatus,
        .isDefault = row.isDefault,
    };
}

db::CustomersCompanion LocalCustomerRepository::toCompanion(const Customer& customer) {
    db::CustomersCompanion change = db::CustomersCompanion::insert(customer.customerId, customer.customerName);
    change.customerCode = customer.customerCode;
    change.customerPhone = customer.customerPhone;
    // The column holds "" for a customer without category.
    change.customerCategoryId = customer.customerCategoryId.value_or(QString());
    change.customerCategoryName = customer.customerCategoryName;
    change.email = customer.email;
    change.address = customer.address;
    change.note = customer.note;
    change.landline = customer.landline;
    change.birthday = customer.birthday;
    change.provinceName = customer.provinceName;
    change.isWholesale = customer.isWholesale;
    change.memberCard = customer.memberCard;
    change.imageData = customer.imageData;
    change.dispStatus = customer.dispStatus;
    return change;
}

}  // namespace vyk
