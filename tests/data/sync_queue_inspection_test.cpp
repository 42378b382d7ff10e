/*
 * Checks the read-only questions asked about the sync queue: what is waiting, what was sent last
 * and which error is newest. Rows are written through the queue of the base fixture, pushed into
 * the wanted state with markSynced() or shape(), and then queried through a SyncQueueInspection on
 * the same database. Several answers depend on text inside the JSON payload, so the helper
 * payload() puts the order code and session id there. Many checks come in pairs, where a single
 * change to a row or owner flips the answer.
 */
#include <gtest/gtest.h>

#include "data/local/sync_queue_inspection.h"
#include "domain/json.h"
#include "sync_queue_fixture.h"

using namespace vyk;
using vyk::testing::LogCapture;
using vyk::testing::QueueFixture;

namespace {

// Both values are filled in one pass, so a "%2" inside a code would not be replaced again. Nothing
// is escaped for JSON, so a code with quotes or backslashes must be built with Json instead.
QString payload(const QString& code, const QString& session = QStringLiteral("S1")) {
    return QStringLiteral(R"({"orderId":"x","orderCode":"%1","accountId":"X","sessionId":"%2"})").arg(code, session);
}

class SyncQueueQuestions : public QueueFixture {
protected:
    void SetUp() override {
        // The base must run first because it creates the database that the inspection refers to.
        QueueFixture::SetUp();
        inspection = std::make_unique<SyncQueueInspection>(*database);
    }
    // Being a member of the derived class, it is destroyed before the database in the base.
    std::unique_ptr<SyncQueueInspection> inspection;
};

TEST_F(SyncQueueQuestions, LatestInvoiceRowAndPendingRowsOfAnEntity) {
    EXPECT_FALSE(inspection->latestSyncRow(QStringLiteral("E")).has_value());
    const auto invoice = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), payload("BL.1"), userA);
    queue->markSynced(invoice);
    const auto order = queue->enqueueSync(SyncType::kOrder, QStringLiteral("E"), payload("DH.1"), userA);
    ASSERT_TRUE(inspection->latestSyncRow(QStringLiteral("E")).has_value());
    // The order row is newer, yet the invoice is returned: orders do not count here, and a sent
    // invoice does.
    EXPECT_EQ(inspection->latestSyncRow(QStringLiteral("E"))->id, invoice);

    EXPECT_TRUE(inspection->hasPendingOrderRow(QStringLiteral("E")));
    EXPECT_FALSE(inspection->hasPendingInvoiceRow(QStringLiteral("E")));
    // The first invoice was already sent, so it stays and this becomes a second invoice row for E.
    const auto again = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("E"), payload("BL.1"), userA);
    EXPECT_TRUE(inspection->hasPendingInvoiceRow(QStringLiteral("E")));
    // A parked row is no longer pending, but it remains the latest invoice row.
    shape(again, SyncStatus::kFailed, 5);
    EXPECT_FALSE(inspection->hasPendingInvoiceRow(QStringLiteral("E")));
    EXPECT_EQ(inspection->latestSyncRow(QStringLiteral("E"))->id, again);
    shape(order, SyncStatus::kFailed, 5);
    EXPECT_FALSE(inspection->hasPendingOrderRow(QStringLiteral("E")));
}

TEST_F(SyncQueueQuestions, PendingOrderWithCodeLeavesOutTheAskingRowAndOtherOwners) {
    // The asking row carries the code DH.7 itself, so the next check shows that it does not answer
    // its own question.
    const auto self = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("I"), payload("DH.7"), userA);
    EXPECT_FALSE(inspection->hasPendingOrderWithCode(QStringLiteral("DH.7"), self, userA));
    const auto order = queue->enqueueSync(SyncType::kOrder, QStringLiteral("O"), payload("DH.7"), userA);
    EXPECT_TRUE(inspection->hasPendingOrderWithCode(QStringLiteral("DH.7"), self, userA));
    EXPECT_TRUE(inspection->hasPendingOrderWithCode(QStringLiteral("DH.7"), self, userB));  // a colleague's order
    // The account differs here, while userB above shares account and location with the order's
    // owner. The code comparison is also case-sensitive, as "dh.7" shows.
    EXPECT_FALSE(inspection->hasPendingOrderWithCode(QStringLiteral("DH.7"), self, otherAccount));
    EXPECT_FALSE(inspection->hasPendingOrderWithCode(QStringLiteral("dh.7"), self, userA));
    // Pattern characters in a code match only themselves.
    EXPECT_FALSE(inspection->hasPendingOrderWithCode(QStringLiteral("DH_7"), self, userA));
    EXPECT_FALSE(inspection->hasPendingOrderWithCode(QStringLiteral("%"), self, userA));
    shape(order, SyncStatus::kFailed, 5);
    EXPECT_FALSE(inspection->hasPendingOrderWithCode(QStringLiteral("DH.7"), self, userA));

    // The code holds a quote, a percent sign, a backslash and an underscore. In the JSON text the
    // quote and backslash are stored escaped, so the search must still find a code whose stored
    // form differs from its plain form.
    const QString quoted = QStringLiteral("DH\"%\\_1");
    Json object = Json::object();
    object["orderCode"] = quoted.toStdString();
    queue->enqueueSync(SyncType::kOrder, QStringLiteral("Q"), QString::fromStdString(object.dump()), userA);
    EXPECT_TRUE(inspection->hasPendingOrderWithCode(quoted, self, userA));
}

