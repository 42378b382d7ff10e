// The product pages of a pull: told to the screens once they are in, and a
// pull that fails or is cancelled stores no marker and leaves whole pages.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QThread>
#include <thread>

#include "data/repositories/product_list_cache.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

using std::chrono::milliseconds;

/// Another connection to the file, which holds its write lock for a while.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &_db);
        sqlite3_busy_timeout(_db, 5000);
    }
    ~LockHolder() {
        if (_release.joinable()) _release.join();
        sqlite3_close(_db);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    /// Takes the lock now and lets it go `time` later, from a thread of its own.
    bool holdFor(milliseconds time) {
        if (sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        _release = std::thread([db = _db, time] {
            std::this_thread::sleep_for(time);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        });
        return true;
    }

private:
    sqlite3* _db = nullptr;
    std::thread _release;
};

class ProductPullPagesTest : public PullFixture {
protected:
    /// The products as a full page (500 fetched) of the total given.
    static ProductPage fullPage(std::vector<Product> products, std::int64_t total = -1) {
        ProductPage page;
        page.products = std::move(products);
        page.total = total;
        page.fetched = MasterDataSync::kProductPageSize;
        return page;
    }
    static std::vector<Product> numbered(int first, int count) {
        std::vector<Product> out;
        for (int i = 0; i < count; ++i) {
            const QString id = QStringLiteral("P%1").arg(first + i);
            out.push_back(product(id, std::vector{unit(id, id + QStringLiteral("-u"))}));
        }
        return out;
    }
    /// Waits (bounded) until `rows` products are stored, then has `holder`
    /// hold the lock for `time`: the page being written waits for it.
    void holdAfter(LockHolder& holder, std::int64_t rows, milliseconds time) {
        for (int i = 0; i < 1000 && count("products") < rows; ++i) QThread::msleep(5);
        ASSERT_EQ(count("products"), rows);
        ASSERT_TRUE(holder.holdFor(time));
    }
    QString nameOf(const QString& id) {
        const auto rows =
            database->rawSelect(QStringLiteral("SELECT product_name FROM products WHERE product_id = ?"), {id});
        return rows.empty() ? QString() : rows.front().text(u"product_name").value_or(QString());
    }
};

TEST_F(ProductPullPagesTest, EachPageIsInWhenItsProgressAndNoticeComeAndALaterPageWins) {
    std::vector<Product> last = numbered(6, 1);
    Product renamed = product(QStringLiteral("P0"));
    renamed.productName = QStringLiteral("Renamed");
    last.push_back(renamed);
    gateway->productPages[0] = fullPage(numbered(0, 3));
    gateway->productPages[1] = fullPage(numbered(3, 3));
    gateway->productPages[2] = fullPage(last);
    // Each page a few seconds after the one before: every page gets its notice.
    // The second page waits for the file a while as the third one comes.
    LockHolder holder(database->path());
    gateway->productFailure = [&](std::int64_t page) {
        clock = clock.addSeconds(2);
        if (page == 1) holdAfter(holder, 3, milliseconds(200));
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> reported;  // (done, rows stored then)
    duringProgress = [&](const SyncProgress& p) {
        if (p.stage == SyncStage::products && p.running) reported.emplace_back(p.done, count("products"));
    };
    auto sync = makeSync();
    const auto sum = awaitTask(sync->_syncProducts(identity));
    ASSERT_TRUE(sum.value) << syncErrorOf(sum).toStdString();
    const std::vector<std::pair<std::int64_t, std::int64_t>> expected{{500, 3}, {1000, 6}, {1500, 7}};
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(pageNotices, 3);
    EXPECT_EQ(nameOf(QStringLiteral("P0")), QStringLiteral("Renamed"));
    EXPECT_FALSE(productMarker().isEmpty());
}

TEST_F(ProductPullPagesTest, AFailedPageWriteEndsThePullWithItsErrorAndStoresNoMarkerNorSweeps) {
    // A product the server no longer has: only a complete pull removes it.
    database->execute(
        QStringLiteral("INSERT INTO products (product_id, product_code, product_name, location_id) "
                       "VALUES ('OLD', 'c', 'n', 'L1')"));
    database->execute(
        QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON products "
                       "WHEN NEW.product_id = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    std::vector<Product> second = numbered(3, 2);
    second.push_back(product(QStringLiteral("BAD")));
    gateway->productPages[0] = fullPage(numbered(0, 3), 1500);
    gateway->productPages[1] = fullPage(second, 1500);
    gateway->productPages[2] = fullPage(numbered(5, 3), 1500);
    auto sync = makeSync();
    const auto pulled = awaitTask(sync->syncAll());
    ASSERT_TRUE(pulled.finished);
    EXPECT_TRUE(syncErrorOf(pulled).contains(QStringLiteral("refused here"))) << syncErrorOf(pulled).toStdString();
    EXPECT_TRUE(productMarker().isEmpty());
    // The pages before the failed one stay whole; nothing of it or after it.
    EXPECT_EQ(count("products"), 4);
    EXPECT_EQ(count("products", QStringLiteral("product_id IN ('P3', 'P4', 'P5', 'OLD')")), 1);
    EXPECT_EQ(count("product_units"), 3);
    EXPECT_FALSE(progress.back().running);
}

TEST_F(ProductPullPagesTest, ACancelWhileAPageIsWrittenKeepsItWholeTellsTheListsAndStoresNoMarker) {
    gateway->productPages[0] = fullPage(numbered(0, 3));
    gateway->productPages[1] = fullPage(numbered(3, 3));
    gateway->productPages[2] = fullPage(numbered(6, 3));
    // Another connection takes the write lock as the second page is fetched,
    // and the third page is held back: the second one waits for the lock.
    LockHolder holder(database->path());
    gateway->productFailure = [&](std::int64_t page) {
        if (page != 1) return;
        gateway->productGate.close();
        holdAfter(holder, 3, milliseconds(600));
    };
    auto lists = std::make_shared<ProductListCache>(*database);
    EXPECT_TRUE(lists->all(identity.locationId).empty());  // its indexes are made before the lock
    auto sync = makeSync();
    auto pending = awaitTask(sync->syncAll(), milliseconds(300));
    ASSERT_FALSE(pending.finished);
    ASSERT_EQ(gateway->productGate.waiting(), 1);
    EXPECT_EQ(lists->all(identity.locationId).size(), 3u);  // kept: the first page only

    std::weak_ptr<MasterDataSync> weak = sync;
    sync->dispose();
    sync.reset();
    gateway->productGate.open();
    for (int i = 0; i < 100 && !weak.expired(); ++i) pause(milliseconds(10));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(productMarker().isEmpty());
    EXPECT_EQ(count("products"), 6);
    EXPECT_EQ(count("product_units"), 6);
    // The list read after the cancel has the page that went in meanwhile.
    EXPECT_EQ(lists->all(identity.locationId).size(), 6u);
}

}  // namespace
}  // namespace vyk::test
