#include "data/repositories/local_customer_repository.h"

#include <cstdint>
#include <algorithm>
#include <optional>
#include <utility>

#include <QHash>
#include <QStringList>

#include "data/local/customer_rows.h"
#include "data/local/customer_store.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/worker_handover.h"
#include "domain/ids.h"
#include "domain/log.h"

namespace vyk {

/// The mapped customers ordered by name, every one and the active ones, with
/// their search keys, kept until a write through the database object changes
/// the customers table. The next read then reads again only the rows that
/// writes touched, as the database lists them, and patches the kept lists;
/// when it cannot list them (a delete of every row, more changes than are
/// worth patching) it loads the table again. Reads inside an open transaction
/// use the kept lists only while customers are unchanged; otherwise they read
/// the database and keep nothing.
class LocalCustomerRepository::Cache : public std::enable_shared_from_this<Cache> {
public:
    /// More changed rows than this are read by loading the table again.
    static constexpr std::size_t kPatchLimit = 512;
    /// Worker reads tried before the table is left to be read here.
    static constexpr int kWorkerReads = 3;

    struct Kept {
        std::int64_t rowid = 0;
        CustomerSearchIndex::EntryPtr entry;
    };

    struct Lists {
        std::uint64_t changeCount = 0;
        CustomerSearchIndex active;
        /// The lists as plain customers, filled on first use.
        std::optional<std::vector<Customer>> allCustomers;
        std::optional<std::vector<Customer>> activeCustomers;
        QHash<QString, Kept> byId;
        QHash<std::int64_t, QString> idByRowid;

        /// Every customer: patched when asked for, since the sale screens
        /// only read the active ones.
        const CustomerSearchIndex& all() {
            if (!_allGone.empty() || !_allAdded.empty()) {
                _all = _all.patched(_allGone, std::exchange(_allAdded, {}));
                _allGone.clear();
            }
            return _all;
        }
        void setAll(CustomerSearchIndex all) {
            _all = std::move(all);
            _allGone.clear();
            _allAdded.clear();
        }
        void changeAll(const std::vector<CustomerSearchIndex::EntryPtr>& gone,
                       std::vector<CustomerSearchIndex::EntryPtr> added) {
            for (const CustomerSearchIndex::EntryPtr& entry : gone) {
                // An entry added since the last patch was never in the list.
                const auto pending = std::find(_allAdded.begin(), _allAdded.end(), entry);
                if (pending != _allAdded.end()) {
                    _allAdded.erase(pending);
                } else {
                    _allGone.push_back(entry);
                }
            }
            for (CustomerSearchIndex::EntryPtr& entry : added) _allAdded.push_back(std::move(entry));
            if (_allGone.size() + _allAdded.size() > kPatchLimit) all();
        }

        const std::vector<Customer>& customers(bool activeOnly) {
            std::optional<std::vector<Customer>>& list = activeOnly ? activeCustomers : allCustomers;
            if (!list) list = (activeOnly ? active : all()).customers();
            return *list;
        }

    private:
        CustomerSearchIndex _all;
        std::vector<CustomerSearchIndex::EntryPtr> _allGone;
        std::vector<CustomerSearchIndex::EntryPtr> _allAdded;
    };

    std::int64_t loads = 0;

    explicit Cache(db::PosDatabase& database) : _database(database) {
        _database.trackChangedRows(_database.customers().sqlName());
    }

    std::shared_ptr<Lists> lists() {
        const std::uint64_t now = _database.changeCount(_database.customers().sqlName());
        if (_lists && _lists->changeCount == now) return _lists;
        // What a transaction sees of changed customers may still be rolled back.
        if (_lists && !_database.inTransaction()) {
            if (std::shared_ptr<Lists> patched = patch(now)) return _lists = patched;
        }
        std::shared_ptr<Lists> fresh = load(now);
        if (!_database.inTransaction()) _lists = fresh;
        return fresh;
    }

    /// The kept all or active list now and after every change of customers,
    /// handed to the listener without a copy.
    Observable<std::vector<Customer>> watch(bool activeOnly) {
        return watchLists<std::vector<Customer>>(
            [activeOnly](Lists& kept) -> const std::vector<Customer>& { return kept.customers(activeOnly); });
    }

    Observable<CustomerSearchIndex> watchActiveIndex() {
        return watchLists<CustomerSearchIndex>([](Lists& kept) -> const CustomerSearchIndex& { return kept.active; });
    }

    std::function<void()> afterWorkerRead;

    bool wouldReadWholeTable() {
        return !_lists && !_database.inTransaction() && _database.isSharedFile();
    }

