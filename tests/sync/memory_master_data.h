/*
 * Answers the master-data pull from containers that a test fills, and wires a MasterDataSync to
 * them and to a database in a temporary directory. The fixture's fields serve as both inputs and
 * records: the callbacks from makeSync() read identity, language, clock and cart flag when called,
 * and write progress and counts back. A test may therefore change those fields during a pull,
 * while the lookup switch and the page lock wait are fixed once makeSync() has run. The callbacks
 * hold the fixture's address, so no sync may call them after the fixture is gone.
 */
#pragma once

#include "core/default_customer.h"

// An in-memory master-data gateway with exact pages, totals, repeats and
// failures, and a fixture that builds the pull on a real database file.

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/local/pos_database.h"
#include "data/remote/http_error.h"
#include "data/sync/master_data_sync.h"
#include "data/sync/offline_failure.h"
#include "domain/exception_text.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/promotion/promotion_engine.h"
#include "engine_fixture.h"
#include "memory_gateways.h"

namespace vyk::test {

inline HttpError offlineError() {
    return HttpError(HttpErrorKind::connectionError, QStringLiteral("refused"), HttpRequest{});
}

// product("7") gives code "C7", name "Name 7" and price 1000. Leaving out the units gives an
// absent list, which is not the same as an empty one.
inline Product product(const QString& id, std::optional<std::vector<ProductUnitProduct>> units = std::nullopt,
                       const QString& status = QStringLiteral("1")) {
    Product p{.productId = id,
              .productCode = QStringLiteral("C") + id,
              .productName = QStringLiteral("Name ") + id,
              .price = Decimal(1000)};
    p.dispStatus = status;
    p.units = std::move(units);
    return p;
}

inline ProductUnitProduct unit(const QString& productId, const QString& unitId, int factor = 1) {
    return {
        .productId = productId, .unitId = unitId, .unitName = QStringLiteral("U") + unitId, .factor = Decimal(factor)};
}

// An empty name is replaced by "Customer " and the id, so a customer without a name has to be
// built by hand.
inline Customer customer(const QString& id, const QString& name = {}) {
    return Customer{.customerId = id, .customerName = name.isEmpty() ? QStringLiteral("Customer ") + id : name};
}

/// Products numbered from `first`, `count` of them, as one page.
inline ProductPage productPage(int first, int count, std::int64_t total, std::int64_t fetched = -1) {
    ProductPage page;
    // productPage(3, 2, 10) holds P3 and P4 and reports a total of 10, so the total can exceed
    // what the page carries.
    for (int i = 0; i < count; ++i) page.products.push_back(product(QStringLiteral("P%1").arg(first + i)));
    page.total = total;
    // A negative value means "as many as listed". Pass a number to report a fetched count that
    // differs from the products in the page.
    page.fetched = fetched < 0 ? count : fetched;
    return page;
}

// Gives a void task a value for awaitTask to hand back. An error in the task leaves through
// co_await, so true means it ran to its end. The task is taken by value so that it lives in this
// coroutine's frame.
inline QCoro::Task<bool> asBool(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}
/// Runs a task without a result to its end (bounded).
inline Awaited<bool> settle(QCoro::Task<void>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    return awaitTask(asBool(std::move(task)), limit);
}
/// Lets the event loop run for a while.
inline void pause(std::chrono::milliseconds time) {
    // Runs under settle()'s default limit of ten seconds, so keep pauses shorter than that.
    settle(QCoro::sleepFor(time));
}

// An empty text means the call ended without an error.
template <typename T>
QString syncErrorOf(const Awaited<T>& awaited) {
    return awaited.error ? exceptionText(awaited.error) : QString();
}

/// A copy to return from a coroutine: a returned member would be moved from.
template <typename T>
T copyOf(const T& value) {
    return value;
}

class MemoryMasterData : public MasterDataGateway {
public:
    // What one page request asked for, kept so that a test can check the start date and the order
    // of the pages.
    struct Call {
        std::optional<DateTime> since;
        std::int64_t page;
    };

