// The queue keeps what a payload names (order code, work session, customer)
// in columns beside it. These tests hold the columns to the payload: written
// by the codec's caller, read by the database's triggers, and read once for
// the rows of a file from before the columns.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "data/local/member_point_nets.h"
#include "data/local/pos_database.h"
#include "data/local/queue_payload_keys.h"
#include "data/local/sync_queue.h"
#include "data/local/sync_queue_inspection.h"
#include "data/remote/order_json_dto.h"
#include "domain/sale/sale_document.h"
#include "pos_fixture.h"

namespace vyk {
namespace {

const SyncOwner kOwner{QStringLiteral("X"), QStringLiteral("a"), QStringLiteral("L")};

QueuePayloadKeys keysOfRow(db::SqlDatabase& database, std::int64_t id) {
    const auto rows = database.rawSelect(
        QStringLiteral("SELECT order_code, session_id, customer_id FROM sync_queue WHERE id = ?"), {id});
    if (rows.empty()) throw std::runtime_error("no queue row");
    return {rows.front().text(u"order_code"), rows.front().text(u"session_id"), rows.front().text(u"customer_id")};
}

std::string describe(const QueuePayloadKeys& keys) {
    const auto text = [](const std::optional<QString>& value) {
        return value ? '"' + value->toStdString() + '"' : std::string("null");
    };
    return text(keys.orderCode) + " " + text(keys.sessionId) + " " + text(keys.customerId);
}

class QueuePayloadKeysTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    db::PosDatabase database{dir.filePath(QStringLiteral("pos.sqlite"))};
    SyncQueue queue{database};

    /// Has the database read the row's keys from its payload again.
    QueuePayloadKeys readAgain(std::int64_t id) {
        database.execute(QStringLiteral("UPDATE sync_queue SET payload = payload WHERE id = ?"), {id});
        return keysOfRow(database, id);
    }
};

// The keys a caller gives for a document are the ones the database reads from
// the codec's text of it: a look-up by column finds what one by payload would.
TEST_F(QueuePayloadKeysTest, ADocumentsKeysAreWhatTheDatabaseReadsFromItsText) {
    struct Case {
        std::optional<QString> code;
        QString sessionId;
        QString customerId;
    };
    const Case cases[] = {
        {QStringLiteral("DH000123"), QStringLiteral("S-1"), QStringLiteral("C1")},
        {std::nullopt, QStringLiteral("0"), QString()},
        {QString(), QString(), QStringLiteral("  C 7  ")},
        {QStringLiteral("BL\"quoted\\slash\""), QStringLiteral("phiên ca"), QStringLiteral("khách/\u20ac\U0001F600")},
        {QStringLiteral("tab\there\nline"), QStringLiteral("12345"), QStringLiteral("C\u0001")},
    };
    for (const Case& c : cases) {
        SaleDocument document;
        document.id = QStringLiteral("D1");
        document.code = c.code;
        document.sessionId = c.sessionId;
        document.customerId = c.customerId;
        const QueuePayloadKeys given = QueuePayloadKeys::of(document);
        const std::int64_t id = queue.enqueueSync(SyncType::kInvoice, document.id,
                                                  OrderJsonDto::encodeToString(document), kOwner, given);
        EXPECT_EQ(keysOfRow(database, id), given) << describe(given);
        EXPECT_EQ(readAgain(id), given) << describe(given);
    }
}

// Rows queued without keys, and payloads written again, have their keys read
// by the database: text values only, nothing from a payload that is not JSON.
TEST_F(QueuePayloadKeysTest, RowsWithoutKeysAndRewrittenPayloadsAreReadByTheDatabase) {
    struct Case {
        const char* payload;
        QueuePayloadKeys keys;
    };
    const Case cases[] = {
        {R"({"orderCode":"DH1","sessionId":"S1","customerId":"C1","amount":"5"})",
         {QStringLiteral("DH1"), QStringLiteral("S1"), QStringLiteral("C1")}},
        {R"({"amount":"5"})", {}},
        {R"({"orderCode":12,"sessionId":null,"customerId":77})", {}},
        {R"({"orderCode":{"a":1},"sessionId":["S1"],"customerId":true})", {}},
        {"oops", {}},
        {R"(["DH1"])", {}},
        {R"({"customerId":"C\"2"})", {std::nullopt, std::nullopt, QStringLiteral("C\"2")}},
    };
    for (const Case& c : cases) {
        const QString payload = QString::fromUtf8(c.payload);
        const std::int64_t id = queue.enqueueSync(SyncType::kSessionOpen, QStringLiteral("E"), payload, kOwner);
        EXPECT_EQ(keysOfRow(database, id), c.keys) << c.payload;
    }

    const std::int64_t id = queue.enqueueSync(
        SyncType::kInvoice, QStringLiteral("I1"),
        QStringLiteral(R"({"orderCode":"DH1","sessionId":"S1","customerId":"local-C"})"), kOwner,
        {QStringLiteral("DH1"), QStringLiteral("S1"), QStringLiteral("local-C")});
    // As the customer upload does once the server has given the customer its id.
    database.rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = ? WHERE id = ?"),
                       {QStringLiteral(R"({"orderCode":"DH1","sessionId":"S1","customerId":"server-C"})"), id},
                       {QStringLiteral("sync_queue")});
    EXPECT_EQ(keysOfRow(database, id), (QueuePayloadKeys{QStringLiteral("DH1"), QStringLiteral("S1"),
                                                          QStringLiteral("server-C")}));
    database.rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = 'cut {' WHERE id = ?"), {id},
                       {QStringLiteral("sync_queue")});
    EXPECT_EQ(keysOfRow(database, id), QueuePayloadKeys{});
}

