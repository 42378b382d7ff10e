// The paid-intent journal across a crash: the commit marks its entry in the
// invoice's own transaction, and the next start claims what was committed
// and reports what was not.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <stdexcept>

#include "../widgets/kit_test_support.h"
#include "application/pay/sale_commit.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/paid_qr_intent_recovery.h"
#include "core/local_sale_uploads.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/local/sync_queue_inspection.h"
#include "data/repositories/local_order_repository.h"
#include "domain/log.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

/// Uploads whose queue write fails after the local write ran, inside the
/// same transaction.
class FailingQueueUploads : public LocalSaleUploads {
public:
    // The base is constructed before the member, so it takes its copy of the pointer first and
    // only then is the parameter moved into _db. The session source answers nullopt; the override
    // below needs no session.
    FailingQueueUploads(std::shared_ptr<db::PosDatabase> database)
        : LocalSaleUploads(database, [] { return std::optional<Session>(); }), _db(std::move(database)) {}
    // Runs the caller's local write and then throws from inside the transaction callback. The
    // order matters: thrown any earlier, there would be nothing written to roll back and the test
    // would prove nothing.
    void enqueueInvoice(SaleDocument&, const LocalWrite& localWrite) override {
        _db->transaction([&] {
            localWrite();
            throw std::runtime_error("disk full");
        });
    }

private:
    std::shared_ptr<db::PosDatabase> _db;
};

// A function-local static, because the log sink is a plain function and cannot capture a list. It
// outlives each test, so a test clears it before it installs the sink.
QStringList& recoveryErrors() {
    static QStringList lines;
    return lines;
}

// Keeps error messages only, so the number of lines equals the number of errors reported while the
// sink was installed.
void recoveryLogSink(log::Level level, const QString&, const QString& message, const QString&) {
    if (level == log::Level::Error) recoveryErrors() << message;
}

class PaidQrRecoveryTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // The code ends in the last character of the id, so S1 gets BL.261215.1.00001 and S2 gets
    // BL.261215.1.00002. Ids within one test must differ in that character to keep the codes
    // apart.
    SaleDocument paidSale(const QString& id, const QString& intentId) {
        SaleDocument document;
        document.id = id;
        document.code = QStringLiteral("BL.261215.1.0000") + id.right(1);
        document.accountId = QStringLiteral("A1");
        document.dispStatus = QStringLiteral("1");
        document.paidQrIntentId = intentId;
        return document;
    }

    // Sorted by id, so the list can be compared as a whole whatever order the rows were written
    // in.
    QStringList storedIds() {
        QStringList ids;
        for (const auto& row : database->rawSelect(QStringLiteral("SELECT order_id FROM orders ORDER BY order_id"))) {
            ids << row.text(u"order_id").value_or(QString());
        }
        return ids;
    }

    // Declared first because the members below depend on it in turn: the database opens a file in
    // this directory, and the journal and the orders use that database. Destruction runs in
    // reverse, so the directory goes last.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
    PaidQrIntentJournal journal{database};
    LocalOrderRepository orders{*database, QStringLiteral("A1")};
    const DateTime paidAt = *DateTime::local(2026, 12, 15, 9, 0, 0);
};

TEST_F(PaidQrRecoveryTest, TheCommitMarksTheEntryAndAFailedCommitMarksNothing) {
    journal.record({QStringLiteral("I1"), QStringLiteral("S1"), QStringLiteral("BL1"), 50000}, paidAt);
    journal.record({QStringLiteral("I2"), QStringLiteral("S2"), QStringLiteral("BL2"), 70000}, paidAt);

    LocalSaleUploads uploads(database, [] {
        Session session;
        session.accountId = QStringLiteral("A1");
        session.username = QStringLiteral("quanly");
        return std::optional<Session>(session);
    });
    // The intent id carried by the sale is what ties the commit to its journal entry; the invoice
    // id S1 is what the entry is then marked with.
    SaleDocument stored = paidSale(QStringLiteral("S1"), QStringLiteral("I1"));
    commitSaleDocument(uploads, orders, &journal, stored, SaleCommitKind::invoice);

    // Works on the same database as the good commit, so a leftover order row or mark from the
    // failed one would show in the checks below.
    FailingQueueUploads failing(database);
    SaleDocument lost = paidSale(QStringLiteral("S2"), QStringLiteral("I2"));
    EXPECT_THROW(commitSaleDocument(failing, orders, &journal, lost, SaleCommitKind::invoice), std::runtime_error);

    const auto entries = journal.entries();
    // A commit marks its entry but does not remove it, so both are still here: I1 with its
    // invoice, I2 without one.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].committedInvoiceId, QStringLiteral("S1"));
    EXPECT_EQ(entries[1].committedInvoiceId, std::nullopt) << "rolled back with the invoice";
    EXPECT_EQ(storedIds(), QStringList{QStringLiteral("S1")});
}