TEST_F(SyncQueueQuestions, SessionIdOfPayload) {
    LogCapture log;
    // The id is returned as it stands, spaces included.
    EXPECT_EQ(SyncQueueInspection::sessionIdOfPayload(QStringLiteral(R"({"sessionId":" S "})")), QStringLiteral(" S "));
    EXPECT_FALSE(SyncQueueInspection::sessionIdOfPayload(QStringLiteral(R"({"sessionId":12})")));
    EXPECT_FALSE(SyncQueueInspection::sessionIdOfPayload(QStringLiteral(R"({"sessionId":""})")));
    EXPECT_FALSE(SyncQueueInspection::sessionIdOfPayload(QStringLiteral(R"({"amount":"1"})")));
    // A missing, empty or non-text session id is an ordinary case and logs nothing. The two
    // payloads below are an array and broken JSON, and each adds one warning.
    EXPECT_EQ(log.count(QStringLiteral("queue payload sessionId unreadable")), 0);
    EXPECT_FALSE(SyncQueueInspection::sessionIdOfPayload(QStringLiteral("[1]")));
    EXPECT_FALSE(SyncQueueInspection::sessionIdOfPayload(QStringLiteral("{")));
    EXPECT_EQ(log.count(QStringLiteral("queue payload sessionId unreadable")), 2);
}

TEST_F(SyncQueueQuestions, PendingDocumentsOfASessionCountOnlyOwnedWaitingRows) {
    const auto failed = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("A"), payload("BL.1", "S1"), userA);
    shape(failed, SyncStatus::kFailed, 5);
    queue->enqueueSync(SyncType::kInvoice, QStringLiteral("B"), payload("BL.2", "S1"), userB);
    queue->enqueueSync(SyncType::kSessionClose, QStringLiteral("S1"), payload("", "S1"), userA);
    // None of the three rows counts for userA: the first is parked, the second is userB's invoice,
    // and the session close is not a document. userB is held back by the second row.
    EXPECT_FALSE(inspection->hasPendingDocsOfSession(QStringLiteral("S1"), userA));
    EXPECT_TRUE(inspection->hasPendingDocsOfSession(QStringLiteral("S1"), userB));
    // The percent sign is compared literally and does not stand for "any session starting with S".
    EXPECT_FALSE(inspection->hasPendingDocsOfSession(QStringLiteral("S%"), userB));
    EXPECT_FALSE(inspection->hasPendingDocsOfSession(QString(), userB));
    queue->enqueueSync(SyncType::kOrder, QStringLiteral("C"), payload("DH.3", "S1"), userB);
    EXPECT_TRUE(inspection->hasPendingDocsOfSession(QStringLiteral("S1"), userA));  // an order of the location
}

// Builds 250 rows, more than the limit, so both the cut and its direction show.
TEST_F(SyncQueueQuestions, UnsyncedRowsAreTheTwoHundredOldest) {
    std::vector<std::int64_t> ids;
    // One transaction around the loop saves a separate commit for each insert.
    database->transaction([&] {
        for (int i = 0; i < 250; ++i)
            ids.push_back(queue->enqueueSync(SyncType::kInvoice, QString::number(i), payload("BL"), userA));
    });
    // The sent row drops out and the parked one stays, so the 200 oldest unsent rows run from
    // ids[1] to ids[200].
    queue->markSynced(ids[0]);
    shape(ids[1], SyncStatus::kFailed, 5);
    const auto rows = inspection->unsyncedRows();
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_EQ(rows.front().id, ids[1]);
    EXPECT_EQ(rows.back().id, ids[200]);
}

TEST_F(SyncQueueQuestions, StatisticsAndTheNewestError) {
    EXPECT_EQ(inspection->countSyncRows(SyncType::kInvoice, SyncStatus::kPending), 0);
    EXPECT_FALSE(inspection->lastPushedAt(SyncType::kInvoice).has_value());
    EXPECT_FALSE(inspection->latestSyncError().has_value());

    const auto a = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("A"), payload("BL"), userA);
    const auto b = queue->enqueueSync(SyncType::kInvoice, QStringLiteral("B"), payload("BL"), userA);
    const auto c = queue->enqueueSync(SyncType::kOrder, QStringLiteral("C"), payload("DH"), userA);
    queue->markSynced(a);
    // Moving the clock between the two sends gives them different times, so the check below proves
    // that the later one is returned.
    clock = clock.addSeconds(90);
    queue->markSynced(b);
    EXPECT_EQ(inspection->lastPushedAt(SyncType::kInvoice), clock);
    EXPECT_EQ(inspection->countSyncRows(SyncType::kInvoice, SyncStatus::kSuccess), 2);
    EXPECT_EQ(inspection->countSyncRows(SyncType::kOrder, SyncStatus::kPending), 1);

    const auto d = queue->enqueueSync(SyncType::kOrder, QStringLiteral("D"), payload("DH"), userA);
    // d is newer but has no error text, so the answer comes from c, trimmed of its spaces and line
    // break.
    shape(c, SyncStatus::kFailed, 5, QStringLiteral("  HTTP 409 \n"));
    EXPECT_EQ(inspection->latestSyncError(), QStringLiteral("HTTP 409"));
    // The blank text on d now hides the error of c; the lookup does not fall back to an older row.
    shape(d, SyncStatus::kPending, 1, QStringLiteral("   "));
    EXPECT_FALSE(inspection->latestSyncError().has_value());  // the newest waiting row with an error is blank
}

}  // namespace
