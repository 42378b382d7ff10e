/*
 * Exercises the life of a sync queue row: enqueued for an owner, picked up when due, then marked
 * sent or failed, and finally parked, requeued or dropped. A failed push raises the attempt count
 * and sets the next time until the row parks; the requeue calls bring parked rows back under
 * different conditions. The return values matter as much as the rows, since they say whether a
 * failure is to be reported or how many rows changed. Time moves only when a test assigns the
 * fixture's clock or passes another time. The last test covers how the queue's indexes are
 * created.
 */
#include <gtest/gtest.h>

#include "data/local/sync_queue.h"
#include "sync_queue_fixture.h"

using namespace vyk;
using vyk::testing::QueueFixture;

namespace {

// Names account X, the account of userA and userB, which matters for rows stored without owner
// columns.
const QString kPayload = QStringLiteral(R"({"orderId":"E","accountId":"X"})");

// Keeps the order of the rows, so comparing the result checks sorting as well as membership.
std::vector<std::int64_t> idsOf(const std::vector<db::SyncQueueData>& rows) {
    std::vector<std::int64_t> ids;
    for (const auto& row : rows) ids.push_back(row.id);
    return ids;
}

using SyncQueueEnqueue = QueueFixture;

TEST_F(SyncQueueEnqueue, ReplacesUnsentRowsOfTheSameKindAndEntityAndKeepsSentOnes) {
    const auto sent = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    queue->markSynced(sent);
    const auto first = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // Parks the row, to show that replacing covers failed rows and not just pending ones.
    shape(first, SyncStatus::kFailed, 7, QStringLiteral("boom"));
    const auto order = queue->enqueueSync(SyncType::kOrder, QStringLiteral("E"), kPayload, userA);
    // Deletes the parked invoice and inserts a new row. The sent invoice stays because it was
    // delivered, and the order stays because it is another kind.
    const auto second = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), QStringLiteral("{}"), userA);

    EXPECT_TRUE(exists(sent));
    EXPECT_FALSE(exists(first));
    EXPECT_TRUE(exists(order));
    const auto fresh = row(second);
    EXPECT_EQ(fresh.syncStatus, SyncStatus::kPending);
    // The count starts again at 0; the seven attempts of the replaced row are not carried over.
    EXPECT_EQ(fresh.attempts, 0);
    EXPECT_EQ(fresh.payload, QStringLiteral("{}"));
    EXPECT_EQ(fresh.createdAt, clock);
    EXPECT_EQ(fresh.ownerAccountId, QStringLiteral("X"));
    EXPECT_EQ(fresh.ownerUserName, QStringLiteral("a"));
    EXPECT_EQ(fresh.ownerLocationId, QStringLiteral("L"));
    EXPECT_FALSE(fresh.lastError || fresh.syncedAt || fresh.nextAttemptAt);
    // The replacement is a new row at the end of the queue, not an update in place, so the invoice
    // now comes after the order.
    EXPECT_GT(second, order);
    EXPECT_EQ(row(sent).syncedAt, clock);
}

TEST_F(SyncQueueEnqueue, RefusesAnOwnerWithoutAccountOrUserNameAndWritesNothing) {
    // Each owner lacks exactly one required part, so either gap alone must be enough to refuse.
    for (const SyncOwner& owner : {SyncOwner{QString(), QStringLiteral("a"), QStringLiteral("L")},
                                   SyncOwner{QStringLiteral("X"), QString(), QStringLiteral("L")}}) {
        EXPECT_THROW(queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, owner), SyncOwnerMissing);
    }
    EXPECT_EQ(count(), 0);
    // An empty location is a complete owner and is stored as the empty text.
    const auto id = queue->enqueueSync(SyncType::kSessionOpen, QStringLiteral("S"), QStringLiteral(R"({"amount":"0"})"),
                                       SyncOwner{QStringLiteral("X"), QStringLiteral("a"), QString()});
    EXPECT_EQ(row(id).ownerLocationId, QString());
}

TEST_F(SyncQueueEnqueue, RollsBackWithTheCallersTransaction) {
    const auto kept = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // The inner call has already removed the kept row and inserted its replacement when the
    // exception comes. Rolling back must undo both steps, or the entity would lose its unsent
    // document.
    EXPECT_THROW(database->transaction([&] {
        queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
        throw std::runtime_error("local write failed");
    }),
                 std::runtime_error);
    EXPECT_TRUE(exists(kept));
    EXPECT_EQ(count(), 1);
}

