// A shop day on the demo store: the minimart's counter terminal, a process of
// its own with its own profile, sells a seeded script of sales while the test
// kills it (SIGKILL) at random points and starts it again, and the store
// refuses every upload for a stretch in the middle of the day. At closing the
// store's own records and the terminal's database must agree: every sale once,
// with its lines and amount; nothing left in the queue; the file sound.
//
// SHOP_DAY_SALES and SHOP_DAY_SEED replay a longer day (scripts/shop-day).
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

#include "domain/json.h"
#include "support/bare_sqlite_column.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "support/killed_child_run.h"

namespace vyk::test {
namespace {

int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

/// One sale as the terminal reported it committed.
struct Committed {
    QString amount;
    int lines = 0;
};

class ShopDay {
public:
    explicit ShopDay(std::uint32_t seed) : _random(seed), _seed(seed) {}

    /// Runs the terminal for sales [first, first + count); kills it after
    /// `killAfterMs` when that is above 0. True when it ran to its end.
    bool runCounter(int first, int count, int killAfterMs) {
        QProcess child;
        runChildKilledAfter(child, QStringLiteral(VYK_SHOP_DAY_TERMINAL),
                             {_profile.path(), store.baseUrl(), QString::number(_seed), QString::number(first),
                              QString::number(count)},
                             killAfterMs, 120000, 5000);
        bool done = false;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 4 && words[0] == "committed")
                committed.insert(QString::fromUtf8(words[1]), {QString::fromUtf8(words[2]), words[3].toInt()});
            if (line == "done") done = true;
        }
        const QByteArray errors = child.readAllStandardError();
        if (!errors.isEmpty() && killAfterMs <= 0) std::fprintf(stderr, "%s", errors.constData());
        service.closeConnections();
        return done;
    }

    QString databasePath() const { return _profile.filePath(QStringLiteral("pos.sqlite")); }
    int pendingUploads() const {
        const QStringList count =
            bareSqliteColumn(databasePath(), "SELECT count(*) FROM sync_queue WHERE sync_status <> 'SUCCESS'");
        return count.isEmpty() ? 0 : count.front().toInt();
    }
    int randomBetween(int low, int high) { return low + static_cast<int>(_random() % static_cast<unsigned>(high - low + 1)); }
    bool oneIn(int n) { return _random() % static_cast<unsigned>(n) == 0; }

    FakeWebService service;
    DemoStore store{service, DemoStore::builtInSeed()};
    QHash<QString, Committed> committed;

private:
    QTemporaryDir _profile;
    std::mt19937 _random;
    std::uint32_t _seed;
};

TEST(ShopDayTest, EverySaleOfTheDayReachesTheStoreOnceThroughKillsAndAnOutage) {
    const int sales = envNumber("SHOP_DAY_SALES", 150);
    const auto seed = static_cast<std::uint32_t>(envNumber("SHOP_DAY_SEED", 1));
    constexpr int kBlock = 10;
    ShopDay day(seed);

    // The day in blocks of sales; the store is out for the middle third, and
    // some blocks end with the terminal killed at a random moment.
    QElapsedTimer clock;
    clock.start();
    std::vector<std::pair<qint64, int>> queueDepth;  // ms since opening, pending uploads
    qint64 outageEndedAt = -1;
    int kills = 0;
    const int blocks = (sales + kBlock - 1) / kBlock;
    for (int block = 0; block < blocks; ++block) {
        const bool out = block >= blocks / 3 && block < blocks - blocks / 3 && blocks >= 3;
        day.store.setRefuseInvoices(out);
        if (!out && outageEndedAt < 0 && block > blocks / 3) outageEndedAt = clock.elapsed();
        const bool kill = block > 0 && day.oneIn(2);
        const int first = 1 + block * kBlock;
        const int count = std::min(kBlock, sales - block * kBlock);
        const bool finished = day.runCounter(first, count, kill ? day.randomBetween(20, 300) : 0);
        if (kill && !finished) ++kills;
        if (!kill) {
            EXPECT_TRUE(finished) << "block " << block << " did not finish";
        }
        queueDepth.emplace_back(clock.elapsed(), day.pendingUploads());
        ASSERT_EQ(bareSqliteColumn(day.databasePath(), "PRAGMA integrity_check").value(0), QStringLiteral("ok"))
            << "after block " << block;
    }
    day.store.setRefuseInvoices(false);
    if (outageEndedAt < 0) outageEndedAt = clock.elapsed();
    ASSERT_TRUE(day.runCounter(0, 0, 0)) << "the closing drain did not finish";
    const qint64 closedAt = clock.elapsed();

    // The store's own records against the terminal's.
    QHash<QString, int> onStore;
    QHash<QString, Json> invoiceOf;
    for (const Json& invoice : day.store.invoices()) {
        // The terminal's own id travels as the invoice's origin.
        const Json& id = json::member(invoice, "origin_invoice_code");
        const QString key = id.is_string() ? QString::fromStdString(id.get<std::string>()) : QString::fromStdString(id.dump());
        ++onStore[key];
        invoiceOf.insert(key, invoice);
    }
    const QStringList local =
        bareSqliteColumn(day.databasePath(), "SELECT order_id FROM orders WHERE disp_status = '1'");
    EXPECT_GE(day.committed.size(), sales / 2) << "the terminal made too few sales";
    for (auto it = day.committed.cbegin(); it != day.committed.cend(); ++it) {
        EXPECT_TRUE(local.contains(it.key())) << "committed but not stored: " << it.key().toStdString();
        ASSERT_EQ(onStore.value(it.key()), 1) << it.key().toStdString() << " on the store "
                                              << onStore.value(it.key()) << " times";
        const Json& invoice = invoiceOf[it.key()];
        const Json& details = json::member(invoice, "details");
        EXPECT_EQ(details.is_array() ? static_cast<int>(details.size()) : -1, it->lines) << it.key().toStdString();
        const Json& amount = json::member(invoice, "amount");
        const QString amountText = amount.is_string() ? QString::fromStdString(amount.get<std::string>())
                                                      : QString::fromStdString(amount.dump());
        EXPECT_EQ(Decimal::tryParse(amountText), Decimal::tryParse(it->amount)) << it.key().toStdString();
    }
    for (const QString& id : local) EXPECT_EQ(onStore.value(id), 1) << "stored locally: " << id.toStdString();
    EXPECT_EQ(static_cast<qsizetype>(day.store.invoices().size()), local.size()) << "the store holds a stray sale";
    EXPECT_EQ(day.pendingUploads(), 0);

    // The figures of the day.
    const double minutes = static_cast<double>(closedAt) / 60000.0;
    qint64 drainedAt = closedAt;
    for (const auto& [at, depth] : queueDepth) {
        if (at >= outageEndedAt && depth == 0) {
            drainedAt = at;
            break;
        }
    }
    std::printf("shop day: seed %u, %d sales asked, %lld committed, %lld on the store, %d kills\n", seed, sales,
                static_cast<long long>(day.committed.size()), static_cast<long long>(day.store.invoices().size()),
                kills);
    std::printf("counter: %.1f sales per minute over %.1f min; drained %.1f s after the store came back\n",
                minutes > 0 ? static_cast<double>(day.committed.size()) / minutes : 0.0, minutes,
                static_cast<double>(drainedAt - outageEndedAt) / 1000.0);
    std::printf("queue depth (s: pending):");
    for (const auto& [at, depth] : queueDepth) std::printf(" %.1f:%d", static_cast<double>(at) / 1000.0, depth);
    std::printf("\n");
}

}  // namespace
}  // namespace vyk::test