TEST_F(PaidQrRecoveryTest, TheNextStartClaimsCommittedIntentsAndReportsThoseWithoutAnInvoice) {
    struct Entry {
        const char* intent;
        std::optional<QString> committedTo;
        bool claimAnswers;
        int secondsAfterStart;  // negative: an earlier run
        bool staysInJournal;
    };
    // Rows stand in order of time, which the comparisons of claims and of remaining entries rely
    // on. The last two were recorded after the start, one with an invoice and one without, and
    // both must be left alone.
    const std::vector<Entry> table = {
        {"claimed", QStringLiteral("S1"), true, -60, false},
        {"claim-fails-again", QStringLiteral("S2"), false, -50, true},
        {"no-invoice", std::nullopt, true, -40, false},
        {"this-run", QStringLiteral("S4"), true, 5, true},
        {"this-run-unsaved", std::nullopt, true, 6, true},
    };
    // The dividing line between runs: 9:02:00 here, so the entry at -60 was recorded at 9:01:00
    // and belongs to an earlier run, while the one at 5 was recorded at 9:02:05 and belongs to
    // this one.
    const DateTime startedAt = paidAt.addSeconds(120);
    for (const Entry& e : table) {
        const QString intent = QString::fromLatin1(e.intent);
        journal.record({intent, QStringLiteral("D-") + intent, QStringLiteral("REF"), 10000},
                       startedAt.addSeconds(e.secondsAfterStart));
        if (e.committedTo) journal.markCommitted(intent, *e.committedTo);
    }

    QStringList claims;
    PaidQrRecoveryServices services;
    services.journal = std::make_shared<PaidQrIntentJournal>(database);
    services.startedAt = startedAt;
    services.claim = [&](QString intentId, QString invoiceId) -> QCoro::Task<bool> {
        claims << intentId + u'>' + invoiceId;
        // A false answer means the claim did not go through; the entry must then stay for a later
        // start.
        co_return intentId != QStringLiteral("claim-fails-again");
    };
    recoveryErrors().clear();
    log::setSink(&recoveryLogSink);
    auto pending = test::start(recoverPaidQrIntents(services));
    const bool done = test::waitUntil([&] { return pending.finished(); });
    // Taken out before the assertion, since a failing ASSERT returns from the test at once and
    // would leave the sink installed for the tests after it.
    log::setSink(nullptr);
    ASSERT_TRUE(done);

    // The committed intent of this run, this-run>S4, is missing on purpose: its claim is not the
    // recovery's business.
    EXPECT_EQ(claims, (QStringList{QStringLiteral("claimed>S1"), QStringLiteral("claim-fails-again>S2")}));
    EXPECT_EQ(pending.value()->claimed, 1);
    EXPECT_EQ(pending.value()->kept, 1);
    EXPECT_EQ(pending.value()->orphaned, 1);
    // One error for the orphaned intent alone; the failed claim is counted as kept and logs no
    // error.
    ASSERT_EQ(recoveryErrors().size(), 1);
    EXPECT_TRUE(recoveryErrors()[0].contains(QStringLiteral("intent=no-invoice document=D-no-invoice")))
        << recoveryErrors()[0].toStdString();
    QStringList left;
    for (const auto& entry : journal.entries()) left << entry.intent.intentId;
    QStringList expected;
    for (const Entry& e : table) {
        if (e.staysInJournal) expected << QString::fromLatin1(e.intent);
    }
    EXPECT_EQ(left, expected);
}

}  // namespace
}  // namespace vyk