using SyncQueuePickUp = QueueFixture;

TEST_F(SyncQueuePickUp, OwnershipDecidesWhoPushesARow) {
    const auto order = queue->enqueueSync(SyncType::kOrder, QStringLiteral("O"), kPayload, userA);
    const auto cancel = queue->enqueueSync(SyncType::kOrderCancel, QStringLiteral("O"), kPayload, userA);
    const auto invoice = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("I"), kPayload, userA);
    const auto close = queue->enqueueSync(SyncType::kSessionClose, QStringLiteral("S"), kPayload, userA);

    // The creator gets the rows of all four kinds, in the order they were enqueued.
    EXPECT_EQ(idsOf(queue->pendingSync(clock, userA)), (std::vector<std::int64_t>{order, cancel, invoice, close}));
    // A colleague of the same account and location may push orders and order cancellations, but
    // not invoices or session closes. With another location even the orders are withheld.
    EXPECT_EQ(idsOf(queue->pendingSync(clock, userB)), (std::vector<std::int64_t>{order, cancel}));
    EXPECT_TRUE(queue->pendingSync(clock, userBElsewhere).empty());
    EXPECT_TRUE(queue->pendingSync(clock, otherAccount).empty());

    // isOwnedBy() must give the same answer for a single row as the pick-up query gives for the
    // list; otherwise a row could be picked up and then refused.
    for (const auto& r : {row(order), row(invoice)}) {
        EXPECT_TRUE(SyncQueue::isOwnedBy(r, userA));
        EXPECT_EQ(SyncQueue::isOwnedBy(r, userB), r.syncType == SyncType::kOrder);
        EXPECT_FALSE(SyncQueue::isOwnedBy(r, otherAccount));
    }
}

TEST_F(SyncQueuePickUp, ARowWithoutOwnerGoesOnlyToTheAccountItsPayloadNames) {
    const auto ofX = insertWithoutOwner(SyncType::kInvoice, QStringLiteral("1"),
                                        QStringLiteral(R"({"orderId":"1","accountId":"X"})"));
    // The account id is a JSON number here. It must still match an owner whose account is the text
    // "7".
    const auto numeric =
        insertWithoutOwner(SyncType::kInvoice, QStringLiteral("2"), QStringLiteral(R"({"orderId":"2","accountId":7})"));
    const auto session =
        insertWithoutOwner(SyncType::kSessionOpen, QStringLiteral("3"), QStringLiteral(R"({"amount":"0"})"));
    // The payload of this row cannot be parsed. Like the array and the session row without an
    // account, it is given to none of the owners asked, and the pick-up must not fail on it.
    const auto broken = insertWithoutOwner(SyncType::kInvoice, QStringLiteral("4"), QStringLiteral("{not json"));
    const auto array = insertWithoutOwner(SyncType::kInvoice, QStringLiteral("5"), QStringLiteral("[1]"));

    EXPECT_EQ(idsOf(queue->pendingSync(clock, userA)), (std::vector<std::int64_t>{ofX}));
    // Without owner columns the account alone decides, so userB receives an invoice that would
    // otherwise be withheld from a colleague.
    EXPECT_EQ(idsOf(queue->pendingSync(clock, userB)), (std::vector<std::int64_t>{ofX}));
    EXPECT_TRUE(queue->pendingSync(clock, otherAccount).empty());
    const SyncOwner seven{QStringLiteral("7"), QStringLiteral("z"), QString()};
    EXPECT_EQ(idsOf(queue->pendingSync(clock, seven)), (std::vector<std::int64_t>{numeric}));
    // An empty owner must not match rows whose own account is missing.
    EXPECT_TRUE(queue->pendingSync(clock, SyncOwner{}).empty());

    EXPECT_TRUE(SyncQueue::isOwnedBy(row(ofX), userB));
    EXPECT_FALSE(SyncQueue::isOwnedBy(row(ofX), otherAccount));
    EXPECT_TRUE(SyncQueue::isOwnedBy(row(numeric), seven));
    for (auto id : {session, broken, array}) {
        EXPECT_FALSE(SyncQueue::isOwnedBy(row(id), userA)) << id;
    }
}

