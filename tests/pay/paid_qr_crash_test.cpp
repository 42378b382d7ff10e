// A paid transfer across a killed process: a child process pays a sale by QR
// on a database file and dies at a checkpoint; the next start (here) finds
// each stored invoice queued once, claims what was committed and reports
// what was not, and its upload lands each committed invoice on the demo
// store once.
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
#include "data/remote/v3/auth_gateway_v3.h"
#include "data/remote/v3/invoice_gateway_v3.h"
#include "data/remote/v3/order_gateway_v3.h"
#include "data/remote/v3/pos_session_gateway_v3.h"
#include "data/remote/v3/util_gateway_v3.h"
#include "data/sync/sync_engine.h"
#include "domain/json.h"
#include "domain/sale/sale_document.h"
#include "remote/v3_gateway_fixture.h"
#include "support/demo/demo_store.h"
#include "support/fake_event_loop.h"

namespace vyk {
namespace {

using test::awaitTask;

enum class CrashPoint { afterQrPaid, afterCommit, inPrint, none };

/// The child's whole life: the transfer is paid (the dialog journals it),
/// the sale is committed, the receipt printed; it dies where it is told.
/// Where the child sells: the account, location and store it signed in to.
struct CrashChildPlace {
    QString accountId = QStringLiteral("A1");
    QString accountNo;
    QString locationId = QStringLiteral("L1");
    QString storeId;
    QString userName = QStringLiteral("quanly");
    QString saleId = QStringLiteral("S1");
    int codeNumber = 1;
};

[[noreturn]] void payAndDie(const QString& path, CrashPoint point, const CrashChildPlace& place = {}) {
    auto database = std::make_shared<db::PosDatabase>(path);
    PaidQrIntentJournal journal(database);
    LocalOrderRepository orders(*database, place.accountId);
    LocalSaleUploads uploads(database, [place] {
        Session session;
        session.accountId = place.accountId;
        session.accountNo = place.accountNo;
        session.username = place.userName;
        session.locationId = place.locationId;
        return std::optional<Session>(session);
    });
    SaleDocument sale;
    sale.id = place.saleId;
    sale.code = QStringLiteral("BL.261215.1.%1").arg(place.codeNumber, 5, 10, QLatin1Char('0'));
    sale.accountId = place.accountId;
    sale.accountNo = place.accountNo;
    sale.locationId = place.locationId;
    sale.storeId = place.storeId;
    sale.posToken = 7;
    sale.quantity = Decimal(1);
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

int payRoadQueuedInvoices(db::PosDatabase& database, const QString& id = QStringLiteral("S1")) {
    return static_cast<int>(
        database.rawSelect(QStringLiteral("SELECT id FROM sync_queue WHERE sync_type = 'Invoice' AND entity_id = ?"), {id})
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

/// The same child against the demo store on 127.0.0.1: after the restart the
/// queue's upload lands each committed invoice on the store once, also when
/// the process had died after the store took it but before the row was marked.
class PaidQrCrashDemoStoreTest : public test::V3GatewayTest {
protected:
    /// Signs in as the store's owner: where the child sells.
    CrashChildPlace signIn() {
        AuthGatewayV3 auth(client);
        const auto sign = store.signIn();
        const auto session = awaitTask(auth.login(Credentials{
                                           .domain = sign.domain, .userName = sign.userName, .password = sign.password}))
                                 .value;
        EXPECT_TRUE(session);
        if (!session) return {};
        token.set(session->accessToken);
        const auto locations = awaitTask(auth.getLocations(session->accountId, session->userId)).value;
        EXPECT_TRUE(locations && !locations->empty());
        const auto stores = awaitTask(auth.getStores(session->accountId, locations->front().locationId)).value;
        EXPECT_TRUE(stores && !stores->empty());
        userName = session->userName;
        return CrashChildPlace{session->accountId, session->accountNo, locations->front().locationId,
                               stores->front().storeId, session->userName};
    }
    /// A start of the terminal: its upload engine drains the queue once.
    void restartAndDrain(const std::shared_ptr<db::PosDatabase>& database, const CrashChildPlace& place) {
        SyncEngine::Dependencies deps;
        deps.database = database;
        deps.orders = std::make_shared<OrderGatewayV3>(client);
        deps.invoices = std::make_shared<InvoiceGatewayV3>(client);
        deps.util = std::make_shared<UtilGatewayV3>(client);
        deps.sessions = std::make_shared<PosSessionGatewayV3>(client);
        const PosIdentity at{.accountId = place.accountId,
                             .accountNo = place.accountNo,
                             .locationId = place.locationId,
                             .deviceName = QStringLiteral("Quầy 1")};
        deps.identityOf = [at] { return at; };
        deps.userNameOf = [name = userName] { return name; };
        deps.posTokenOf = []() -> QCoro::Task<std::int64_t> { co_return 7; };
        deps.interval = std::chrono::hours(1);
        deps.outcomeWait = std::chrono::milliseconds(500);
        auto engine = SyncEngine::create(std::move(deps));
        const auto result = awaitTask(engine->pushPending(true, true), std::chrono::seconds(20));
        EXPECT_TRUE(result.finished);
        if (result.value) {
            EXPECT_FALSE(result.value->lastError) << result.value->lastError->toStdString();
            lastPushed = result.value->pushed;
        }
        engine->stop();
    }
    int onTheStore(const QString& localId) {
        int count = 0;
        for (const Json& invoice : store.invoices()) {
            const QString origin = json::textOr(json::member(invoice, "origin_invoice_code"));
            if (origin == localId) ++count;
        }
        return count;
    }

    test::DemoStore store{service, test::DemoStore::builtInSeed()};
    QString userName;
    int lastPushed = 0;
};

TEST_F(PaidQrCrashDemoStoreTest, AfterAKillTheUploadAtTheNextStartLandsTheInvoiceOnce) {
    const CrashChildPlace place = signIn();
    ASSERT_FALSE(place.locationId.isEmpty());
    struct Case {
        const char* name;
        CrashPoint point;
        int onStore;
    };
    const Case cases[] = {
        {"killed after the paid QR", CrashPoint::afterQrPaid, 0},
        {"killed after the commit", CrashPoint::afterCommit, 1},
        {"killed in the print", CrashPoint::inPrint, 1},
        {"not killed", CrashPoint::none, 1},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sale of its own each time: the store keeps what earlier cases sent.
        CrashChildPlace here = place;
        here.codeNumber = ++number;
        here.saleId = QStringLiteral("CRASH-%1").arg(number);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("pos.sqlite"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) payAndDie(path, c.point, here);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));

        auto database = std::make_shared<db::PosDatabase>(path);
        restartAndDrain(database, place);
        EXPECT_EQ(onTheStore(here.saleId), c.onStore) << lastPushed << " pushed";
        if (c.onStore == 0) continue;
        // Died after the store took it, before the row was marked sent: the
        // next start sends it again under the same id, and the store keeps one.
        database->execute(QStringLiteral("UPDATE sync_queue SET sync_status = 'PENDING', synced_at = NULL, "
                                         "next_attempt_at = NULL WHERE sync_type = 'Invoice' AND entity_id = ?"),
                          {here.saleId});
        restartAndDrain(database, place);
        EXPECT_EQ(lastPushed, 1) << "sent again";
        EXPECT_EQ(onTheStore(here.saleId), 1);
        EXPECT_EQ(payRoadQueuedInvoices(*database, here.saleId), 1) << "one queue row";
    }
}

}  // namespace
}  // namespace vyk
