#include "data/repositories/local_customer_repository.h"

#include <cstdint>

#include "data/local/customer_rows.h"
#include "data/local/customer_store.h"
#include "data/local/pos_database.h"
#include "domain/ids.h"

namespace vyk {

/// The mapped customers ordered by name, and the positions of the active
/// ones, kept until the customers table changes.
class LocalCustomerRepository::Cache {
public:
    struct Lists {
        std::vector<Customer> all;
        std::vector<std::uint32_t> active;
        std::optional<CustomerSearchIndex> activeIndex;  ///< filled on first use
    };

    explicit Cache(db::PosDatabase& database) : _database(database) {
        // Registered before any watch stream of the repository, so a stream
        // that re-runs after a change already finds the kept lists stale.
        _watch = _database
                     .watchQuery<int>({_database.customers().sqlName()},
                                      [this] {
                                          _lists.reset();
                                          return 0;
                                      })
                     .subscribe([](const int&) {});
    }

    Lists& lists() {
        if (_database.inTransaction()) {
            // May see rows that are not committed yet: read afresh, keep nothing.
            _scratch = load();
            return *_scratch;
        }
        if (!_lists) _lists = load();
        return *_lists;
    }

    std::vector<Customer> all() { return lists().all; }
    std::vector<Customer> active() { return activeOf(lists()); }
    CustomerSearchIndex activeIndex() {
        Lists& kept = lists();
        if (!kept.activeIndex) kept.activeIndex.emplace(activeOf(kept));
        return *kept.activeIndex;
    }

private:
    static std::vector<Customer> activeOf(const Lists& kept) {
        std::vector<Customer> result;
        result.reserve(kept.active.size());
        for (std::uint32_t index : kept.active) result.push_back(kept.all[index]);
        return result;
    }

    std::shared_ptr<Lists> load() {
        const auto& table = _database.customers();
        const auto rows = _database.select<db::Customer>(table, {.orderBy = {table.column(u"customer_name").asc()}});
        auto lists = std::make_shared<Lists>();
        lists->all.reserve(rows.size());
        for (const db::Customer& row : rows) {
            if (row.dispStatus == u"1") lists->active.push_back(static_cast<std::uint32_t>(lists->all.size()));
            lists->all.push_back(fromRow(row));
        }
        return lists;
    }

    db::PosDatabase& _database;
    std::shared_ptr<Lists> _lists;
    std::shared_ptr<Lists> _scratch;
    Subscription _watch;
};

LocalCustomerRepository::LocalCustomerRepository(db::PosDatabase& database)
    : _database(database), _cache(std::make_shared<Cache>(database)) {}

LocalCustomerRepository::~LocalCustomerRepository() = default;

std::vector<Customer> LocalCustomerRepository::activeCustomers() {
    return _cache->active();
}

Observable<std::vector<Customer>> LocalCustomerRepository::watchActive() {
    std::shared_ptr<Cache> cache = _cache;
    return _database.watchQuery<std::vector<Customer>>({_database.customers().sqlName()},
                                                       [cache] { return cache->active(); });
}

Observable<std::vector<Customer>> LocalCustomerRepository::watchAll() {
    std::shared_ptr<Cache> cache = _cache;
    return _database.watchQuery<std::vector<Customer>>({_database.customers().sqlName()},
                                                       [cache] { return cache->all(); });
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