TEST_F(SyncQueuePickUp, DueRowsOnlyInPagesOfTwentyAfterAnId) {
    const auto due = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("due"), kPayload, userA);
    const auto later = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("later"), kPayload, userA);
    const auto parked = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("parked"), kPayload, userA);
    // Scheduled for exactly the current time, which counts as due; the next row is one second
    // later and does not.
    shape(due, SyncStatus::kPending, 1, std::nullopt, clock);
    shape(later, SyncStatus::kPending, 1, std::nullopt, clock.addSeconds(1));
    shape(parked, SyncStatus::kFailed, 5);
    EXPECT_EQ(idsOf(queue->pendingSync(clock, userA)), (std::vector<std::int64_t>{due}));
    // The row that pendingSync() leaves out for its time appears here instead, while the parked
    // row is in neither list.
    EXPECT_EQ(idsOf(queue->scheduledPending(clock, userA)), (std::vector<std::int64_t>{later}));
    EXPECT_TRUE(queue->hasScheduledRows(userA));
    EXPECT_FALSE(queue->hasScheduledRows(userB));

    std::vector<std::int64_t> ids;
    database->transaction([&] {
        // Sixty rows fill several pages, and distinct entity ids keep each enqueue from replacing
        // the one before.
        for (int i = 0; i < 60; ++i)
            ids.push_back(queue->enqueueSync(SyncType::kOrder, QString::number(i), kPayload, userA));
    });
    const auto afterId = ids[10];
    // The id passed in is excluded: after ids[10] the page runs from ids[11] to ids[30], which is
    // 20 rows.
    const auto page = queue->pendingSync(clock, userA, afterId);
    ASSERT_EQ(page.size(), 20u);
    EXPECT_EQ(page.front().id, ids[11]);
    EXPECT_EQ(page.back().id, ids[30]);
    // Without a starting id the limit is the same, although 61 rows are due.
    EXPECT_EQ(queue->pendingSync(clock, userA).size(), 20u);
}

using SyncQueueFailures = QueueFixture;

TEST_F(SyncQueueFailures, RetryLadderParksAtTheFifthFailure) {
    // Both kinds of cause climb the same ladder and differ only after parking. The separate entity
    // names keep the two rows apart.
    for (bool transient : {false, true}) {
        const auto id = queue->enqueueSync(SyncType::kInvoice, transient ? QStringLiteral("T") : QStringLiteral("N"),
                                           kPayload, userA);
        // Seconds to wait after the first to fourth failure, counted from the time passed in.
        const std::int64_t waits[] = {10, 30, 60, 300};
        for (int failure = 1; failure <= 4; ++failure) {
            // False means there is nothing to report yet, because the row will be tried again.
            EXPECT_FALSE(queue->markSyncFailed(id, QStringLiteral("HTTP 500"), clock, true, transient, 0));
            const auto r = row(id);
            EXPECT_EQ(r.syncStatus, SyncStatus::kPending);
            EXPECT_EQ(r.attempts, failure);
            EXPECT_EQ(r.lastError, QStringLiteral("HTTP 500"));
            EXPECT_EQ(r.nextAttemptAt, clock.addSeconds(waits[failure - 1]));
        }
        // The fifth failure parks the row and is the one reported.
        EXPECT_TRUE(queue->markSyncFailed(id, QStringLiteral("HTTP 500"), clock, true, transient, 0));
        const auto parked = row(id);
        EXPECT_EQ(parked.syncStatus, SyncStatus::kFailed);
        EXPECT_EQ(parked.attempts, 5);
        // A parked row with a passing cause keeps a slow schedule of 900 s. With a lasting cause
        // it gets no time and waits for a requeue.
        if (transient) {
            EXPECT_EQ(parked.nextAttemptAt, clock.addSeconds(900));
        } else {
            EXPECT_FALSE(parked.nextAttemptAt.has_value());
        }
    }
}

TEST_F(SyncQueueFailures, SpreadMovesTheDelayByUpToTwentyPercent) {
    const auto id = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // The first step is 10 s, and spread -1 takes off 20 percent, leaving 8 s.
    queue->markSyncFailed(id, std::nullopt, clock, true, false, -1);
    EXPECT_EQ(row(id).nextAttemptAt, clock.addSeconds(8));
    EXPECT_FALSE(row(id).lastError.has_value());
    // This is the second failure, so the base is 30 s and spread 1 makes it 36 s.
    queue->markSyncFailed(id, std::nullopt, clock, true, false, 1);
    EXPECT_EQ(row(id).nextAttemptAt, clock.addSeconds(36));
}

