// The customer, category, walk-in customer, promotion and restaurant steps of
// the master-data pull, and the customer search.
#include <QCoro/QCoroTimer>
#include <chrono>

#include "data/local/customer_rows.h"
#include "data/local/local_only_rows.h"
#include "data/local/pos_database.h"
#include "data/local/promotion_rows.h"
#include "data/local/restaurant_rows.h"
#include "data/repositories/local_promotion_repository.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/offline_failure.h"
#include "data/sync/sweep_ids.h"
#include "domain/exception_text.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/log.h"
#include "domain/promotion/promotion_engine.h"

namespace vyk {

namespace {

// Names the location whose programs fill the promotions table. _syncPromotions writes it in the
// same transaction as the programs, and loadPromotionsFromDb refuses the table when it names
// another location.
const QString kPromotionOwner = QStringLiteral("promotions.ownerLocationId");
const QStringList kCustomersTable{QStringLiteral("customers")};

// Takes eleven values; the two trailing zeros store the row as clean and with no refusals. REPLACE
// overwrites an existing row whole, so rows with unsent edits must be held back before this runs.
const QString kInsertCustomer = QStringLiteral(
    "INSERT OR REPLACE INTO customers (customer_id, customer_code, customer_name, customer_phone, landline, "
    "customer_category_id, customer_category_name, address, is_wholesale, disp_status, is_default, is_dirty, "
    "sync_error_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)");

QSet<QString> dirtyCustomerIds(db::PosDatabase& database) {
    QSet<QString> ids;
    for (const db::ResultRow& row :
         database.rawSelect(QStringLiteral("SELECT customer_id FROM customers WHERE is_dirty = 1"))) {
        ids.insert(row.text(u"customer_id").value_or(QString()));
    }
    return ids;
}

}  // namespace

// ---- customers ----

QCoro::Task<std::int64_t> MasterDataSync::_syncCustomers(PosIdentity identity, bool sweepUnseen) {
    const QString markerKey = customerMarkerKey(identity.accountId);
    const QString repulledKey = customerRepulledKey(identity.accountId);
    // Without the repulled setting the marker is ignored and the account is downloaded once from
    // the start; the setting is written below after such a download completes.
    const DateTime since = _deps.database->getSetting(repulledKey) ? _lastSync(markerKey) : epoch();
    const bool fromEpoch = !(since > epoch());
    // A marker of 10:00 asks for changes since 09:50; a marker at the epoch sends no date at all,
    // which asks for the complete list.
    const std::optional<DateTime> changedSince = fromEpoch ? std::nullopt : std::optional<DateTime>(since);
    // Taken before the first request, not at the end, so that a customer changed during the
    // download falls after the marker and comes with the next pull. The server's own time replaces
    // it when the first page brings one, so the terminal's clock then plays no part.
    DateTime stamp = now();
    std::int64_t sum = 0;
    std::int64_t knownTotal = 0;
    bool totalGiven = false;
    bool complete = false;
    std::optional<QString> previousFirstId;
    QSet<QString> seen;

    // Leaving by the page limit keeps complete false, so neither the marker moves nor the sweep
    // runs.
    for (int index = 0; index < kMaxPages; ++index) {
        const CustomerPage page = co_await _deps.gateway->getCustomersByUpdateDate(identity, changedSince, index);
        _throwIfDisposed();
        if (index == 0 && page.serverTime) stamp = page.serverTime->toLocal();
        if (page.items.empty()) {
            complete = true;
            break;
        }
        _writeCustomers(page.items);
        _rowsWritten += static_cast<std::int64_t>(page.items.size());
        if (sweepUnseen && page.total >= 0) reserveForTotal(seen, page.total);
        if (sweepUnseen) {
            for (const Customer& customer : page.items) seen.insert(customer.customerId);
        }
        if (page.total >= 0) {
            knownTotal = page.total;
            totalGiven = true;
        }
        const auto count = static_cast<std::int64_t>(page.items.size());
        sum += count;
        report({.stage = SyncStage::customers,
                .done = sum,
                .total = knownTotal,
                .running = true,
                .pageSize = SyncProgress::kCustomerPageSize});
        _notifyPageWritten();
        // With a total of 4500 the sums run 2000, 4000, 4500 and the third page ends the loop.
        // Without a total the third page ends it too, as its 500 rows are fewer than 2000; exactly
        // 4000 customers then take one more, empty page.
        if ((knownTotal > 0 && sum >= knownTotal) || count < kCustomerPageSize) {
            complete = true;
            break;
        }
        const QString firstId = page.items.front().customerId;
        // Such a server would repeat itself up to the page limit. Breaking without complete leaves
        // the marker where it was.
        if (previousFirstId && *previousFirstId == firstId) break;  // the same page again
        previousFirstId = firstId;
        // A sleep of zero goes back to the event loop, so that the screens can react between
        // pages; dispose may run there, hence the check after it.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        _throwIfDisposed();
    }

    // Deleting needs proof that the whole list was seen. With 4400 rows received of 4500 counted,
    // a short last page still completes the pull, but nothing is deleted. An empty first page
    // leaves totalGiven false, so an empty answer cannot clear the table.
    if (complete && sweepUnseen && fromEpoch && totalGiven && sum >= knownTotal) co_await _sweepCustomers(seen);
    if (complete) {
        // Comes after the sweep: if that throws, the marker stays back and the next pull starts
        // from the same point.
        _saveLastSync(markerKey, stamp);
        if (fromEpoch) _deps.database->setSetting(repulledKey, QStringLiteral("1"));
    }
    co_await releaseInChunks(std::move(seen), kReleaseChunk);
    co_return sum;
}

// Shared by the pull and the customer search. The dirty ids are read inside the transaction that
// writes, so an edit cannot slip in between the two.
void MasterDataSync::_writeCustomers(const std::vector<Customer>& customers) {
    db::PosDatabase& database = *_deps.database;
    database.transaction([&] {
        // A customer changed here and not yet uploaded keeps its changes: it
        // goes up with the next upload and comes back clean.
        const QSet<QString> dirty = dirtyCustomerIds(database);
        for (const Customer& customer : customers) {
            if (dirty.contains(customer.customerId)) continue;
            database.rawUpdate(
                kInsertCustomer,
                {customer.customerId, db::textOrNull(customer.customerCode), customer.customerName,
                 db::textOrNull(customer.customerPhone), db::textOrNull(customer.landline),
                 customer.customerCategoryId.value_or(QString()), db::textOrNull(customer.customerCategoryName),
                 db::textOrNull(customer.address), std::int64_t{customer.isWholesale ? 1 : 0}, customer.dispStatus,
                 std::int64_t{customer.isDefault ? 1 : 0}},
                kCustomersTable, db::UpdateKind::Insert);
        }
    });
}

QCoro::Task<std::int64_t> MasterDataSync::_sweepCustomers(QSet<QString> seen) {
    // Customers with unsent changes stay whatever the server says: the
    // delete asks again, as one may have changed while the ids were read.
    SweepSource source{.table = QStringLiteral("customers"),
                       .idColumn = QStringLiteral("customer_id"),
                       .condition = QStringLiteral("is_dirty = 0"),
                       .args = {}};
    // Throws out of the reading of ids, before anything has been deleted, when the session ends
    // meanwhile.
    std::function<void()> stopIfDisposed = [this] { _throwIfDisposed(); };
    const QStringList gone =
        co_await unseenIds(_deps.database, std::move(source), std::move(seen), kSweepReadChunk, stopIfDisposed);
    if (gone.isEmpty()) co_return 0;
    // May be fewer than the ids gathered: of 3 gone, one edited meanwhile stays and 2 are counted.
    const std::int64_t swept = deleteIdsInChunks(*_deps.database, gone, kSweepChunk, {QStringLiteral("customers")},
                                                 QStringLiteral("customer_id"), QStringLiteral("is_dirty = 0"));
    log::info(log::tag::sync,
              QStringLiteral("swept ") + QString::number(swept) + QStringLiteral(" customers no longer on server"));
    co_return swept;
}

// ---- customer categories, walk-in customer ----

QCoro::Task<void> MasterDataSync::_syncCustomerCategories(PosIdentity identity) {
    try {
        const std::vector<CustomerCategory> categories = co_await _deps.gateway->getCustomerCategories(identity);
        // An empty answer keeps the stored groups; otherwise the location's groups are replaced
        // whole, so ones the server dropped disappear.
        if (categories.empty()) co_return;
        db::PosDatabase& database = *_deps.database;
        const auto& table = database.customerCategories();
        database.transaction([&] {
            database.deleteWhere(table, table.column(u"location_id").equals(identity.locationId));
            for (const CustomerCategory& category : categories) {
                db::CustomerCategoriesCompanion row;
                row.categoryId = category.categoryId;
                row.categoryName = category.categoryName;
                row.dispStatus = category.dispStatus;
                row.locationId = identity.locationId;
                database.insertOrUpdate(table, row);
            }
        });
    } catch (...) {
        log::error(log::tag::sync, QStringLiteral("customer groups sync failed"), exceptionText(std::current_exception()));
    }
}

QCoro::Task<void> MasterDataSync::_syncDefaultCustomer(PosIdentity identity) {
    try {
        const std::optional<Customer> customer = co_await _deps.gateway->getDefaultCustomer(identity);
        // Tests the flag directly, since a cancellation thrown here would be caught below and
        // logged as a failure; the pull's own check after this step ends it.
        if (!customer || customer->customerName.trimmed().isEmpty() || *_disposed) co_return;
        if (_deps.keepWalkInCustomer) _deps.keepWalkInCustomer(identity.accountId, *customer);
    } catch (...) {
        log::error(log::tag::sync, QStringLiteral("default customer sync failed"), exceptionText(std::current_exception()));
    }
}

// ---- promotions ----

QCoro::Task<std::int64_t> MasterDataSync::_syncPromotions(PosIdentity identity) {
    try {
        std::vector<PromotionProgram> programs = co_await _deps.gateway->getPromotionPrograms(identity);
        if (*_disposed) co_return 0;
        db::PosDatabase& database = *_deps.database;
        // Programs edited on this terminal stay as they are: the server's
        // list neither removes nor overwrites them.
        const QSet<QString> keptHere = LocalOnlyRows(database).ids(LocalOnlyRows::Kind::Promotion);
        // Programs kept here also drop out of the count: 10 from the server with 2 of them kept
        // gives 8.
        std::erase_if(programs, [&keptHere](const PromotionProgram& program) {
            return keptHere.contains(program.promotionId);
        });
        database.transaction([&] {
            auto& table = database.promotionPrograms();
            // Neither delete looks at the location, so programs left from a former location go
            // too.
            if (keptHere.isEmpty()) {
                database.deleteWhere(table);
            } else {
                std::vector<db::FieldValue> kept(keptHere.begin(), keptHere.end());
                database.deleteWhere(table, !table.column(u"promotion_id").isIn(kept));
            }
            database.setSetting(kPromotionOwner, identity.locationId);
            for (const PromotionProgram& program : programs) {
                database.insertOrUpdate(table, LocalPromotionRepository::toCompanion(program));
            }
        });
        const auto count = static_cast<std::int64_t>(programs.size());
        // The downloaded list is the whole table only when nothing was kept; otherwise the engine
        // is filled from the database, which also has the kept programs.
        if (keptHere.isEmpty()) {
            if (_deps.promotions) _deps.promotions->setPromotions(std::move(programs));
        } else {
            co_await loadPromotionsFromDb();
        }
        co_return count;
    } catch (...) {
        log::error(log::tag::sync, QStringLiteral("promotions sync failed"), exceptionText(std::current_exception()));
    }
    co_return 0;
}

QCoro::Task<void> MasterDataSync::loadPromotionsFromDb() {
    auto self = shared_from_this();
    db::PosDatabase& database = *_deps.database;
    const QString owner = database.getSetting(kPromotionOwner).value_or(QString()).trimmed();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    // Promotions of another location must not apply here, so the engine is emptied. When either
    // side is unknown the stored programs are used.
    if (!owner.isEmpty() && !identity.locationId.isEmpty() && owner != identity.locationId) {
        if (_deps.promotions) _deps.promotions->setPromotions({});
        co_return;
    }
    std::vector<PromotionProgram> programs;
    for (const db::PromotionProgram& row : database.select<db::PromotionProgram>(database.promotionPrograms())) {
        programs.push_back(LocalPromotionRepository::fromRow(row));
    }
    if (_deps.promotions) _deps.promotions->setPromotions(std::move(programs));
}

// ---- restaurant layout ----

QCoro::Task<std::int64_t> MasterDataSync::_syncRestaurant(PosIdentity identity) {
    if (identity.locationId.isEmpty()) co_return 0;
    try {
        // All three lists are fetched before the first delete, so a failed request leaves the
        // stored layout whole. Unlike the customer groups, an empty list does clear the stored
        // rows.
        const std::vector<Area> areas = co_await _deps.gateway->getAreas(identity);
        const std::vector<DiningTable> tables = co_await _deps.gateway->getTables(identity);
        const std::vector<ProductPrinter> printers = co_await _deps.gateway->getProductPrinters(identity);
        db::PosDatabase& database = *_deps.database;
        const QString& location = identity.locationId;
        database.transaction([&] {
            database.deleteWhere(database.areas(), database.areas().column(u"location_id").equals(location));
            database.deleteWhere(database.diningTables(),
                                 database.diningTables().column(u"location_id").equals(location));
            database.deleteWhere(database.productPrinters(),
                                 database.productPrinters().column(u"location_id").equals(location));
            for (const Area& area : areas) {
                db::AreasCompanion row;
                row.areaId = area.areaId;
                row.areaName = area.areaName;
                row.dispStatus = area.dispStatus;
                row.locationId = location;
                database.insertOrUpdate(database.areas(), row);
            }
            for (const DiningTable& table : tables) {
                db::DiningTablesCompanion row;
                row.tableId = table.tableId;
                row.areaId = table.areaId;
                row.tableLabel = table.tableName;
                row.capacity = table.capacity;
                row.dispStatus = table.dispStatus;
                row.locationId = location;
                database.insertOrUpdate(database.diningTables(), row);
            }
            for (const ProductPrinter& printer : printers) {
                db::ProductPrintersCompanion row;
                row.printerId = printer.printerId;
                row.productId = printer.productId;
                row.printerName = printer.printerName;
                row.ipAddress = printer.ipAddress;
                row.paperSize = printer.paperSize;
                row.dispStatus = printer.dispStatus;
                row.locationId = location;
                database.insertOrUpdate(database.productPrinters(), row);
            }
        });
        // Only tables are counted; areas and printers do not appear in the summary, and a failure
        // shows as 0.
        co_return static_cast<std::int64_t>(tables.size());
    } catch (...) {
        log::warn(log::tag::sync, QStringLiteral("restaurant data sync failed"), exceptionText(std::current_exception()));
    }
    co_return 0;
}

// ---- customer search ----

QCoro::Task<std::vector<Customer>> MasterDataSync::lookupCustomers(QString search) {
    auto self = shared_from_this();
    const PosIdentity identity = _deps.identityOf ? _deps.identityOf() : PosIdentity{};
    if (!_deps.serverLookups || identity.accountId.isEmpty() || search.trimmed().isEmpty()) co_return {};
    try {
        std::vector<Customer> found = co_await _deps.gateway->searchCustomers(identity, search);
        if (*_disposed) co_return {};
        // Customers with another status are dropped before the write, so a stored copy of one is
        // not updated by a search.
        std::erase_if(found, [](const Customer& customer) { return customer.dispStatus != QLatin1String("1"); });
        // A customer with unsent edits is skipped in the store, yet the returned list carries the
        // server's version of it.
        _writeCustomers(found);
        co_return found;
    } catch (...) {
        const auto error = std::current_exception();
        // Having no connection is expected during a search and stays out of the log; the caller
        // gets an empty list either way.
        if (!offlineKindOf(error)) log::warn(log::tag::sync, QStringLiteral("customer lookup failed"), exceptionText(error));
    }
    co_return {};
}

}  // namespace vyk