// The queue's questions by what a payload names are answered from the
// indexes on the columns, never by reading every row's payload.
TEST_F(QueuePayloadKeysTest, LookUpsByKeyReadTheirIndexes) {
    struct Case {
        const char* where;
        const char* index;
        std::vector<db::SqlValue> args;
    };
    const Case cases[] = {
        {"sync_status = 'PENDING' AND order_code = ? AND sync_type IN ('Order', 'Invoice')",
         "sync_queue_waiting_code",
         {QStringLiteral("DH1")}},
        {"sync_status = 'PENDING' AND session_id = ? AND sync_type IN ('Invoice', 'Order')",
         "sync_queue_waiting_session",
         {QStringLiteral("S1")}},
        {"sync_type = 'Invoice' AND customer_id = ?1 AND (sync_status = 'PENDING' OR (sync_status = 'SUCCESS' "
         "AND id > ?2))",
         "sync_queue_invoice_customer",
         {QStringLiteral("C1"), 0}},
    };
    for (const Case& c : cases) {
        QString plan;
        for (const db::ResultRow& row :
             database.rawSelect(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM sync_queue WHERE ") +
                                    QString::fromUtf8(c.where),
                                c.args))
            plan += row.text(u"detail").value_or(QString()) + u'\n';
        EXPECT_TRUE(plan.contains(QString::fromUtf8(c.index))) << c.where << "\n" << plan.toStdString();
    }
}

// A file from before the columns: its rows' keys are read once on opening,
// and the indexes that parsed each payload make way for the ones on columns.
TEST(QueuePayloadKeysUpgrade, AnOlderFileHasItsRowsKeysReadAndItsPayloadIndexesReplaced) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos.sqlite"));
    db::test::buildFixture(path, 26);
    {
        db::test::RawFile file(path);
        file.exec(QStringLiteral(
            "CREATE INDEX sync_queue_waiting_code ON sync_queue (CASE WHEN json_valid(payload) THEN "
            "json_extract(payload, '$.orderCode') END) WHERE sync_status = 'PENDING'"));
        file.exec(QStringLiteral(
            "INSERT INTO sync_queue (sync_type, entity_id, payload, sync_status, created_at, owner_account_id, "
            "owner_user_name, owner_location_id) VALUES "
            "('Order', 'O1', '{\"orderCode\":\"DH9\",\"sessionId\":\"S9\",\"customerId\":\"C9\"}', 'PENDING', 0, "
            "'X', 'a', 'L'), "
            "('Invoice', 'I1', '{\"orderCode\":\"DH9\",\"sessionId\":\"S9\",\"customerId\":\"C9\","
            "\"dispStatus\":\"1\",\"loyaltyPoints\":4}', 'PENDING', 0, 'X', 'a', 'L'), "
            "('SessionOpen', 'S9', 'not json', 'FAILED', 0, 'X', 'a', 'L'), "
            "('Invoice', 'I0', '{\"customerId\":\"C9\",\"dispStatus\":\"1\",\"loyaltyPoints\":50}', "
            "'SUCCESS', 0, 'X', 'a', 'L')"));
    }
    db::PosDatabase database(path);
    SyncQueue queue(database);
    EXPECT_EQ(keysOfRow(database, 1), (QueuePayloadKeys{QStringLiteral("DH9"), QStringLiteral("S9"),
                                                         QStringLiteral("C9")}));
    EXPECT_EQ(keysOfRow(database, 3), QueuePayloadKeys{});
    const QString indexSql =
        database.rawSelect(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'sync_queue_waiting_code'"))
            .front()
            .text(u"sql")
            .value_or(QString());
    EXPECT_FALSE(indexSql.contains(QStringLiteral("json_extract"))) << indexSql.toStdString();

    SyncQueueInspection inspection(database);
    EXPECT_TRUE(inspection.hasPendingOrderWithCode(QStringLiteral("DH9"), 2, kOwner));
    EXPECT_TRUE(inspection.hasPendingDocsOfSession(QStringLiteral("S9"), kOwner));
    MemberPointNets nets(database);
    EXPECT_EQ(nets.unsentLoyaltyNet(QStringLiteral("C9")), 4) << "the sent invoice is the server's already";
    const LoyaltyQueueMark mark = nets.loyaltyQueueMark(QStringLiteral("C9"));
    database.execute(QStringLiteral("UPDATE sync_queue SET sync_status = 'SUCCESS' WHERE id = 2"));
    EXPECT_EQ(nets.unsentLoyaltyNet(QStringLiteral("C9"), std::nullopt, mark), 4)
        << "an invoice waiting at the mark and sent after it still counts";
}

}  // namespace
}  // namespace vyk