TEST_F(SyncQueueFailures, ARejectionParksAtOnceAndIsReported) {
    const auto fresh = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // The false after the time means that the push must not be retried, so the first failure parks
    // the row instead of the fifth.
    EXPECT_TRUE(queue->markSyncFailed(fresh, QStringLiteral("error_permission_denied"), clock, false, false, 0));
    auto r = row(fresh);
    EXPECT_EQ(r.syncStatus, SyncStatus::kFailed);
    EXPECT_EQ(r.attempts, 1);
    EXPECT_FALSE(r.nextAttemptAt.has_value());

    // The row now has nine attempts, a passing cause and a schedule.
    shape(fresh, SyncStatus::kPending, 9, QStringLiteral("pos_error_network_unavailable"), clock);
    // The refusal outweighs the transient flag: no new time is set, and the old one is cleared.
    // The failure is reported because the earlier cause was a passing one.
    EXPECT_TRUE(queue->markSyncFailed(fresh, QStringLiteral("HTTP 400"), clock, false, true, 0));
    EXPECT_FALSE(row(fresh).nextAttemptAt.has_value());
}

TEST_F(SyncQueueFailures, ManualRetryGivesExactlyOneMoreTry) {
    const auto id = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    const auto waiting = queue->enqueueSync(SyncType::kOrder, QStringLiteral("W"), kPayload, userB);
    shape(id, SyncStatus::kFailed, 7, QStringLiteral("HTTP 409"));
    shape(waiting, SyncStatus::kPending, 2, QStringLiteral("HTTP 500"), clock.addSeconds(30));
    // Returns 1 because just the parked row is counted, although the waiting row changes too.
    EXPECT_EQ(queue->requeueFailed(), 1);
    auto r = row(id);
    EXPECT_EQ(r.syncStatus, SyncStatus::kPending);
    // Attempts drop from 7 to 4, one below the limit of five, so the next failure parks the row
    // again. The old error text stays.
    EXPECT_EQ(r.attempts, 4);
    EXPECT_EQ(r.lastError, QStringLiteral("HTTP 409"));
    EXPECT_FALSE(r.nextAttemptAt.has_value());
    // The waiting row loses its 30 s delay and becomes due at once, but keeps its two attempts. It
    // belongs to userB, as this requeue takes no owner.
    EXPECT_FALSE(row(waiting).nextAttemptAt.has_value());
    EXPECT_EQ(row(waiting).attempts, 2);

    EXPECT_TRUE(queue->markSyncFailed(id, QStringLiteral("HTTP 409"), clock, true, false, 0));
    EXPECT_EQ(row(id).syncStatus, SyncStatus::kFailed);
    EXPECT_EQ(row(id).attempts, 5);
    // After another manual retry (attempts back to 4) its next failure is reported again.
    queue->requeueFailed();
    EXPECT_TRUE(queue->markSyncFailed(id, QStringLiteral("HTTP 409"), clock, true, false, 0));
}