    /// Reads on a worker until what it read can be kept: the table unchanged
    /// since the read began, or changed in few enough rows that the next
    /// read here patches them in (rows the worker already saw are read again,
    /// which changes nothing).
    static QCoro::Task<> readOnWorker(std::weak_ptr<Cache> weak) {
        for (int attempt = 0; attempt < kWorkerReads; ++attempt) {
            std::uint64_t since = 0;
            QString path;
            std::function<void()> afterRead;
            {
                const std::shared_ptr<Cache> self = weak.lock();
                if (!self || !self->wouldReadWholeTable()) co_return;
                try {
                    // The schema is made or upgraded by this connection, not the worker's.
                    self->_database.open();
                } catch (const std::exception&) {
                    co_return;  // the read here fails with the same error
                }
                // Outside a transaction every write counted so far is committed,
                // so the worker sees all of them.
                since = self->changeCount();
                path = self->_database.path();
                afterRead = self->afterWorkerRead;
            }
            // Handed over whole, the lists go with the cache.
            auto reading =
                handedOverFromWorker([path, since, afterRead] { return readListsElsewhere(path, since, afterRead); });
            std::shared_ptr<Lists> read = co_await reading;
            const std::shared_ptr<Cache> self = weak.lock();
            if (!self || !read) co_return;
            ++self->loads;
            if (self->_lists) co_return;  // a read here came first
            if (self->changeCount() == since || self->patchableSince(since)) {
                self->_lists = std::move(read);
                co_return;
            }
        }
    }

private:
    std::uint64_t changeCount() { return _database.changeCount(_database.customers().sqlName()); }

    /// Whether lists read at `since` can be brought up to date by a patch.
    bool patchableSince(std::uint64_t since) {
        const auto rowids = _database.changedRowids(_database.customers().sqlName(), since);
        return rowids && rowids->size() <= kPatchLimit;
    }

    template <typename T>
    Observable<T> watchLists(std::function<const T&(Lists&)> pick) {
        std::shared_ptr<Cache> self = shared_from_this();
        return Observable<T>([self, pick](typename Observable<T>::Listener listener) {
            db::PosDatabase& database = self->_database;
            return database.watchQuery<int>({database.customers().sqlName()}, [] { return 0; })
                .subscribe([self, pick, listener](const int&) {
                    const std::shared_ptr<Lists> kept = self->lists();
                    listener(pick(*kept));
                });
        });
    }

    /// rowid -> customer id of the given rows (all rows without a list).
    static QHash<std::int64_t, QString> rowidsOf(db::PosDatabase& database, const std::vector<std::int64_t>* only) {
        QString sql = QStringLiteral("SELECT rowid AS r, customer_id AS id FROM customers");
        std::vector<db::SqlValue> args;
        if (only) {
            QStringList marks;
            for (const std::int64_t rowid : *only) {
                marks << QStringLiteral("?");
                args.emplace_back(rowid);
            }
            sql += QStringLiteral(" WHERE rowid IN (") + marks.join(u',') + u')';
        }
        QHash<std::int64_t, QString> ids;
        for (const db::ResultRow& row : database.rawSelect(sql, args))
            ids.insert(row.integer(u"r").value_or(0), row.text(u"id").value_or(QString()));
        return ids;
    }

    std::shared_ptr<Lists> load(std::uint64_t changeCount) {
        ++loads;
        return readLists(_database, changeCount);
    }

    /// The whole table read through `database` as lists at `changeCount`.
    static std::shared_ptr<Lists> readLists(db::PosDatabase& database, std::uint64_t changeCount) {
        const auto& table = database.customers();
        std::vector<db::Customer> rows =
            database.select<db::Customer>(table, {.orderBy = {table.column(u"customer_name").asc()}});
        const QHash<std::int64_t, QString> ids = rowidsOf(database, nullptr);
        auto lists = std::make_shared<Lists>();
        lists->changeCount = changeCount;
        lists->byId.reserve(qsizetype(rows.size()));
        lists->idByRowid.reserve(qsizetype(rows.size()));
        for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
            lists->idByRowid.insert(it.key(), it.value());
            lists->byId.insert(it.value(), Kept{it.key(), nullptr});
        }
        std::vector<CustomerSearchIndex::EntryPtr> all;
        std::vector<CustomerSearchIndex::EntryPtr> active;
        all.reserve(rows.size());
        for (const db::Customer& row : rows) {
            all.push_back(CustomerSearchIndex::entryOf(fromRow(row)));
            if (row.dispStatus == u"1") active.push_back(all.back());
            lists->byId[row.customerId].entry = all.back();
        }
        lists->setAll(CustomerSearchIndex(std::move(all)));
        lists->active = CustomerSearchIndex(std::move(active));
        return lists;
    }

