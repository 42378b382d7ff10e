/*
 * Checks how the loyalty points of queued invoices are netted, first on single payloads and then
 * over rows of the sync_queue table. The payload tests call the static loyaltyNetOfPayload on text
 * made by invoice(). The row tests use a fixture that inserts rows with chosen ids and states,
 * then asks MemberPointNets for unsent, marked or posted sums. The captured log tells an
 * unreadable payload from one that merely does not count.
 */
#include <gtest/gtest.h>

#include "data/local/member_point_nets.h"
#include "domain/json.h"
#include "sync_queue_fixture.h"

using namespace vyk;
using vyk::testing::LogCapture;
using vyk::testing::QueueFixture;

namespace {

/// A queued invoice payload of a customer.
QString invoice(const QString& customerId, Json earned, const QString& spent, const QString& disp = "1",
                const std::optional<QString>& remoteId = std::nullopt) {
    Json object = Json::object();
    // Each payload made here names the same order, so leaving out or looking up an entity depends
    // on the row's entity_id column, not on this field.
    object["orderId"] = "D";
    object["remoteId"] = remoteId ? Json(remoteId->toStdString()) : Json(nullptr);
    object["accountId"] = "X";
    object["customerId"] = customerId.toStdString();
    object["dispStatus"] = disp.toStdString();
    object["paymentByPoint"] = spent.toStdString();
    object["loyaltyPoints"] = std::move(earned);
    return json::dumpString(object);
}

class MemberPoints : public QueueFixture {
protected:
    void SetUp() override {
        QueueFixture::SetUp();
        nets = std::make_unique<MemberPointNets>(*database);
    }

    /// A row with a chosen id and state.
    std::int64_t put(std::int64_t id, const QString& entity, const QString& payload, const QString& status,
                     const QString& type = SyncType::kInvoice) {
        // Plain SQL lets a test fix the id, on which the mark and the newest-row checks depend.
        database->rawUpdate(QStringLiteral("INSERT INTO sync_queue (id, sync_type, entity_id, payload, sync_status, "
                                           "created_at, owner_account_id, owner_user_name) "
                                           "VALUES (?, ?, ?, ?, ?, 0, 'X', 'a')"),
                            {id, type, entity, payload, status}, {QStringLiteral("sync_queue")});
        return id;
    }

    std::unique_ptr<MemberPointNets> nets;
};

// Both sides are cut to whole points toward zero before subtracting: -2.5 earned and 1 spent give
// -2 - 1 = -3, and -3.5 spent gives 0 + 3 = 3. A null earned value or spent text that is no number
// counts as 0. Earned points given as text, or a spent value as large as 1e400, give no net at
// all.
TEST(MemberPointNetOfPayload, EarnedMinusWholePointsSpent) {
    struct Case {
        Json earned;
        const char* spent;
        std::optional<std::int64_t> net;
    };
    const Case cases[] = {
        {Json(12), "5000", -4988},
        {Json(0), "12.9", -12},
        {Json(0), "-3.5", 3},
        {Json(4), "abc", 4},
        {Json(7.9), "0", 7},
        {Json(-2.5), "1", -3},
        {Json(nullptr), "2", -2},
        {Json(3), "", 3},
        {Json("3"), "0", std::nullopt},
        {Json(1), "1e400", std::nullopt},
    };
    LogCapture log;
    for (const Case& c : cases) {
        EXPECT_EQ(MemberPointNets::loyaltyNetOfPayload(invoice("C1", c.earned, QString::fromUtf8(c.spent)), "C1"),
                  c.net)
            << c.earned.dump() << " " << c.spent;
    }
    // Just the last two cases warn; the null, empty and "abc" values pass as 0 silently.
    EXPECT_EQ(log.count(QStringLiteral("queue payload loyalty unreadable")), 2);
}

TEST(MemberPointNetOfPayload, OnlyCompletedInvoicesOfThatCustomerNotYetHeldByTheServer) {
    LogCapture log;
    EXPECT_FALSE(MemberPointNets::loyaltyNetOfPayload(invoice("C1", 5, "0", "4"), "C1"));
    EXPECT_FALSE(MemberPointNets::loyaltyNetOfPayload(invoice("C1", 5, "0", "0"), "C1"));
    // C12 begins with C1 and still must not match, so ids are compared whole, while blanks around
    // the payload's id are ignored.
    EXPECT_FALSE(MemberPointNets::loyaltyNetOfPayload(invoice("C12", 5, "0"), "C1"));
    EXPECT_EQ(MemberPointNets::loyaltyNetOfPayload(invoice(" C1 ", 5, "0"), "C1"), 5);
    EXPECT_FALSE(MemberPointNets::loyaltyNetOfPayload(invoice("C1", 5, "0", "1", QStringLiteral("R")), "C1"));
    // The third argument lets an invoice that has a remote id count as well.
    EXPECT_EQ(MemberPointNets::loyaltyNetOfPayload(invoice("C1", 5, "0", "1", QStringLiteral("R")), "C1", true), 5);
    EXPECT_EQ(MemberPointNets::loyaltyNetOfPayload(
                  QStringLiteral(R"({"customerId":42,"dispStatus":"1","loyaltyPoints":2})"), QStringLiteral("42")),
              2);
    EXPECT_EQ(log.count(QStringLiteral("queue payload loyalty unreadable")), 0);
    EXPECT_FALSE(MemberPointNets::loyaltyNetOfPayload(QStringLiteral("oops"), "C1"));
    EXPECT_EQ(log.count(QStringLiteral("queue payload loyalty unreadable")), 1);
}

// Rows 1 and 2 count: 10 + (3 - 1) = 12. Rows 3 to 8 each fail one condition and carry 100 points,
// so one let in by mistake shows plainly in the sum.
TEST_F(MemberPoints, UnsentNetCountsWaitingInvoicesOfTheCustomer) {
    put(1, "P1", invoice("C1", 10, "0"), SyncStatus::kPending);
    put(2, "P2", invoice("C1", 3, "1"), SyncStatus::kPending);
    put(3, "held", invoice("C1", 100, "0", "1", QStringLiteral("R")), SyncStatus::kPending);
    put(4, "failed", invoice("C1", 100, "0"), SyncStatus::kFailed);
    put(5, "sent", invoice("C1", 100, "0"), SyncStatus::kSuccess);
    put(6, "paused", invoice("C1", 100, "0", "4"), SyncStatus::kPending);
    put(7, "order", invoice("C1", 100, "0"), SyncStatus::kPending, SyncType::kOrder);
    put(8, "other", invoice("C12", 100, "0"), SyncStatus::kPending);
    put(9, "numeric", QStringLiteral(R"({"customerId":77,"dispStatus":"1","loyaltyPoints":100})"),
        SyncStatus::kPending);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("C1")), 12);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral(" C1 ")), 12);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("C1"), QStringLiteral("P1")), 2);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("77")), 0);  // the text filter looks for a quoted id
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("   ")), 0);
    // In an SQL LIKE pattern % and _ are wildcards; given as customer ids they must not match C1.
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("%")), 0);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("C_")), 0);
}