TEST_F(SyncQueueFailures, SlowRetriesAfterParkingReportOnlyWhenTheCauseTurnsLasting) {
    const auto id = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // Four attempts are already used, so the next failure is the one that parks the row.
    shape(id, SyncStatus::kPending, 4, QStringLiteral("pos_error_network_unavailable"));
    EXPECT_TRUE(queue->markSyncFailed(id, QStringLiteral("pos_error_network_unavailable"), clock, true, true, 0.5));
    auto r = row(id);
    EXPECT_EQ(r.syncStatus, SyncStatus::kFailed);
    // 900 s with spread 0.5 is 900 * 1.1 = 990 s.
    EXPECT_EQ(r.nextAttemptAt, clock.addSeconds(990));

    clock = clock.addSeconds(990);
    // The clock stands exactly at the scheduled time, which is enough for the row to return.
    EXPECT_EQ(queue->requeueDueFailed(clock, userA), 1);
    EXPECT_EQ(row(id).syncStatus, SyncStatus::kPending);
    // Unlike the manual retry, the slow retry leaves the count at 5. The next failure is therefore
    // the sixth and, with the cause still passing, parks again without a second report.
    EXPECT_EQ(row(id).attempts, 5);
    EXPECT_FALSE(queue->markSyncFailed(id, QStringLiteral("pos_error_network_unavailable"), clock, true, true, 0));
    EXPECT_EQ(row(id).attempts, 6);
    EXPECT_EQ(row(id).syncStatus, SyncStatus::kFailed);

    clock = clock.addSeconds(900);
    queue->requeueDueFailed(clock, userA);
    // The stored cause was a passing one and the new one is lasting, so this failure is reported
    // although the row had parked before. The schedule ends with it.
    EXPECT_TRUE(queue->markSyncFailed(id, QStringLiteral("HTTP 409"), clock, true, false, 0));
    EXPECT_FALSE(row(id).nextAttemptAt.has_value());
    queue->requeueDueFailed(clock, userA);  // no schedule: stays parked
    EXPECT_EQ(row(id).syncStatus, SyncStatus::kFailed);
    // Same count range, but the stored cause is already lasting. A repeat of it brings no news and
    // is not reported.
    shape(id, SyncStatus::kPending, 7, QStringLiteral("HTTP 409"));
    EXPECT_FALSE(queue->markSyncFailed(id, QStringLiteral("HTTP 409"), clock, true, false, 0));
}

TEST_F(SyncQueueFailures, AVanishedRowIsNotReportedAndNothingIsWritten) {
    const auto id = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // Stands for a document removed while its push is still running. The late results below must
    // find no row and must not create one.
    queue->dropUnsentInvoiceRows(QStringLiteral("E"));
    EXPECT_FALSE(queue->markSyncFailed(id, QStringLiteral("x"), clock, true, true, 0));
    EXPECT_EQ(queue->markSynced(id), 0);
    EXPECT_EQ(queue->noteSyncError(id, QStringLiteral("x")), 0);
    EXPECT_EQ(count(), 0);
}

TEST_F(SyncQueueFailures, NoteSyncErrorChangesOnlyTheText) {
    const auto id = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    // Gives the row attempts and a schedule that differ from fresh values, so an unwanted reset
    // would show.
    shape(id, SyncStatus::kPending, 2, std::nullopt, clock.addSeconds(5));
    EXPECT_EQ(queue->noteSyncError(id, QStringLiteral("pos_error_waiting_source_order")), 1);
    const auto r = row(id);
    EXPECT_EQ(r.lastError, QStringLiteral("pos_error_waiting_source_order"));
    EXPECT_EQ(r.attempts, 2);
    EXPECT_EQ(r.nextAttemptAt, clock.addSeconds(5));
}

using SyncQueueRequeue = QueueFixture;

// Each text is tried against both requeue calls, and near misses must stay parked.
TEST_F(SyncQueueRequeue, AuthAndPermissionRulesMatchTheirTextsOnly) {
    struct Case {
        const char* lastError;
        bool auth;
        bool permission;
    };
    // Position and ending matter. "see Unauthorized. later" fails because the word is not at the
    // start, 4010 is not 401, and a trailing space is enough to miss the exact permission code.
    const Case cases[] = {
        {"Unauthorized. token expired", true, false},
        {"unauthorized.", true, false},  // LIKE ignores ASCII case
        {"Http status error: status code of 401 and more", true, false},
        {"see Unauthorized. later", false, false},
        {"status code of 401", false, false},
        {"status code of 4010 ", false, false},
        {"error: status code of 403 forbidden", false, true},
        {"pos_error_order_cancel_denied", false, true},
        {"pos_error_permission_denied", false, true},
        {"pos_error_permission_denied ", false, false},
    };
    std::vector<std::int64_t> ids;
    for (const Case& c : cases) {
        // The error text doubles as the entity id, which keeps the rows distinct so that none
        // replaces another.
        const auto id = queue->enqueueSync(SyncType::kInvoice, QString::fromUtf8(c.lastError), kPayload, userA);
        shape(id, SyncStatus::kFailed, 9, QString::fromUtf8(c.lastError), clock.addSeconds(60));
        ids.push_back(id);
    }
    const auto pendingAuth = queue->enqueueSync(SyncType::kOrder, QStringLiteral("p"), kPayload, userA);
    // The text matches, but the row is pending and not parked, so it must keep its three attempts.
    shape(pendingAuth, SyncStatus::kPending, 3, QStringLiteral("Unauthorized."));

    EXPECT_EQ(queue->requeueAuthParked(), 3);
    EXPECT_EQ(queue->requeuePermissionParked(), 3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto r = row(ids[i]);
        const bool moved = cases[i].auth || cases[i].permission;
        EXPECT_EQ(r.syncStatus, moved ? SyncStatus::kPending : SyncStatus::kFailed) << cases[i].lastError;
        // After a sign-in problem the row gets a full new ladder from 0. After a permission
        // problem it gets 4, which leaves one try before it parks again, and the untouched rows
        // keep their 9.
        EXPECT_EQ(r.attempts, cases[i].auth ? 0 : cases[i].permission ? 4 : 9) << cases[i].lastError;
        // Rows that move lose their 60 s schedule and are due at once; the others keep it.
        EXPECT_EQ(r.nextAttemptAt.has_value(), !moved) << cases[i].lastError;
    }
    EXPECT_EQ(row(pendingAuth).attempts, 3);
}

