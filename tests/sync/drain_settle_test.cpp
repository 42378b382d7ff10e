#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <nlohmann/json.hpp>

#include "data/local/queue_payload.h"
#include "domain/json.h"
#include "engine_fixture.h"

namespace vyk::test {
namespace {

class DrainSettleTest : public EngineFixture {
protected:
    /// Runs the event loop until `done` holds, for at most 5 s.
    static bool runUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    }

    /// Starts a drain of I1 and I2 whose second request hangs until the test
    /// opens the gate; returns once it hangs, I1 accepted.
    QCoro::Task<SyncPushResult> startDrainHangingOnTheSecondInvoice() {
        queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00001")));
        queue(SyncType::kInvoice, document(QStringLiteral("I2"), QStringLiteral("BL.250131.7.00002")));
        invoices->documents.script.push_back([this](const SaleDocument& invoice) {
            invoices->documents.gate.close();
            return SaveResult{.ok = true, .remoteId = QStringLiteral("R-1"), .remoteCode = invoice.code};
        });
        engine->start();
        auto drain = engine->pushPending(true);
        EXPECT_TRUE(runUntil([this] { return invoices->documents.gate.waiting() == 1; }));
        return drain;
    }

    int rowCount(const QString& entityId) {
        int n = 0;
        for (const auto& row : rows()) n += row.entityId == entityId ? 1 : 0;
        return n;
    }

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

// Accepted invoices are settled in batches; whatever asks after them in the
// same pass finds them settled: a shift's closing waits for its documents, and
// an invoice naming another one's code as its source waits for it.
TEST_F(DrainSettleTest, HeldSettlesAreCommittedBeforeWhatAsksAfterThem) {
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00001")));
    queue(SyncType::kInvoice, document(QStringLiteral("I2"), QStringLiteral("DH.250131.7.00003")));
    SaleDocument named = document(QStringLiteral("I3"), QStringLiteral("BL.250131.7.00004"));
    named.refTransactionCode = QStringLiteral("DH.250131.7.00003");
    queue(SyncType::kInvoice, named);
    queueSession(SyncType::kSessionClose, QStringLiteral("S1"), QStringLiteral("500000"));

    const SyncPushResult result = push(true);

    EXPECT_EQ(result.pushed, 4);
    for (const auto& row : rows()) {
        EXPECT_EQ(row.syncStatus, SyncStatus::kSuccess) << row.entityId.toStdString();
        EXPECT_FALSE(row.lastError.has_value()) << row.entityId.toStdString();
    }
    EXPECT_EQ(sessions->closed.size(), 1u);
}

// Listeners of an adopted code read the settled row and document, also in a
// drain longer than one batch.
TEST_F(DrainSettleTest, ListenersHearAnAdoptedCodeOnceItIsStored) {
    constexpr int kInvoices = 45;
    int heard = 0;
    QObject::connect(&engine->events(), &SyncHub::invoiceCodeAdopted, [&](const InvoiceCodeAdopted& event) {
        ++heard;
        EXPECT_EQ(rowOf(SyncType::kInvoice, event.entityId).syncStatus, SyncStatus::kSuccess);
        EXPECT_EQ(stored(event.entityId)->remoteId, event.remoteId);
    });
    for (int i = 0; i < kInvoices; ++i) {
        queue(SyncType::kInvoice, document(QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0')),
                                           QStringLiteral("BL.250131.7.%1").arg(i + 1, 5, 10, QLatin1Char('0'))));
    }

    EXPECT_EQ(push(true).pushed, kInvoices);
    EXPECT_EQ(heard, kInvoices);
}

// A held settle does not wait for a slow request behind it.
TEST_F(DrainSettleTest, HeldSettleIsCommittedWhileTheNextRequestHangs) {
    auto drain = startDrainHangingOnTheSecondInvoice();

    EXPECT_TRUE(runUntil(
        [this] { return rowOf(SyncType::kInvoice, QStringLiteral("I1")).syncStatus == SyncStatus::kSuccess; }));
    EXPECT_EQ(stored(QStringLiteral("I1"))->remoteId, QStringLiteral("R-1"));

    invoices->documents.gate.open();
    EXPECT_EQ(awaitTask(std::move(drain)).value->pushed, 2);
}

// A document queued again while its earlier row's settle is held meets that
// row as sent: it stays in the queue as "SUCCESS" beside the new row.
TEST_F(DrainSettleTest, QueueingAgainCommitsTheHeldSettleFirst) {
    auto drain = startDrainHangingOnTheSecondInvoice();

    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00001")));

    EXPECT_EQ(rowCount(QStringLiteral("I1")), 2);
    EXPECT_EQ(rows().front().syncStatus, SyncStatus::kSuccess);
    invoices->documents.gate.open();
    EXPECT_EQ(awaitTask(std::move(drain)).value->pushed, 2);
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
