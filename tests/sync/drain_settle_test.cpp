#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/local/queue_payload.h"
#include "domain/json.h"
#include "engine_fixture.h"

namespace vyk::test {
namespace {

class DrainSettleTest : public EngineFixture {
protected:
    QString storedText(const QString& id) {
        return database->rawSelect(QStringLiteral("SELECT payload FROM orders WHERE order_id = ?"), {id})
            .front()
            .text(u"payload")
            .value_or(QString());
    }
};

// Settling writes the server's id and code into the stored document by
// patching its JSON: the queued text and the stored text are usually the
// same, but a document changed after it was queued must keep the change.
TEST_F(DrainSettleTest, SettlePatchesTheStoredDocumentAsItIsNow) {
    struct Case {
        const char* name;
        bool changedAfterQueueing;
    };
    for (const Case& c : {Case{"unchanged", false}, Case{"changed after queueing", true}}) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("I-%1").arg(c.changedAfterQueueing);
        const QString code = QStringLiteral("BL.250131.7.0000%1").arg(c.changedAfterQueueing);
        invoices->documents.renameCodes[code] = code + QStringLiteral("9");
        queue(SyncType::kInvoice, document(id, code));
        if (c.changedAfterQueueing) {
            SaleDocument changed = *stored(id);
            changed.invoiceNote = QStringLiteral("ghi chú sau khi in");
            LocalOrderRepository(*database, identity.accountId).save(changed);
        }
        Json expected = QueuePayload::decodeObject(storedText(id));
        expected["remoteId"] = json::fromQString(QStringLiteral("R-") + code + QStringLiteral("9"));
        expected["orderCode"] = json::fromQString(code + QStringLiteral("9"));

        EXPECT_EQ(push().pushed, 1);

        EXPECT_EQ(storedText(id), QueuePayload::encode(expected));
        EXPECT_EQ(stored(id)->invoiceNote, c.changedAfterQueueing ? QStringLiteral("ghi chú sau khi in") : QString());
    }
}

/// The plan's lines of the drain's page query.
QStringList pagePlan(db::PosDatabase& database, std::optional<std::int64_t> afterId) {
    const SyncOwner owner{QStringLiteral("X"), QStringLiteral("a"), QStringLiteral("L")};
    const db::SqlExpr page = SyncQueue::pendingPage(DateTime::now(), owner, afterId);
    QStringList lines;
    for (const auto& row : database.rawSelect(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM sync_queue WHERE ") +
                                                  page.sql() + QStringLiteral(" ORDER BY id ASC"),
                                              page.args())) {
        lines << row.text(u"detail").value_or(QString());
    }
    return lines;
}

// A page is read in id order from an index, not by sorting every waiting row,
// also on a file made before that index existed.
TEST(DrainPageIndexTest, PagesReadInIdOrderAlsoOnAnOlderFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pos.sqlite"));
    {
        db::PosDatabase older(path);
        SyncQueue made(older);
        older.execute(QStringLiteral("DROP INDEX sync_queue_pending_order"));
    }
    db::PosDatabase database(path);
    SyncQueue queue(database);
    for (const std::optional<std::int64_t> afterId : {std::optional<std::int64_t>(), std::optional<std::int64_t>(40)}) {
        const QStringList plan = pagePlan(database, afterId);
        EXPECT_TRUE(plan.filter(QStringLiteral("sync_queue_pending_order")).size() == 1)
            << plan.join(u'\n').toStdString();
        EXPECT_TRUE(plan.filter(QStringLiteral("TEMP B-TREE")).isEmpty()) << plan.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace vyk::test