    /// Product pages by index; a missing index answers an empty page without a total.
    std::map<std::int64_t, ProductPage> productPages;
    std::map<std::int64_t, CustomerPage> customerPages;
    // Runs with the page number on each product request. If it returns without throwing, the page
    // is answered as usual, so a hook can fail one page and let the others through.
    std::function<void(std::int64_t page)> productFailure;  ///< may throw
    std::function<void(std::int64_t page)> customerFailure;
    std::vector<Call> productCalls;
    std::vector<Call> customerCalls;
    Gate productGate;

    std::vector<ProductCategory> productCategories;
    std::vector<CustomerCategory> customerCategories;
    std::optional<Customer> defaultCustomer;
    std::vector<PromotionProgram> promotions;
    bool promotionsFail = false;
    std::vector<Area> areas;
    std::vector<DiningTable> tables;
    bool tablesFail = false;
    std::vector<ProductPrinter> printers;
    std::vector<Product> byIds;
    std::optional<QString> barcodeHit;
    std::vector<Customer> searchHits;
    // One count for three calls: products by id, product by barcode and customer search.
    int lookupCalls = 0;

    QCoro::Task<ProductPage> getProductsByUpdateDate(PosIdentity, std::optional<DateTime> since,
                                                     std::int64_t page) override {
        // Recorded before the gate and the failure hook, so held and failed requests are listed
        // too. The hook and the pages are read after the gate, so a test can change them while a
        // request waits.
        productCalls.push_back({since, page});
        co_await productGate.pass();
        if (productFailure) productFailure(page);
        const auto found = productPages.find(page);
        if (found == productPages.end()) co_return ProductPage{.total = -1, .fetched = 0};
        ProductPage copy = found->second;  // a returned reference would be moved from
        co_return copy;
    }
    QCoro::Task<std::vector<Product>> getProductsByIds(PosIdentity, QStringList) override {
        // The canned products come back whatever ids were asked for.
        ++lookupCalls;
        co_return copyOf(byIds);
    }
    QCoro::Task<std::optional<QString>> findProductIdByUnitBarcode(PosIdentity, QString) override {
        ++lookupCalls;
        co_return copyOf(barcodeHit);
    }
    QCoro::Task<std::vector<ProductCategory>> getProductCategories(PosIdentity) override {
        co_return copyOf(productCategories);
    }
    QCoro::Task<std::vector<ProductPrinter>> getProductPrinters(PosIdentity) override { co_return copyOf(printers); }
    QCoro::Task<CustomerPage> getCustomersByUpdateDate(PosIdentity, std::optional<DateTime> since,
                                                       std::int64_t page) override {
        // Customer pages have no gate; otherwise they follow the same order of record, failure
        // hook and page.
        customerCalls.push_back({since, page});
        if (customerFailure) customerFailure(page);
        const auto found = customerPages.find(page);
        if (found == customerPages.end()) co_return CustomerPage{.total = -1};
        CustomerPage copy = found->second;
        co_return copy;
    }
    QCoro::Task<std::vector<Customer>> searchCustomers(PosIdentity, QString) override {
        ++lookupCalls;
        co_return copyOf(searchHits);
    }
    QCoro::Task<std::optional<Customer>> getDefaultCustomer(PosIdentity) override { co_return copyOf(defaultCustomer); }
    QCoro::Task<std::vector<CustomerCategory>> getCustomerCategories(PosIdentity) override {
        co_return copyOf(customerCategories);
    }
    // The balance, prepaid card and loyalty calls answer with no value and do not add to
    // lookupCalls.
    QCoro::Task<std::optional<CustomerBalance>> getCustomerBalance(PosIdentity, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<CustomerPrepaidCard>> getPrepaidCardByNumber(PosIdentity, QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<LoyaltyProgram>> getLoyaltyProgram(PosIdentity) override { co_return std::nullopt; }
    QCoro::Task<std::optional<std::int64_t>> getLoyaltyPoint(PosIdentity, QString) override { co_return std::nullopt; }
    QCoro::Task<std::vector<PromotionProgram>> getPromotionPrograms(PosIdentity) override {
        // A plain runtime_error, not the HttpError of offlineError(), so the pull meets a failure
        // that does not come from the connection.
        if (promotionsFail) throw std::runtime_error("promotions down");
        co_return copyOf(promotions);
    }
    QCoro::Task<std::vector<Area>> getAreas(PosIdentity) override { co_return copyOf(areas); }
    QCoro::Task<std::vector<DiningTable>> getTables(PosIdentity) override {
        if (tablesFail) throw std::runtime_error("tables down");
        co_return copyOf(tables);
    }
};

class PullFixture : public ::testing::Test {
protected:
    // The database member was already built on this path by now; a failed assertion here keeps the
    // test body from running.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::shared_ptr<MasterDataSync> makeSync(bool lookups = true) {
        MasterDataSync::Dependencies deps;
        deps.database = database;
        deps.gateway = gateway;
        deps.promotions = engine;
        deps.identityOf = [this] { return identity; };
        deps.keepWalkInCustomer = [this](const QString& accountId, const Customer& customer) {
            DefaultCustomer::storeFromServer(*database, accountId, customer);
        };
        deps.serverLookups = lookups;
        deps.onProgress = [this](const SyncProgress& p) {
            progress.push_back(p);
            // The report is stored before the hook runs, so the hook finds it as the last entry in
            // progress.
            if (duringProgress) duringProgress(p);
        };
        deps.onPageWritten = [this] {
            ++pageNotices;
            QElapsedTimer busy;
            busy.start();
            // Spins rather than awaits, so the event loop can run nothing else meanwhile. With the
            // default cost of 0 the condition is false at once and there is no delay.
            while (busy.elapsed() < noticeCost.count()) {
            }
        };
        deps.onPulled = [this] { ++pulled; };
        deps.cartHasLines = [this] { return cartHasLines; };
        deps.language = [this] { return language; };
        deps.clock = [this] { return clock; };
        // Copied only if set; otherwise the value that Dependencies starts with stays in force.
        if (pageLockWait) deps.pageLockWait = *pageLockWait;
        return MasterDataSync::create(std::move(deps));
    }

    // Both arguments are pasted into the SQL as they are, so pass literals only. The default
    // condition "1" holds for every row. COUNT without grouping gives exactly one row, so front()
    // is valid even for an empty table.
    std::int64_t count(const QString& table, const QString& where = QStringLiteral("1")) {
        return database
            ->rawSelect(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table + QStringLiteral(" WHERE ") + where)
            .front()
            .integer(u"n")
            .value_or(-1);
    }
    // The key is built from the current identity, so changing that field reads another marker. An
    // unset marker reads as empty text.
    QString productMarker() {
        return database->getSetting(MasterDataSync::productMarkerKey(identity)).value_or(QString());
    }

    // Must stay above the database: members are built in this order and destroyed in reverse, so
    // the path exists first and the fixture lets go of the database before the directory is
    // removed.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database = std::make_shared<db::PosDatabase>(dir.filePath("pos.sqlite"));
    std::shared_ptr<MemoryMasterData> gateway = std::make_shared<MemoryMasterData>();
    std::shared_ptr<PromotionEngine> engine = std::make_shared<PromotionEngine>();
    PosIdentity identity{.accountId = "acc", .accountNo = "A1", .locationId = "L1", .deviceName = "POS"};
    std::vector<SyncProgress> progress;
    std::function<void(const SyncProgress&)> duringProgress;  ///< runs as each report comes
    int pageNotices = 0;
    std::chrono::milliseconds noticeCost{0};  ///< how long a page notice keeps the loop busy
    int pulled = 0;
    bool cartHasLines = false;
    QString language = QStringLiteral("en");
    // Stands still until a test moves it, so times taken from it can be compared exactly.
    DateTime clock = localAt(2026, 3, 1, 8);
    std::optional<std::chrono::milliseconds> pageLockWait;  ///< the pull's own unless set
};

}  // namespace vyk::test
