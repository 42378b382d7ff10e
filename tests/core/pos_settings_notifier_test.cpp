/*
 * Runs PosSettingsNotifier against a real SQLite file in a temporary directory, awaiting its
 * coroutines from plain test bodies. A test opens a database on the fixture's path, may seed the
 * settings row, builds a notifier whose source hands that database over at once or later, and then
 * compares what the notifier holds with what the table holds. The fixture's api object is handed
 * to the notifiers, so a test can see what a save publishes. The database has to be declared
 * before the notifier, because the source keeps a reference to it.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/remote/api_config_notifier.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

using test::awaitTask;

// Gives a task without a result the value true, so that awaitTask has something to report. If the
// task throws, the exception leaves the co_await and the co_return is not reached.
QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}

/// awaitTask for operations that give nothing.
test::Awaited<bool> awaitVoid(QCoro::Task<void>&& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    // The task is moved into the by-value parameter of finished and so lives in that coroutine's
    // frame until the wait is over.
    return awaitTask(finished(std::move(task)), limit);
}

// GoogleTest builds a new fixture for each test, so tests share no file and no API state. Within
// one test, opening path() a second time reaches the same file, which is how a restart is played
// out.
class PosSettingsStore : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("pos.sqlite")); }

    /// A notifier over a database that is handed over at once, or after the
    /// given delay (the provider still opening it).
    std::unique_ptr<PosSettingsNotifier> notifier(db::PosDatabase& database,
                                                  std::chrono::milliseconds delay = std::chrono::milliseconds(0)) {
        // This lambda is a coroutine, and it reads database and delay through its closure, also
        // after the wait. Whoever holds the source must therefore keep it alive until the
        // coroutine has ended.
        auto source = [&database, delay]() -> QCoro::Task<db::PosDatabase*> {
            // Without a delay nothing is awaited, so the database is returned without suspending.
            if (delay.count() > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delay);
                co_await timer;
            }
            co_return &database;
        };
        // The fixture keeps ownership of api. The notifiers are locals of the test bodies and go
        // away before it does.
        return std::make_unique<PosSettingsNotifier>(source, &api);
    }

    // Loads a document that is expected to be readable. A failure is recorded but does not stop
    // the test: value_or then hands back the defaults instead of reading an empty optional. Tests
    // that expect a failed load call awaitTask themselves.
    static PosSettings load(PosSettingsNotifier& settings) {
        auto result = awaitTask(settings.document());
        EXPECT_TRUE(result.finished && result.value);
        return result.value.value_or(PosSettings{});
    }

    /// Runs SQL on the file through a connection of its own.
    void raw(const char* sql) {
        // The separate connection changes the file without the PosDatabase object under test
        // taking part. ASSERT_EQ leaves the function with a plain return, so raw has to return
        // void.
        sqlite3* handle = nullptr;
        ASSERT_EQ(sqlite3_open(path().toUtf8().constData(), &handle), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(handle);
    }

    // Removes the directory when the fixture is destroyed, which is after the databases local to a
    // test body have been closed.
    QTemporaryDir dir;
    ApiConfigNotifier api;
};

TEST_F(PosSettingsStore, EmptyTableGivesTheDefaultAndWritesNothing) {
    db::PosDatabase database(path());
    auto settings = notifier(database);
    EXPECT_EQ(load(*settings), PosSettings{});
    ASSERT_TRUE(awaitVoid(settings->setLastSaleMode(SaleMode::button)).finished);
    EXPECT_FALSE(database.getSetting(PosSettings::kSettingKey)) << "the mode already stored: nothing written";

    // order differs from the default mode, button, so this call is the first to create the row.
    // The dereference in the next statement relies on that.
    ASSERT_TRUE(awaitVoid(settings->setLastSaleMode(SaleMode::order)).finished);
    EXPECT_EQ(PosSettings::fromJsonText(*database.getSetting(PosSettings::kSettingKey)).lastSaleMode, SaleMode::order);
}

TEST_F(PosSettingsStore, DamagedFieldSurvivesSaveAndRestartWithABackup) {
    // Only printerPort is damaged: it is a string where a number belongs. It reads as the default
    // 9100, not as 9101, while the fields around it read as stored.
    const QString damaged = QStringLiteral(
        R"({"printerHost":"10.0.0.9","printerPort":"9101","apiConfig":{"auth":"legacy","v3BaseUrl":"https://x/"},)"
        R"("storePhone":"0909","kitchenPrinters":[{"id":"k","host":"10.0.0.7"}]})");
    {
        // The inner scope ends the notifier and then the database, so the second half of the test
        // can learn the settings only from the file.
        db::PosDatabase database(path());
        database.setSetting(PosSettings::kSettingKey, damaged);
        auto settings = notifier(database);
        const PosSettings loaded = load(*settings);
        EXPECT_EQ(loaded.printerHost, "10.0.0.9");
        EXPECT_EQ(loaded.printerPort, 9100);
        EXPECT_EQ(loaded.apiConfig.v3BaseUrl, "https://x/");
        ASSERT_EQ(loaded.kitchenPrinters->size(), 1);
        EXPECT_FALSE(database.getSetting(PosSettings::kBackupKey)) << "reading alone writes nothing";

        // update passes the current document to the function and stores what comes back. The
        // default of fullscreenSale is true, so this edit is a real change and forces a write.
        auto saved = awaitVoid(settings->update([](PosSettings s) {
            s.fullscreenSale = false;
            return s;
        }));
        ASSERT_TRUE(saved.finished && !saved.error);
        EXPECT_EQ(database.getSetting(PosSettings::kBackupKey), damaged) << "the text that did not read cleanly";

        // A second save does not overwrite the backup with clean text.
        ASSERT_TRUE(awaitVoid(settings->setLastSaleMode(SaleMode::normal)).finished);
        // The mode normal was not the stored one, so the call above did write again, at a time
        // when the row already held clean text. The backup must still be the first, damaged text.
        EXPECT_EQ(database.getSetting(PosSettings::kBackupKey), damaged);
    }
    // Restart: everything that was readable is still there.
    db::PosDatabase database(path());
    auto settings = notifier(database);
    const PosSettings reloaded = load(*settings);
    EXPECT_EQ(reloaded.printerHost, "10.0.0.9");
    EXPECT_EQ(reloaded.storePhone, "0909");
    EXPECT_EQ(reloaded.apiConfig.auth, ApiBackend::legacy);
    EXPECT_EQ(reloaded.kitchenPrinters->at(0).host, "10.0.0.7");
    EXPECT_FALSE(reloaded.fullscreenSale);
    EXPECT_EQ(reloaded.lastSaleMode, SaleMode::normal);
}

TEST_F(PosSettingsStore, TextThatIsNotAnObjectFailsTheLoadAndIsKeptBySave) {
    db::PosDatabase database(path());
    // This is valid JSON but an array. It has no keys, so there is no field to rescue and the load
    // fails as a whole instead of falling back field by field.
    database.setSetting(PosSettings::kSettingKey, QStringLiteral("[1,2]"));
    auto settings = notifier(database);
    auto loaded = awaitTask(settings->document());
    ASSERT_TRUE(loaded.finished);
    EXPECT_TRUE(loaded.errorAs<PosSettingsUnavailable>());
    EXPECT_EQ(settings->status(), PosSettingsNotifier::Status::failed);
    EXPECT_EQ(settings->valueOrDefault(), PosSettings{});
    EXPECT_TRUE(awaitVoid(settings->update([](PosSettings s) { return s; })).errorAs<PosSettingsUnavailable>())
        << "an edit needs a document";
    EXPECT_EQ(database.getSetting(PosSettings::kSettingKey), "[1,2]") << "a failed load changes nothing";

    // save replaces the whole document and so, unlike update, needs no loaded one. It is the way
    // out of the failed state: the unreadable text moves to the backup key and the status becomes
    // ready.
    PosSettings fresh;
    fresh.storeName = QStringLiteral("Shop");
    ASSERT_FALSE(awaitVoid(settings->save(fresh)).error);
    EXPECT_EQ(database.getSetting(PosSettings::kBackupKey), "[1,2]");
    EXPECT_EQ(settings->status(), PosSettingsNotifier::Status::ready);
    EXPECT_EQ(settings->value()->storeName, "Shop");
}

TEST_F(PosSettingsStore, SavePublishesTheApiConfigurationAndAFailedWriteChangesNothing) {
    db::PosDatabase database(path());
    auto settings = notifier(database);
    load(*settings);

    PosSettings next;
    next.apiConfig.v3BaseUrl = QStringLiteral("https://staging.example/api/");
    ASSERT_FALSE(awaitVoid(settings->save(next)).error);
    EXPECT_EQ(api.state().v3BaseUrl, "https://staging.example/api/");

    // Designed templates and store headers do not republish.
    api.setState(ApiConfig::defaults());
    // api was just put back to the defaults while the document still holds the staging address, so
    // a republish would show up as a difference. The last argument is the invoice switch; the
    // order switch is left out.
    ASSERT_FALSE(
        awaitVoid(settings->setDesignedTemplates({{"Invoice", "7"}}, "L1", {{"Invoice", "<TemplateBill/>"}}, false))
            .error);
    EXPECT_EQ(api.state(), ApiConfig::defaults());
    EXPECT_EQ(settings->value()->designedTemplateIds.value("Invoice"), "7");
    EXPECT_FALSE(settings->value()->useDesignedInvoice);
    EXPECT_TRUE(settings->value()->useDesignedOrder) << "a switch not given is kept";

    // The table disappears under the notifier: the write fails.
    raw("DROP TABLE app_settings");
    // A copy, not a reference, so that it still shows the state before the save that fails.
    const PosSettings before = *settings->value();
    PosSettings broken = before;
    // One API field and one ordinary field are changed, so a save that applied its change in
    // memory or published it before the write failed would be noticed.
    broken.apiConfig.v3BaseUrl = QStringLiteral("https://other.example/api/");
    broken.storeName = QStringLiteral("never stored");
    auto failed = awaitVoid(settings->save(broken));
    ASSERT_TRUE(failed.finished);
    EXPECT_TRUE(failed.error) << "the write failure reaches the caller";
    EXPECT_EQ(*settings->value(), before);
    EXPECT_EQ(api.state(), ApiConfig::defaults());
}

TEST_F(PosSettingsStore, EditsStartedDuringTheLoadBothLand) {
    db::PosDatabase database(path());
    auto settings = notifier(database, std::chrono::milliseconds(30));
    // The source's 30 ms timer can fire only once the event loop runs, so the status is still
    // loading on the next line.
    settings->start();
    ASSERT_EQ(settings->status(), PosSettingsNotifier::Status::loading);

    // Two screens save while the document is still loading; each changes its own field.
    auto phone = settings->update([](PosSettings s) {
        s.storePhone = QStringLiteral("0909");
        return s;
    });
    // Begun before the first edit is awaited. If each edit worked on a copy taken at the time of
    // its call, the later save would drop the phone number written by the earlier one.
    auto lan = settings->update([](PosSettings s) {
        s.lanServerHost = QStringLiteral("10.0.0.2");
        return s;
    });
    ASSERT_FALSE(awaitVoid(std::move(phone)).error);
    ASSERT_FALSE(awaitVoid(std::move(lan)).error);

    const PosSettings stored = PosSettings::fromJsonText(*database.getSetting(PosSettings::kSettingKey));
    EXPECT_EQ(stored.storePhone, "0909");
    EXPECT_EQ(stored.lanServerHost, "10.0.0.2");
    EXPECT_EQ(*settings->value(), stored);
}

TEST_F(PosSettingsStore, StoreHeaderBindingWaitsForTheLoadAtMostItsWait) {
    db::PosDatabase database(path());
    PosSettings typed;
    typed.storeName = QStringLiteral("Shop A");
    database.setSetting(PosSettings::kSettingKey, typed.toJsonText());

    auto settings = notifier(database, std::chrono::milliseconds(20));
    // The seeded name is bound to no store and the previous store is L1, so the name is put aside
    // under L1 and L2 shows the default header. The call is made while the 20 ms load is pending
    // and has to wait for it.
    ASSERT_FALSE(awaitVoid(settings->bindStoreInfoToLocation(QStringLiteral("L2"), QStringLiteral("L1"))).error);
    EXPECT_EQ(settings->value()->storeName, "VYK POS");
    EXPECT_EQ(settings->value()->storeInfoByLocation.value("L1").value("name"), "Shop A");

    // A database that never arrives: the binding gives up after its wait
    // (three seconds in the shop, shortened here), the load goes on.
    auto slow = notifier(database, std::chrono::milliseconds(60'000));
    EXPECT_EQ(slow->storeInfoWait(), std::chrono::milliseconds(3000));
    // The source needs 60 s, longer than the 20 s limit on the await below, so the binding can
    // finish in time only through its own 300 ms wait.
    slow->setStoreInfoWait(std::chrono::milliseconds(300));
    // The lower bound used below is 270 ms, ten percent under the wait, while a timer that fires
    // five percent early does so at 285 ms.
    QElapsedTimer waited;
    waited.start();
    auto timedOut =
        awaitVoid(slow->bindStoreInfoToLocation(QStringLiteral("L1"), std::nullopt), std::chrono::seconds(20));
    ASSERT_TRUE(timedOut.finished);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(waited.elapsed(), 270) << "the binding gave up before its wait";
    EXPECT_TRUE(timedOut.errorAs<PosSettingsUnavailable>());
    EXPECT_EQ(slow->status(), PosSettingsNotifier::Status::loading);
}

}  // namespace
}  // namespace vyk
