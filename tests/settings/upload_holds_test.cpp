/*
 * Checks which uploads may leave the device when the settings page changes server. The tests queue
 * invoices and mark customers in a real SQLite file, save a server change through
 * SettingsScreenState, and then read back what is still due to be sent. An upload belongs to the
 * server that was current when it was made: saving another server holds it, and returning to that
 * server releases it. The host answers the page's questions from a script and keeps their text, so
 * the tests also see what was asked.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <deque>

#include "application/providers/pending_sync_provider.h"
#include "application/settings/settings_screen_state.h"
#include "core/pos_settings_notifier.h"
#include "data/local/customer_upload_store.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue.h"
#include "data/local/upload_holds.h"
#include "hardware/wait_for_task.h"
#include "l10n/app_localizations.h"
#include "support/test_languages.h"

namespace vyk {
namespace {

/// Answers the page's questions from a script and keeps their messages.
class UploadHoldsHost : public SettingsScreenHost {
public:
    void showSnack(const QString& text) override { snacks << text; }
    void hideSnack() override {}
    // Takes the answers in order and treats a used-up script as no, so an unexpected question
    // makes a save fail instead of slipping through.
    QCoro::Task<bool> confirm(QString, QString message, QString, QString) override {
        messages << message;
        bool answer = false;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    void goToSignIn() override {}
    bool isShown() const override { return true; }

    QStringList snacks;
    QStringList messages;
    std::deque<bool> answers;
};

// Puts the four parts of the API on the legacy service. SetUp() stores this, so the tests begin
// there while a plain PosSettings{} does not.
PosSettings uploadHoldsLegacySettings() {
    PosSettings settings;
    settings.apiConfig = settings.apiConfig.copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy,
                                                     ApiBackend::legacy);
    return settings;
}

/// A real SQLite file with the device settings, the upload queue and the
/// customers, and the settings page saving onto them.
class UploadHoldsTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_unique<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        db::PosDatabase* db = database.get();
        settings = std::make_unique<PosSettingsNotifier>([db]() -> QCoro::Task<db::PosDatabase*> { co_return db; },
                                                         nullptr);
        settings->start();
        // Saved before anything is queued, so the first uploads of a test are made with the legacy
        // service as the current server.
        testing::waitForTask(settings->save(uploadHoldsLegacySettings()));
        queue = std::make_unique<SyncQueue>(*database);
    }

    // Builds a page on the settings as stored now. Tests make a new one for a change, since a page
    // made earlier was filled from older settings. The session and texts are looked up when
    // called, so a test can switch texts beforehand.
    std::unique_ptr<SettingsScreenState> page() {
        PosSettingsNotifier* notifier = settings.get();
        db::PosDatabase* db = database.get();
        SettingsScreenState::Dependencies deps{
            .updateSettings = [notifier](PosSettingsNotifier::Edit edit) { return notifier->update(std::move(edit)); },
            .texts = [this]() -> const AppLocalizations& { return *texts; },
            .session = [this] { return session; },
            .signOut = [this] { session.reset(); },
            .holdableUploads = [db] { return db::upload_holds::countHoldable(*db); },
        };
        auto state = std::make_unique<SettingsScreenState>(std::move(deps), host, std::nullopt);
        state->setStored(*settings->value());
        return state;
    }

    /// Turns the V3 switch to `on` on a fresh page and saves; `leave` answers
    /// the question about waiting uploads when it comes.
    bool saveV3(bool on, bool leave = true) {
        auto state = page();
        // The first answer is for the switch's own question, the second for the one about waiting
        // uploads. If nothing is waiting the second stays unused, and the next assignment replaces
        // it.
        host.answers = {true, leave};
        testing::waitForTask(state->confirmServerSwitch(on));
        return testing::waitForTask(state->save());
    }

    // Queues under the fixture's owner, the same one pendingEntities() asks for; a different owner
    // there could hide the row for a reason that has nothing to do with holds.
    std::int64_t enqueue(const QString& entity) {
        return queue->enqueueSync(QStringLiteral("Invoice"), entity, QStringLiteral("{}"), owner);
    }
    // Writes the row by SQL with is_dirty set to 1, which marks the customer as waiting to be
    // sent. The id doubles as the name.
    void markCustomer(const QString& id) {
        database->execute(QStringLiteral("INSERT INTO customers (customer_id, customer_name, is_dirty) "
                                         "VALUES (?, ?, 1)"),
                          {id, id});
    }
    QStringList pendingEntities() {
        QStringList entities;
        for (const db::SyncQueueData& row : queue->pendingSync(DateTime::now(), owner)) entities << row.entityId;
        return entities;
    }
    QStringList customersToSend() {
        QStringList ids;
        for (const db::Customer& customer : db::CustomerUploadStore(*database).dirtyCustomers(std::nullopt, 100)) {
            ids << customer.customerId;
        }
        // Sorted so that the comparisons do not depend on the order in which the store returns
        // customers.
        ids.sort();
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<db::PosDatabase> database;
    std::unique_ptr<PosSettingsNotifier> settings;
    std::unique_ptr<SyncQueue> queue;
    UploadHoldsHost host;
    const AppLocalizations* texts = &test::en();
    // Account and location match the session below, so the queue and the pending list speak of the
    // same rows.
    SyncOwner owner{QStringLiteral("A-1"), QStringLiteral("cashier"), QStringLiteral("L-1")};
    // The lambda runs at once and its result starts the session as a signed-in admin. signOut
    // empties it, which a test can check.
    std::optional<Session> session = [] {
        Session s;
        s.accountId = QStringLiteral("A-1");
        s.locationId = QStringLiteral("L-1");
        s.role = UserRole::admin;
        return s;
    }();
};

TEST(UploadServer, OrdersOnV3GoToTheApiOriginElseToTheLegacyService) {
    ApiConfig v3;
    v3.v3BaseUrl = QStringLiteral("https://API.shop.test/v3/");
    // The server is reduced to its origin: the host in lower case, the path dropped and the
    // default https port written out. Two spellings of one address therefore compare as equal.
    EXPECT_EQ(uploadServerOf(v3), "https://api.shop.test:443");
    v3.v3BaseUrl = QStringLiteral(" ");
    EXPECT_EQ(uploadServerOf(v3), uploadServerOf([] {
                  ApiConfig c;
                  c.v3BaseUrl = ApiConfig::defaultV3BaseUrl();
                  return c;
              }()))
        << "a blank address is the default one";
    ApiConfig legacy = v3.copyWith(ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy, ApiBackend::legacy);
    legacy.legacyBaseUrl = QStringLiteral("http://127.0.0.1:8180/ZaReva/");
    EXPECT_EQ(uploadServerOf(legacy), "http://127.0.0.1:8180");
    // Differs from legacy in the second argument alone, the one for orders, and that is enough to
    // change the server uploads go to.
    ApiConfig ordersOnly = legacy.copyWith(ApiBackend::legacy, ApiBackend::v3, ApiBackend::legacy, ApiBackend::legacy);
    EXPECT_NE(uploadServerOf(ordersOnly), uploadServerOf(legacy)) << "orders on V3 go to the current API";
}

TEST_F(UploadHoldsTest, AFlipHoldsWaitingUploadsAndFlippingBackSendsThemAgain) {
    enqueue(QStringLiteral("inv-1"));
    enqueue(QStringLiteral("inv-2"));
    markCustomer(QStringLiteral("c-1"));

    ASSERT_TRUE(saveV3(true));
    // Two questions: the switch itself, then the waiting uploads. The 3 in the text is two
    // invoices plus one customer.
    ASSERT_EQ(host.messages.size(), 2);
    EXPECT_EQ(host.messages.last(),
              "3 documents have not reached the current server. They stay here until it is used again.");
    EXPECT_TRUE(settings->value()->apiConfig.allV3());
    EXPECT_TRUE(pendingEntities().isEmpty()) << "the legacy service's uploads never reach V3";
    EXPECT_TRUE(customersToSend().isEmpty());
    // What is already held no longer counts, so a later change of server asks just about uploads
    // made since.
    EXPECT_EQ(db::upload_holds::countHoldable(*database), 0);
    const PendingSyncList waiting = readPendingSyncList(*database, session);
    ASSERT_EQ(waiting.docs.size(), 2u);
    EXPECT_EQ(waiting.docs[0].heldServer, uploadServerOf(uploadHoldsLegacySettings().apiConfig))
        << "the pending list names the server each held upload waits for";

    // Made on V3: goes there, and waits in turn when the legacy service is back.
    enqueue(QStringLiteral("inv-3"));
    markCustomer(QStringLiteral("c-2"));
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("inv-3")});
    EXPECT_EQ(customersToSend(), QStringList{QStringLiteral("c-2")});

    ASSERT_TRUE(saveV3(false));
    // Counts inv-3 and c-2, made while on V3. The three from before are held for the server being
    // returned to and are released by this save.
    EXPECT_EQ(host.messages.last(),
              "2 documents have not reached the current server. They stay here until it is used again.");
    EXPECT_EQ(pendingEntities(), (QStringList{QStringLiteral("inv-1"), QStringLiteral("inv-2")}))
        << "set again: its uploads go";
    EXPECT_EQ(customersToSend(), QStringList{QStringLiteral("c-1")});
    EXPECT_FALSE(readPendingSyncList(*database, session).docs[0].heldServer);

    // A second round trip shows that holds are set and lifted anew with each change: the legacy
    // uploads stop again and the V3 ones go.
    ASSERT_TRUE(saveV3(true));
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("inv-3")});
    EXPECT_EQ(customersToSend(), QStringList{QStringLiteral("c-2")});
}

// Follows three servers, with L for legacy, V for the default V3 address and O for another V3
// address. The current one goes L, V, O, L, O, V, L, and after each return what is sent must be
// that server's own uploads.
TEST_F(UploadHoldsTest, ThreeServersEachGetWhatWasMadeForThemOnce) {
    const QString otherV3 = QStringLiteral("https://127.0.0.1:8443/api/");
    enqueue(QStringLiteral("L-inv"));
    markCustomer(QStringLiteral("L-c"));
    ASSERT_TRUE(saveV3(true));
    enqueue(QStringLiteral("V-inv"));
    markCustomer(QStringLiteral("V-c"));
    auto moved = page();
    moved->setText(SettingsField::v3BaseUrl, otherV3);
    // One answer is enough here: the address is changed through setText() without
    // confirmServerSwitch(), so the question about waiting uploads is the one that comes.
    host.answers = {true};
    ASSERT_TRUE(testing::waitForTask(moved->save()));
    enqueue(QStringLiteral("O-inv"));
    markCustomer(QStringLiteral("O-c"));
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("O-inv")});
    EXPECT_EQ(customersToSend(), QStringList{QStringLiteral("O-c")});
    // Edited while held, a customer stays with the server it was made for.
    database->execute(QStringLiteral("UPDATE customers SET customer_name = 'Lan' WHERE customer_id = 'L-c'"));

    ASSERT_TRUE(saveV3(false));
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("L-inv")}) << "neither V3's nor the other's";
    EXPECT_EQ(customersToSend(), QStringList{QStringLiteral("L-c")});
    // The second entry, V-inv, waits for the default V3 address and not for the other V3 server,
    // though both are V3.
    EXPECT_EQ(readPendingSyncList(*database, session).docs[1].heldServer, uploadServerOf(PosSettings{}.apiConfig));
    // Sent to the legacy service.
    for (const db::SyncQueueData& row : queue->pendingSync(DateTime::now(), owner)) queue->markSynced(row.id);
    db::CustomerUploadStore(*database).markCustomerSynced(QStringLiteral("L-c"));

    // Turning V3 on again keeps the address typed earlier, so this returns to O. Reaching V takes
    // the change of address that follows.
    ASSERT_TRUE(saveV3(true));
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("O-inv")}) << "the address kept: the other server";
    auto home = page();
    home->setText(SettingsField::v3BaseUrl, ApiConfig::defaultV3BaseUrl());
    host.answers = {true};
    ASSERT_TRUE(testing::waitForTask(home->save()));
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("V-inv")});
    EXPECT_EQ(customersToSend(), QStringList{QStringLiteral("V-c")});

    ASSERT_TRUE(saveV3(false));
    EXPECT_TRUE(pendingEntities().isEmpty()) << "what the legacy service had is not sent twice";
    EXPECT_TRUE(customersToSend().isEmpty());
    // Marked anew (again after it was sent, or cleared and marked), a
    // customer is the current server's.
    database->execute(QStringLiteral("UPDATE customers SET is_dirty = 1 WHERE customer_id = 'L-c'"));
    // Cleared and set again, V-c loses its tie to the V3 server and now goes to the legacy
    // service, current at this point. L-c was cleared by being sent, so setting it once does the
    // same.
    database->execute(QStringLiteral("UPDATE customers SET is_dirty = 0 WHERE customer_id = 'V-c'"));
    database->execute(QStringLiteral("UPDATE customers SET is_dirty = 1 WHERE customer_id = 'V-c'"));
    EXPECT_EQ(customersToSend(), (QStringList{QStringLiteral("L-c"), QStringLiteral("V-c")}));
}

TEST_F(UploadHoldsTest, AnotherOriginHoldsTheUploadsWhileAnotherPathDoesNot) {
    // Replaces the legacy settings from SetUp(), so the invoice is made for the default V3 server
    // and the two address changes start from there.
    testing::waitForTask(settings->save(PosSettings{}));
    enqueue(QStringLiteral("inv-1"));

    auto samePlace = page();
    // Adds to the path and leaves the origin as it was. No answer is scripted, so a question here
    // would be declined and the save would fail.
    samePlace->setText(SettingsField::v3BaseUrl, ApiConfig::defaultV3BaseUrl() + QStringLiteral("v2/"));
    ASSERT_TRUE(testing::waitForTask(samePlace->save()));
    EXPECT_TRUE(host.messages.isEmpty()) << "the same server: nothing to ask";
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("inv-1")});

    auto moved = page();
    // Another host and port make another origin, so the one waiting invoice is asked about and
    // then held.
    moved->setText(SettingsField::v3BaseUrl, QStringLiteral("https://127.0.0.1:8443/api/"));
    host.answers = {true};
    ASSERT_TRUE(testing::waitForTask(moved->save()));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages.last().startsWith("1 documents"));
    EXPECT_TRUE(pendingEntities().isEmpty());
}

TEST_F(UploadHoldsTest, CancelWritesNothingAndHoldsNothing) {
    enqueue(QStringLiteral("inv-1"));
    texts = &test::vi();
    const PosSettings before = *settings->value();

    // The switch's question gets yes and the one about uploads gets no. Saving must then return
    // false with the stored settings equal to the copy taken above and the invoice still due.
    EXPECT_FALSE(saveV3(true, /*leave=*/false));
    EXPECT_EQ(host.messages.last(),
              "1 chứng từ chưa gửi tới máy chủ hiện tại; chúng được giữ lại đến khi dùng lại máy chủ đó.");
    EXPECT_EQ(*settings->value(), before);
    EXPECT_EQ(session.has_value(), true) << "nobody is signed out";
    EXPECT_EQ(pendingEntities(), QStringList{QStringLiteral("inv-1")});
}

TEST_F(UploadHoldsTest, NothingWaitingMeansNoQuestion) {
    ASSERT_TRUE(saveV3(true));
    // The switch was confirmed and saved with an empty queue and no marked customer, so the second
    // scripted answer was never taken.
    EXPECT_EQ(host.messages.size(), 1) << "only the switch's own question";
}

TEST_F(UploadHoldsTest, AFrenchSaveAsksInFrench) {
    // No invoice is queued: a marked customer alone is enough to bring up the question and counts
    // as one document.
    markCustomer(QStringLiteral("c-1"));
    texts = &test::fr();
    ASSERT_TRUE(saveV3(true));
    EXPECT_EQ(host.messages.last(),
              "1 documents n’ont pas atteint le serveur actuel ; ils restent ici jusqu’à son retour.");
}

}  // namespace
}  // namespace vyk