TEST_F(SyncQueueRequeue, TransientParkedRowsResumeThroughTheirOwnersPickUp) {
    const auto network = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("N"), kPayload, userA);
    const auto scheduled = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("S"), kPayload, userA);
    const auto denied = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("D"), kPayload, userA);
    // Three parked rows: a passing cause without a schedule, a lasting text with a schedule, and a
    // denial with neither.
    shape(network, SyncStatus::kFailed, 6, QStringLiteral("pos_error_network_unavailable"));
    shape(scheduled, SyncStatus::kFailed, 5, QStringLiteral("HTTP 409"), clock.addSeconds(800));
    shape(denied, SyncStatus::kFailed, 1, QStringLiteral("pos_error_permission_denied"));

    // Either a passing cause or an existing schedule is enough to resume, so the first two rows
    // qualify.
    EXPECT_EQ(queue->resumeTransientParked(clock), 2);
    EXPECT_EQ(row(network).nextAttemptAt, clock);
    // Resuming sets only the time. The row stays parked until requeueDueFailed() runs for its
    // owner, which is why the call for the other account below moves nothing.
    EXPECT_EQ(row(network).syncStatus, SyncStatus::kFailed);
    EXPECT_EQ(row(scheduled).nextAttemptAt, clock);
    EXPECT_FALSE(row(denied).nextAttemptAt.has_value());

    EXPECT_EQ(queue->requeueDueFailed(clock, otherAccount), 0);
    EXPECT_EQ(queue->requeueDueFailed(clock, userA), 2);
    EXPECT_EQ(row(network).syncStatus, SyncStatus::kPending);
    EXPECT_EQ(row(network).attempts, 6);
    EXPECT_FALSE(row(network).nextAttemptAt.has_value());
    EXPECT_EQ(row(denied).syncStatus, SyncStatus::kFailed);

    EXPECT_EQ(queue->requeuePermissionParked(), 1);
    EXPECT_EQ(row(denied).syncStatus, SyncStatus::kPending);
    // The count is set to 4, not merely capped: this row had one attempt and still gets a single
    // try.
    EXPECT_EQ(row(denied).attempts, 4);
}

TEST_F(SyncQueueRequeue, ExpediteMovesOnlyTheOwnersFutureSchedules) {
    const auto mine = queue->enqueueSync(SyncType::kOrder, QStringLiteral("O"), kPayload, userA);
    const auto colleagues = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("I"), kPayload, userB);
    const auto past = queue->enqueueSync(SyncType::kOrder, QStringLiteral("P"), kPayload, userA);
    shape(mine, SyncStatus::kPending, 4, std::nullopt, clock.addSeconds(300));
    shape(colleagues, SyncStatus::kPending, 4, std::nullopt, clock.addSeconds(300));
    // Its time has already passed, so moving it to now would delay the row; it must be left alone.
    shape(past, SyncStatus::kFailed, 5, std::nullopt, clock.addSeconds(-60));
    // The colleague's row is an invoice, which userA may not push, so it keeps its 300 s and just
    // one row is counted.
    EXPECT_EQ(queue->expediteScheduledRows(clock, userA), 1);
    EXPECT_EQ(row(mine).nextAttemptAt, clock);
    EXPECT_EQ(row(colleagues).nextAttemptAt, clock.addSeconds(300));
    EXPECT_EQ(row(past).nextAttemptAt, clock.addSeconds(-60));
}