    /// The lists read through a connection of the worker's own to `path`, in
    /// one read transaction so that the rows and their rowids agree; null
    /// when that failed.
    static std::shared_ptr<Lists> readListsElsewhere(const QString& path, std::uint64_t changeCount,
                                                     const std::function<void()>& afterRead) {
        try {
            db::PosDatabase elsewhere(path);
            // A plain BEGIN only reads: the UI's connection may still write.
            elsewhere.execute(QStringLiteral("BEGIN"));
            std::shared_ptr<Lists> lists = readLists(elsewhere, changeCount);
            elsewhere.execute(QStringLiteral("COMMIT"));
            if (afterRead) afterRead();
            return lists;
        } catch (const std::exception& error) {
            log::error(QStringLiteral("db"), QStringLiteral("customers could not be read on a worker"),
                       QString::fromUtf8(error.what()));
            return nullptr;
        }
    }

    /// The kept lists with the rows written since read again, or null when
    /// the database cannot say which rows those are.
    std::shared_ptr<Lists> patch(std::uint64_t changeCount) {
        const auto& table = _database.customers();
        const auto rowids = _database.changedRowids(table.sqlName(), _lists->changeCount);
        if (!rowids || rowids->size() > kPatchLimit) return nullptr;
        // A reader may still hold the kept lists: patch a copy then.
        std::shared_ptr<Lists> lists = _lists.use_count() == 1 ? _lists : std::make_shared<Lists>(*_lists);
        lists->changeCount = changeCount;
        if (rowids->empty()) return lists;

        const QHash<std::int64_t, QString> present = rowidsOf(_database, &*rowids);
        std::vector<db::FieldValue> presentIds;
        for (const QString& id : present) presentIds.emplace_back(id);
        const std::vector<db::Customer> rows =
            _database.select<db::Customer>(table, {.where = table.column(u"customer_id").isIn(presentIds)});

        std::vector<CustomerSearchIndex::EntryPtr> gone, goneActive, added, addedActive;
        const auto forget = [&](const QString& id) {
            const auto kept = lists->byId.find(id);
            if (kept == lists->byId.end()) return;
            lists->idByRowid.remove(kept->rowid);
            if (kept->entry) {
                gone.push_back(kept->entry);
                if (kept->entry->customer.dispStatus == u"1") goneActive.push_back(kept->entry);
            }
            lists->byId.erase(kept);
        };
        for (const std::int64_t rowid : *rowids) {
            const auto id = lists->idByRowid.constFind(rowid);
            if (id != lists->idByRowid.cend()) forget(*id);
        }
        QHash<QString, std::int64_t> rowidOfId;
        for (auto it = present.cbegin(); it != present.cend(); ++it) rowidOfId.insert(it.value(), it.key());
        for (const db::Customer& row : rows) {
            // An INSERT OR REPLACE gives the customer a new rowid: its old entry goes too.
            forget(row.customerId);
            const std::int64_t rowid = rowidOfId.value(row.customerId);
            auto entry = CustomerSearchIndex::entryOf(fromRow(row));
            lists->byId.insert(row.customerId, Kept{rowid, entry});
            lists->idByRowid.insert(rowid, row.customerId);
            if (row.dispStatus == u"1") addedActive.push_back(entry);
            added.push_back(std::move(entry));
        }
        lists->changeAll(gone, std::move(added));
        lists->active = lists->active.patched(goneActive, std::move(addedActive));
        lists->allCustomers.reset();
        lists->activeCustomers.reset();
        return lists;
    }

    db::PosDatabase& _database;
    std::shared_ptr<Lists> _lists;
};

LocalCustomerRepository::LocalCustomerRepository(db::PosDatabase& database)
    : _database(database), _cache(std::make_shared<Cache>(database)) {}

LocalCustomerRepository::~LocalCustomerRepository() = default;

std::vector<Customer> LocalCustomerRepository::activeCustomers() {
    return _cache->lists()->customers(/*activeOnly=*/true);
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
    return _cache->lists()->active;
}

std::int64_t LocalCustomerRepository::loads() const {
    return _cache->loads;
}

Observable<CustomerSearchIndex> LocalCustomerRepository::watchActiveIndex() {
    return _cache->watchActiveIndex();
}

bool LocalCustomerRepository::wouldReadWholeTable() {
    return _cache->wouldReadWholeTable();
}

QCoro::Task<> LocalCustomerRepository::readOnWorker() {
    return Cache::readOnWorker(_cache);
}

void LocalCustomerRepository::setAfterWorkerRead(std::function<void()> hook) {
    _cache->afterWorkerRead = std::move(hook);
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
