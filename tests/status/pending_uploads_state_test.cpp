/*
 * Drives the state behind the list of documents waiting for upload, from a queue in a real
 * database to the text that "sync now" returns. Most tests queue invoices through the fixture, set
 * how the in-memory gateway answers, then wait for the list and press sync. Gates hold an upload
 * in flight where two runs must overlap, and two tests hand the state their own push function to
 * control its timing or make it throw. The list loads asynchronously, so a test waits for its view
 * or its rows before reading them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "application/status/pending_uploads_state.h"
#include "application/status/pending_uploads_texts.h"
#include "data/remote/http_error.h"
#include "status_fixture.h"

namespace vyk::test {
namespace {

// The error of a server reply with status 401 and a JSON body whose code is `token_expired`, which
// the state has to tell apart from an ordinary refusal.
HttpError pendingHttp401() {
    HttpResponse reply;
    reply.statusCode = 401;
    reply.dataKind = HttpResponse::DataKind::json;
    reply.json = std::make_shared<const Json>(Json{{"code", "token_expired"}});
    return HttpError(HttpErrorKind::badResponse, QStringLiteral("failed"), HttpRequest{}, reply);
}

class PendingUploadsStateTest : public StatusFixture {
protected:
    // Presses sync, runs it to its end and returns the message. A run that never ends gives
    // "<unfinished>", which no test expects, so the caller's comparison fails with readable text
    // in place of reading an empty value.
    QString syncNow(PendingUploadsState& state) {
        auto done = awaitTask(state.syncNow());
        EXPECT_TRUE(done.finished);
        return done.value.value_or(QStringLiteral("<unfinished>"));
    }
    // The assertion ends only this helper when it fails; the calling test goes on to its own
    // checks.
    void waitForList(PendingUploadsState& state) {
        ASSERT_TRUE(waitUntil([&] { return state.view() != PendingUploadsState::View::loading; }));
    }
};

TEST_F(PendingUploadsStateTest, EmptyQueueSaysNothingIsWaiting) {
    PendingUploadsState state(*container);
    waitForList(state);
    EXPECT_EQ(state.view(), PendingUploadsState::View::empty);
    EXPECT_EQ(syncNow(state), QStringLiteral("Nothing is waiting to be synced"));
    EXPECT_FALSE(state.running());
}

TEST_F(PendingUploadsStateTest, RefusedInvoiceIsListedThenSyncNowSendsIt) {
    // The script holds one refusal. The push two lines below uses it up, so the later send from
    // `syncNow` is accepted.
    invoices->documents.script.assign({refuse(QStringLiteral("error_server_busy"), false)});
    queueInvoice(QStringLiteral("I1"), QStringLiteral("BL.1"));
    awaitTask(container->read(syncEngineProvider)->pushPending());  // refused: parked as failed
    PendingUploadsState state(*container);
    ASSERT_TRUE(waitUntil([&] { return state.view() == PendingUploadsState::View::rows; }));
    ASSERT_EQ(state.list().docs.size(), 1u);
    EXPECT_EQ(pendingRowTitle(state.list().docs[0]), QStringLiteral("BL.1"));
    EXPECT_EQ(state.list().docs[0].amount, Decimal(125000));

    // The row parked as failed is sent again by the press: one synced, none failed.
    EXPECT_EQ(syncNow(state), QStringLiteral("Synced 1 • failed 0"));
    // No reload is asked for here; the state has to notice by itself that the queue has emptied.
    ASSERT_TRUE(waitUntil([&] { return state.view() == PendingUploadsState::View::empty; }));
}

TEST_F(PendingUploadsStateTest, BusyWhileAnotherDrainRuns) {
    queueInvoice(QStringLiteral("I1"), QStringLiteral("BL.1"));
    // Closed before the first push starts, so that push hangs in the gateway and is still running
    // when `syncNow` is called.
    invoices->documents.gate.close();
    auto engine = container->read(syncEngineProvider);
    auto other = start(engine->pushPending());
    PendingUploadsState state(*container);
    EXPECT_EQ(syncNow(state),
              QStringLiteral("Another sync is already running — please wait for it to finish"));
    invoices->documents.gate.open();
    // The held push is let through and finished inside the test, so it does not outlive the
    // fixture it works on.
    ASSERT_TRUE(waitUntil([&] { return other.finished(); }));
}

TEST_F(PendingUploadsStateTest, RowsOfOtherUsersNameThemWhenNothingWasSent) {
    // A queued invoice belongs to whoever is signed in at that moment, so the user is changed
    // before each one. The gate stays closed until hoa has signed in, which keeps the first two
    // from going out under their own users.
    container->read(sessionProvider).set(statusCashier(QStringLiteral("lan")));
    invoices->documents.gate.close();
    queueInvoice(QStringLiteral("I1"), QStringLiteral("BL.1"));
    container->read(sessionProvider).set(statusCashier(QStringLiteral("minh")));
    queueInvoice(QStringLiteral("I2"), QStringLiteral("BL.2"));
    container->read(sessionProvider).set(statusCashier(QStringLiteral("hoa")));
    invoices->documents.gate.open();
    pump(20);

    PendingUploadsState state(*container);
    ASSERT_TRUE(waitUntil([&] { return state.list().docs.size() == 2; }));
    EXPECT_EQ(state.list().docs[0].heldFor, QStringLiteral("lan"));
    // Only the end is compared, as the start of the subtitle is not what this test is about.
    EXPECT_TRUE(pendingRowSubtitle(state.list().docs[0], DateTime::now())
                    .endsWith(QStringLiteral("Waiting for lan to sign in on this device to send")));
    // Each user with a held row is named once, in the order the rows were queued.
    EXPECT_EQ(syncNow(state), QStringLiteral("Waiting for lan, minh to sign in on this device to send"));
}

TEST_F(PendingUploadsStateTest, ExpiredSignInAndOfflineHaveTheirOwnTexts) {
    invoices->documents.script.assign({raise(pendingHttp401())});
    queueInvoice(QStringLiteral("I1"), QStringLiteral("BL.1"));
    PendingUploadsState state(*container);
    // Set again so that a 401 is still there for `syncNow` even if the engine, started by
    // `queueInvoice`, has already used up the first.
    invoices->documents.script.assign({raise(pendingHttp401())});
    EXPECT_EQ(syncNow(state), QStringLiteral("Your sign-in session has expired — sign in again to sync"));

    // The invoice is still queued after the 401, so this press has something to send and reports
    // the connection, not an empty queue.
    util->online = false;
    EXPECT_EQ(syncNow(state), QStringLiteral("Lost the connection to the server — try again later"));
}

TEST_F(PendingUploadsStateTest, DoublePressRunsOnePush) {
    int pushes = 0;
    auto release = std::make_shared<Gate>();
    release->close();
    // Stands in for the engine's push: it counts its calls and waits at the closed gate, so the
    // first press is still running when the second arrives.
    PendingUploadsState state(*container, [&]() -> QCoro::Task<SyncPushResult> {
        ++pushes;
        co_await release->pass();
        co_return SyncPushResult::idleResult();
    });
    auto first = start(state.syncNow());
    EXPECT_TRUE(state.running());
    // The second press ends at once with an empty text while the first is still held. Had it
    // started a push of its own, it would hang at the gate and `pushes` would be 2.
    EXPECT_EQ(syncNow(state), QString());  // ignored while running
    release->open();
    ASSERT_TRUE(waitUntil([&] { return first.finished(); }));
    EXPECT_EQ(pushes, 1);
    EXPECT_FALSE(state.running());
}

TEST_F(PendingUploadsStateTest, AThrowingPushClearsRunningAndSaysWhy) {
    std::vector<bool> seen;
    PendingUploadsState state(*container, []() -> QCoro::Task<SyncPushResult> {
        throw std::runtime_error("database is locked");
        // Not reached, but a `co_return` is what makes this lambda a coroutine: the exception then
        // travels in the task and comes out where the task is awaited, not at the call.
        co_return SyncPushResult{};
    });
    // Connected before the press, so the list holds both changes: true when the run starts and
    // false after the throw.
    QObject::connect(&state, &PendingUploadsState::runningChanged, [&](bool running) { seen.push_back(running); });
    EXPECT_EQ(syncNow(state), QStringLiteral("Error: database is locked"));
    EXPECT_FALSE(state.running());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    // The button works again: a second press runs again.
    EXPECT_EQ(syncNow(state), QStringLiteral("Error: database is locked"));
}

TEST_F(PendingUploadsStateTest, HeaderCountsEveryWaitingRowAndListsTheOldest200) {
    // The 9000 pending and 1000 failed rows make the header's 10000. Both calls number their codes
    // from BL.1, and the pending batch goes in first, so the oldest 200 are its BL.1 to BL.200.
    insertWaitingRows(9000);
    insertWaitingRows(1000, QStringLiteral("FAILED"));
    PendingUploadsState state(*container);
    waitForList(state);
    EXPECT_EQ(state.list().docs.size(), 200u);
    EXPECT_EQ(state.list().waitingTotal, 10000);
    EXPECT_TRUE(state.list().truncated());
    EXPECT_EQ(state.list().docs.front().code, QStringLiteral("BL.1"));
    EXPECT_EQ(state.list().docs.back().code, QStringLiteral("BL.200"));
    EXPECT_EQ(state.list().docs.back().amount, Decimal(1000));
    EXPECT_EQ(PendingUploadsTexts::header(state.list().waitingTotal),
              QStringLiteral("10000 document(s) not yet synced to the server"));
    EXPECT_EQ(PendingUploadsTexts::showingOldest(200), QStringLiteral("Showing the oldest 200"));
    {
        // The text follows the language in force when it is asked for. Each block ends its scope
        // before the next begins, and the fixture's English returns after it.
        LanguageScope vi(QStringLiteral("vi"));
        EXPECT_EQ(PendingUploadsTexts::showingOldest(200), QStringLiteral("Đang hiện 200 chứng từ cũ nhất"));
    }
    {
        LanguageScope fr(QStringLiteral("fr"));
        EXPECT_EQ(PendingUploadsTexts::showingOldest(200), QStringLiteral("Affichage des 200 plus anciens"));
    }
}

TEST_F(PendingUploadsStateTest, UnreadablePayloadFallsBackToKindAndId) {
    // Written with plain SQL because the payload must be something that is not JSON. The row has
    // to stay listed, titled by its type and id and with a zero amount, so a damaged document is
    // still seen as waiting.
    database->rawUpdate(QStringLiteral("INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, attempts, "
                                       "created_at) VALUES ('Order', 'O9', 'not json', 'PENDING', 0, 0)"),
                        {}, {QStringLiteral("sync_queue")}, db::UpdateKind::Insert);
    PendingUploadsState state(*container);
    waitForList(state);
    ASSERT_EQ(state.list().docs.size(), 1u);
    EXPECT_EQ(pendingRowTitle(state.list().docs[0]), QStringLiteral("Order O9"));
    EXPECT_EQ(state.list().docs[0].amount, Decimal());
}

}  // namespace
}  // namespace vyk::test
