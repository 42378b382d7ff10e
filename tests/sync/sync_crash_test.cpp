#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <random>

#include <sqlite3.h>

#include "support/fake_invoice_store.h"
#include "support/fake_web_service.h"
#include "support/bare_sqlite_column.h"
#include "support/killed_child_run.h"

namespace vyk::test {
namespace {

/// Runs SQL on the database file with the bare SQLite API: the first column of
/// the first row ("" when none).
QString firstValue(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            if (text) value = QString::fromUtf8(reinterpret_cast<const char*>(text));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return value;
}

/// A child that makes and drains sales is killed (SIGKILL) again and again,
/// at random moments and right after the service stored an invoice but before
/// it answered. The file stays sound after every kill, and in the end every
/// sale the child committed is on the server exactly once.
TEST(SyncCrashTest, KilledChildLosesNothingAndSendsNothingTwice) {
    constexpr int kRestarts = 210;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("crash.sqlite"));
    FakeWebService service;
    FakeInvoiceStore store(service);
    std::mt19937 random(2024);

    QProcess* running = nullptr;
    bool killInHandler = false;
    int handlerKills = 0;
    store.onStored = [&](const QString&) {
        if (killInHandler && running && running->state() != QProcess::NotRunning) {
            running->kill();
            killInHandler = false;
            ++handlerKills;
        }
    };

    QSet<QString> committed;
    const auto runChild = [&](int first, int count, int killAfterMs) {
        QProcess child;
        running = &child;
        runChildKilledAfter(child, QStringLiteral(VYK_SYNC_CRASH_CHILD),
                             {path, service.url(), QString::number(first), QString::number(count)}, killAfterMs,
                             20000, 2000);
        running = nullptr;
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        bool done = false;
        for (const QByteArray& line : lines) {
            if (line.startsWith("committed ")) committed.insert(QString::fromUtf8(line.mid(10)));
            if (line == "done") done = true;
        }
        service.closeConnections();
        return done;
    };

    QElapsedTimer clock;
    clock.start();
    for (int restart = 0; restart < kRestarts; ++restart) {
        killInHandler = random() % 3 == 0;
        const int randomKill = static_cast<int>(20 + random() % 150);
        // A run meant to die in the handler gets a late fallback kill only: on
        // a loaded machine the child may take longer than any random moment
        // to reach the service.
        runChild(restart * 100, 20, killInHandler ? 5000 : randomKill);
        if (!QFile::exists(path)) continue;  // killed before it made the file
        ASSERT_EQ(firstValue(path, "PRAGMA integrity_check;"), QStringLiteral("ok")) << "after restart " << restart;
    }
    ASSERT_TRUE(runChild(0, 0, 0)) << "the last child did not finish its drain";
    const qint64 elapsed = clock.elapsed();

    const QStringList local = bareSqliteColumn(path, "SELECT order_id FROM orders");
    EXPECT_GT(handlerKills, 10);
    EXPECT_FALSE(local.isEmpty());
    for (const QString& id : local) EXPECT_TRUE(store.holds(id)) << id.toStdString();
    for (const QString& id : committed) EXPECT_TRUE(local.contains(id)) << id.toStdString();
    EXPECT_EQ(store.size(), local.size());
    EXPECT_EQ(store.creations(), store.size());
    EXPECT_EQ(bareSqliteColumn(path, "SELECT id FROM sync_queue WHERE sync_status <> 'SUCCESS'").size(), 0);
    std::printf("restarts %d (%d inside the handler) in %lld ms, %lld invoices\n", kRestarts, handlerKills,
                static_cast<long long>(elapsed), static_cast<long long>(local.size()));
}

}  // namespace
}  // namespace vyk::test
