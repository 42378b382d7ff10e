// The product pages of a pull go in while the screens keep writing, and a
// database another program keeps locked ends the pull with a clear error.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTimer>

#include "memory_master_data.h"

namespace vyk::test {
namespace {

using std::chrono::milliseconds;

/// The screens of a busy till: two settings stored in one transaction on
/// every turn of the event loop, while it lives.
class ScreenWrites {
public:
    explicit ScreenWrites(db::PosDatabase& database) {
        QObject::connect(&_timer, &QTimer::timeout, [this, &database] {
            ++_turns;
            try {
                database.transaction([&] {
                    database.setSetting(QStringLiteral("till.sales"), QString::number(_turns));
                    database.setSetting(QStringLiteral("till.queue"), QString::number(_turns));
                });
            } catch (const std::exception& error) {
                ++_refused;
                _lastError = QString::fromUtf8(error.what());
            }
        });
        _timer.start(0);
    }

    int turns() const { return _turns; }
    int refused() const { return _refused; }
    const QString& lastError() const { return _lastError; }

private:
    QTimer _timer;
    int _turns = 0;
    int _refused = 0;
    QString _lastError;
};

class ProductPullBusyTest : public PullFixture {
protected:
    static constexpr int kPages = 8;
    static constexpr std::int64_t kTotal = kPages * MasterDataSync::kProductPageSize;

    void SetUp() override {
        PullFixture::SetUp();
        for (int index = 0; index < kPages; ++index) {
            ProductPage page;
            for (std::int64_t i = 0; i < MasterDataSync::kProductPageSize; ++i) {
                const QString id = QStringLiteral("P%1").arg(index * MasterDataSync::kProductPageSize + i);
                page.products.push_back(product(id, std::vector{unit(id, id + QStringLiteral("-u"))}));
            }
            page.total = kTotal;
            page.fetched = MasterDataSync::kProductPageSize;
            gateway->productPages[index] = std::move(page);
        }
    }
};

TEST_F(ProductPullBusyTest, AFullPullBesideScreensWritingOnEveryTurnEndsWithEveryPageIn) {
    // The page writes meet the screens' transactions again and again; one
    // pull may still get through by luck, so it runs a few times.
    constexpr int kRounds = 6;
    database->open();
    ScreenWrites screens(*database);
    auto sync = makeSync();
    for (int round = 0; round < kRounds; ++round) {
        const int turnsBefore = screens.turns();
        const auto pulled = awaitTask(sync->syncAll(true), std::chrono::seconds(60));
        ASSERT_TRUE(pulled.finished) << "round " << round;
        ASSERT_TRUE(pulled.value) << "round " << round << ": " << syncErrorOf(pulled).toStdString();
        EXPECT_EQ(count(QStringLiteral("products")), kTotal) << "round " << round;
        EXPECT_EQ(count(QStringLiteral("product_units")), kTotal) << "round " << round;
        EXPECT_FALSE(productMarker().isEmpty()) << "round " << round;
        // The screens ran all along, and none of their writes was refused.
        EXPECT_GT(screens.turns(), turnsBefore) << "round " << round;
        ASSERT_EQ(screens.refused(), 0) << screens.lastError().toStdString();
    }
}

TEST_F(ProductPullBusyTest, ADatabaseLockedElsewhereForLongerThanThePageWaitEndsThePullWithAClearError) {
    database->open();
    // Another program holds the write lock and keeps it past the pull.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(database->path().toUtf8().constData(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    pageLockWait = milliseconds(300);
    auto sync = makeSync();
    const auto pulled = awaitTask(sync->syncAll(), std::chrono::seconds(30));
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    ASSERT_TRUE(pulled.finished);
    ASSERT_TRUE(pulled.error);
    const QString error = syncErrorOf(pulled);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Another connection kept the database locked for more than 0.3 s")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("database is locked"))) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("products")), 0);
    EXPECT_TRUE(productMarker().isEmpty());
    ASSERT_FALSE(progress.empty());
    EXPECT_FALSE(progress.back().running);
}

}  // namespace
}  // namespace vyk::test
