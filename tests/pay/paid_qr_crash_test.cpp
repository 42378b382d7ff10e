// A paid transfer across a killed process: a child process pays a sale by QR
// on a database file and dies at a checkpoint; the next start (here) finds
// each stored invoice queued once, claims what was committed and reports
// what was not.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sys/wait.h>
#include <unistd.h>

#include "../widgets/kit_test_support.h"
#include "application/pay/sale_commit.h"
#include "application/payment_qr/paid_qr_intent_journal.h"
#include "application/payment_qr/paid_qr_intent_recovery.h"
#include "core/local_sale_uploads.h"
#include "data/local/pos_database.h"
#include "data/local/result_row.h"
#include "data/repositories/local_order_repository.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

enum class CrashPoint { afterQrPaid, afterCommit, inPrint, none };

/// The child's whole life: the transfer is paid (the dialog journals it),
/// the sale is committed, the receipt printed; it dies where it is told.
[[noreturn]] void payAndDie(const QString& path, CrashPoint point) {
    auto database = std::make_shared<db::PosDatabase>(path);
    PaidQrIntentJournal journal(database);
    LocalOrderRepository orders(*database, QStringLiteral("A1"));
    LocalSaleUploads uploads(database, [] {
        Session session;
        session.accountId = QStringLiteral("A1");
        session.username = QStringLiteral("quanly");
        session.locationId = QStringLiteral("L1");
        return std::optional<Session>(session);
    });
    SaleDocument sale;
    sale.id = QStringLiteral("S1");
    sale.code = QStringLiteral("BL.261215.1.00001");
    sale.accountId = QStringLiteral("A1");
    sale.locationId = QStringLiteral("L1");
    sale.dispStatus = QStringLiteral("1");
    sale.amount = sale.payAmount = Decimal(48000);
    sale.paidQrIntentId = QStringLiteral("intent-1");
    journal.record({QStringLiteral("intent-1"), sale.id, *sale.code, 48000});
    if (point == CrashPoint::afterQrPaid) ::_exit(3);
    commitSaleDocument(uploads, orders, &journal, sale, SaleCommitKind::invoice);
    if (point == CrashPoint::afterCommit) ::_exit(3);
    // The print would run here; the claim only after it.
    if (point == CrashPoint::inPrint) ::_exit(3);
    journal.remove(QStringLiteral("intent-1"));  // claimed
    ::_exit(0);
}

int payRoadQueuedInvoices(db::PosDatabase& database) {
    return static_cast<int>(
        database.rawSelect(QStringLiteral("SELECT id FROM sync_queue WHERE sync_type = 'Invoice' AND entity_id = 'S1'"))
            .size());
}

TEST(PaidQrCrashTest, AfterAKillEachStoredInvoiceIsQueuedOnceAndItsPaidTransferClaimedOrReported) {
    struct Case {
        const char* name;
        CrashPoint point;
        int queued;
        QStringList claims;
        int orphaned;
    };
    const Case cases[] = {
        {"killed after the paid QR", CrashPoint::afterQrPaid, 0, {}, 1},
        {"killed after the commit", CrashPoint::afterCommit, 1, {QStringLiteral("intent-1>S1")}, 0},
        {"killed in the print", CrashPoint::inPrint, 1, {QStringLiteral("intent-1>S1")}, 0},
        {"not killed", CrashPoint::none, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("pos.sqlite"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) payAndDie(path, c.point);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.point == CrashPoint::none ? 0 : 3);

        // The next start.
        auto database = std::make_shared<db::PosDatabase>(path);
        EXPECT_EQ(payRoadQueuedInvoices(*database), c.queued);
        QStringList claims;
        PaidQrRecoveryServices services;
        services.journal = std::make_shared<PaidQrIntentJournal>(database);
        services.startedAt = DateTime::now().addSeconds(1);
        services.claim = [&claims](QString intentId, QString invoiceId) -> QCoro::Task<bool> {
            claims << intentId + u'>' + invoiceId;
            co_return true;
        };
        auto recovery = test::start(recoverPaidQrIntents(services));
        ASSERT_TRUE(test::waitUntil([&] { return recovery.finished(); }));
        EXPECT_EQ(claims, c.claims);
        EXPECT_EQ(recovery.value()->orphaned, c.orphaned);
        EXPECT_TRUE(services.journal->entries().empty()) << "nothing left for the start after";
        // A second start finds nothing more to do.
        claims.clear();
        auto again = test::start(recoverPaidQrIntents(services));
        ASSERT_TRUE(test::waitUntil([&] { return again.finished(); }));
        EXPECT_TRUE(claims.isEmpty());
    }
}

}  // namespace
}  // namespace vyk