TEST_F(SyncQueueRequeue, SupersededUnsentRowsAreDroppedAndSentOnesKept) {
    const auto a = queue->enqueueSync(SyncType::kOrder, QStringLiteral("E"), kPayload, userA);
    shape(a, SyncStatus::kFailed, 5);
    // Rows as the queue may hold them after adoption or an older build: several per entity.
    const auto b = insertWithoutOwner(SyncType::kOrder, QStringLiteral("E"), kPayload);
    shape(b, SyncStatus::kSuccess);
    const auto c = insertWithoutOwner(SyncType::kOrder, QStringLiteral("E"), kPayload);
    const auto other = insertWithoutOwner(SyncType::kInvoice, QStringLiteral("E"), kPayload);
    const auto otherEntity = insertWithoutOwner(SyncType::kOrder, QStringLiteral("F"), kPayload);
    shape(otherEntity, SyncStatus::kFailed, 1);
    // Row a is unsent and has newer orders for the same entity after it. b was sent, c is the
    // newest, and the last two differ in kind or entity.
    EXPECT_EQ(queue->dropSupersededRows(), 1);
    EXPECT_FALSE(exists(a));
    for (auto id : {b, c, other, otherEntity}) EXPECT_TRUE(exists(id)) << id;
}

TEST_F(SyncQueueRequeue, DropUnsentRowsOfOneDocument) {
    const auto sent = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    queue->markSynced(sent);
    queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), kPayload, userA);
    const auto order = queue->enqueueSync(SyncType::kOrder, QStringLiteral("E"), kPayload, userA);
    // A parked order still counts as unsent and is dropped below.
    shape(order, SyncStatus::kFailed, 5);
    // Returns 1, not 2, because the sent invoice for the same document is left in place.
    EXPECT_EQ(queue->dropUnsentInvoiceRows(QStringLiteral("E")), 1);
    EXPECT_EQ(queue->dropUnsentOrderRows(QStringLiteral("E")), 1);
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(exists(sent));
}

}  // namespace

namespace {

// Counts the queue's indexes by name, so indexes that belong to other tables or that SQLite makes
// itself do not affect the number.
int queueIndexCount(db::PosDatabase& database) {
    return static_cast<int>(
        database
            .rawSelect(
                QStringLiteral("SELECT COUNT(*) AS n FROM sqlite_master WHERE type = 'index' AND "
                               "name IN ('sync_queue_due', 'sync_queue_type_entity', 'sync_queue_invoice_customer', "
                               "'sync_queue_waiting_code', 'sync_queue_waiting_session')"))
            .front()
            .integer(u"n")
            .value_or(0));
}

}  // namespace

// The queue is built per operation: its indexes are made once per database
// object, and a queue built inside a transaction that rolls back does not
// count as having made them.
TEST(SyncQueueIndexes, MadeOncePerDatabaseAndAgainAfterARolledBackTransaction) {
    QTemporaryDir dir;
    db::PosDatabase database(dir.filePath(QStringLiteral("pos.sqlite")));
    EXPECT_THROW(database.transaction([&] {
        // Constructing the queue creates the indexes inside the open transaction. SQLite rolls
        // back schema changes as well, so they vanish with the exception.
        SyncQueue inside(database);
        EXPECT_EQ(queueIndexCount(database), 5);
        throw std::runtime_error("undone");
    }),
                 std::runtime_error);
    EXPECT_EQ(queueIndexCount(database), 0);

    // The same database object is used again. Had it remembered the undone creation, this queue
    // would work without its indexes.
    SyncQueue first(database);
    EXPECT_EQ(queueIndexCount(database), 5);
    // Removing one index by hand makes a second creation visible: the count would return to 5.
    database.execute(QStringLiteral("DROP INDEX sync_queue_due"));
    SyncQueue second(database);
    EXPECT_EQ(queueIndexCount(database), 4);  // not run again on this object

    // A new object on the same file has no memory of the earlier creation, so its first queue
    // restores the missing index.
    db::PosDatabase reopened(dir.filePath(QStringLiteral("pos.sqlite")));
    SyncQueue third(reopened);
    EXPECT_EQ(queueIndexCount(reopened), 5);
}
