// The product pages of a pull written on a connection of their own, or here.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include "data/local/pos_database.h"
#include "data/sync/product_page_writer.h"
#include "domain/exception_text.h"
#include "memory_master_data.h"

namespace vyk::test {
namespace {

using std::chrono::milliseconds;

const PosIdentity kIdentity{.accountId = "acc", .accountNo = "A1", .locationId = "L1", .deviceName = "POS"};

Product named(const QString& id, const QString& name, std::optional<std::vector<ProductUnitProduct>> units = {}) {
    Product p = product(id, std::move(units));
    p.productName = name;
    return p;
}

QStringList column(db::PosDatabase& database, const QString& sql) {
    QStringList out;
    for (const auto& row : database.rawSelect(sql)) out.append(row.text(u"v").value_or(QString()));
    return out;
}

struct Store {
    const char* name;
    bool file;
};
const Store kStores[] = {{"file with a log", true}, {"in memory", false}};

class ProductPageWriterTest : public ::testing::Test {
protected:
    std::shared_ptr<db::PosDatabase> open(const Store& store) {
        auto database = std::make_shared<db::PosDatabase>(store.file ? dir.filePath(QStringLiteral("pos.sqlite"))
                                                                     : QStringLiteral(":memory:"));
        database->open();
        return database;
    }
    QTemporaryDir dir;
};

TEST_F(ProductPageWriterTest, PagesGoInInTheirOrderAndTheWatchersHearOnceTheyAreIn) {
    for (const Store& store : kStores) {
        auto database = open(store);
        int heard = 0;
        Subscription watch =
            database->watchQuery<int>({QStringLiteral("products")}, [] { return 0; }).subscribe([&](const int&) {
                ++heard;
            });
        const int heardBefore = heard;
        {
            ProductPageWriter writer(database);
            EXPECT_EQ(writer.writesElsewhere(), store.file) << store.name;
            writer.write(kIdentity, {named("P1", "first"), named("P2", "two")});
            writer.write(kIdentity, {named("P1", "again"), named("P3", "three")});
            const auto done = awaitTask(writer.written());
            ASSERT_TRUE(done.finished && !done.error) << store.name << syncErrorOf(done).toStdString();
            EXPECT_GT(heard, heardBefore) << store.name;
            awaitTask(writer.close());
        }
        EXPECT_EQ(column(*database, "SELECT product_id || '=' || product_name AS v FROM products ORDER BY product_id"),
                  (QStringList{"P1=again", "P2=two", "P3=three"}))
            << store.name;
    }
}

TEST_F(ProductPageWriterTest, AFileIsWrittenOffThisThreadWhichRunsWhileThePageWaitsForTheFile) {
    auto database = open(kStores[0]);
    // Another connection holds the write lock.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(database->path().toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    int heard = 0;
    Subscription watch =
        database->watchQuery<int>({QStringLiteral("products")}, [] { return 0; }).subscribe([&](const int&) {
            ++heard;
        });
    ProductPageWriter writer(database);
    writer.write(kIdentity, {named("P1", "first", std::vector{unit("P1", "U1")})});
    // The page waits for the lock, and the event loop runs meanwhile.
    const auto waiting = awaitTask(writer.written(), milliseconds(200));
    EXPECT_FALSE(waiting.finished);
    EXPECT_EQ(heard, 1);

    ASSERT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(holder);
    const auto done = awaitTask(writer.written());
    ASSERT_TRUE(done.finished && !done.error) << syncErrorOf(done).toStdString();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(column(*database, "SELECT product_unit_id AS v FROM product_units"), QStringList{"U1"});
}

TEST_F(ProductPageWriterTest, AFailedPageKeepsNothingOfItselfAndStopsThePagesAfterIt) {
    for (const Store& store : kStores) {
        auto database = open(store);
        database->execute(
            QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON products "
                           "WHEN NEW.product_id = 'BAD' BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
        ProductPageWriter writer(database);
        writer.write(kIdentity, {named("P1", "one", std::vector{unit("P1", "U1")})});
        writer.write(kIdentity, {named("P2", "two", std::vector{unit("P2", "U2")}), named("BAD", "bad")});
        writer.write(kIdentity, {named("P3", "three", std::vector{unit("P3", "U3")})});
        const auto done = awaitTask(writer.written());
        ASSERT_TRUE(done.finished) << store.name;
        EXPECT_TRUE(syncErrorOf(done).contains(QStringLiteral("refused here")))
            << store.name << syncErrorOf(done).toStdString();
        EXPECT_EQ(column(*database, "SELECT product_id AS v FROM products"), QStringList{"P1"}) << store.name;
        EXPECT_EQ(column(*database, "SELECT product_unit_id AS v FROM product_units"), QStringList{"U1"}) << store.name;
    }
}

}  // namespace
}  // namespace vyk::test