TEST_F(MemberPoints, AMarkCountsInvoicesAcceptedAfterItWasTaken) {
    put(38, "A", invoice("C1", 1, "0"), SyncStatus::kPending);
    put(40, "B", invoice("C2", 1, "0"), SyncStatus::kPending);
    const LoyaltyQueueMark mark = nets->loyaltyQueueMark(QStringLiteral("C1"));
    // The highest id in the queue whoever the customer is, hence 40 from C2's row, while
    // pendingIds holds just C1's waiting rows.
    EXPECT_EQ(mark.lastQueueId, 40);
    EXPECT_EQ(mark.pendingIds, (std::set<std::int64_t>{38}));

    database->rawUpdate(QStringLiteral("UPDATE sync_queue SET sync_status = 'SUCCESS'"), {},
                        {QStringLiteral("sync_queue")});
    put(39, "C", invoice("C1", 100, "0"), SyncStatus::kSuccess);  // accepted, already in the server balance
    put(41, "D", invoice("C1", 20, "0"), SyncStatus::kSuccess);
    put(42, "E", invoice("C1", 300, "0"), SyncStatus::kPending);
    // With the mark, a row counts if it was pending when the mark was taken (38) or has an id
    // above 40 (41 and 42), even once it is accepted. Row 39 is neither, so its 100 stays out.
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("C1"), std::nullopt, mark), 1 + 20 + 300);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("C1"), QStringLiteral("D"), mark), 1 + 300);
    EXPECT_EQ(nets->unsentLoyaltyNet(QStringLiteral("C1")), 300);

    const LoyaltyQueueMark empty = MemberPointNets(*database).loyaltyQueueMark(QStringLiteral("  "));
    EXPECT_EQ(empty.lastQueueId, 42);
    EXPECT_TRUE(empty.pendingIds.empty());
}

TEST_F(MemberPoints, PostedNetIsTheNewestAcceptedInvoiceRow) {
    EXPECT_FALSE(nets->postedLoyaltyNet(QStringLiteral("D")));
    put(1, "D", invoice("C1", 50, "0"), SyncStatus::kSuccess);
    put(2, "D", invoice("C1", 7, "2", "1", QStringLiteral("R")), SyncStatus::kSuccess);
    // The newest row wins over the 50 of row 1, and its remote id is no bar here: 7 - 2 = 5.
    EXPECT_EQ(nets->postedLoyaltyNet(QStringLiteral("D")), 5);
    put(3, "D", invoice("C1", 9, "0"), SyncStatus::kPending);
    // The newest row is now a pending one, and the older accepted rows are not used in its place.
    EXPECT_FALSE(nets->postedLoyaltyNet(QStringLiteral("D")));
    put(4, "E", QStringLiteral(R"({"customerId":5,"dispStatus":"1","loyaltyPoints":2})"), SyncStatus::kSuccess);
    // The customerId is a number here, which gives no posted net, although loyaltyNetOfPayload
    // reads such an id.
    EXPECT_FALSE(nets->postedLoyaltyNet(QStringLiteral("E")));
}

}  // namespace
