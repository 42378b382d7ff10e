#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/remote/http_error.h"
#include "data/sync/sync_backoff.h"
#include "engine_fixture.h"

namespace vyk::test {
namespace {

using ::testing::ElementsAre;

HttpError httpFailure(HttpErrorKind kind, int status = 0, const Json& body = Json()) {
    std::optional<HttpResponse> response;
    if (status != 0) {
        HttpResponse reply;
        reply.statusCode = status;
        reply.dataKind = HttpResponse::DataKind::json;
        reply.json = std::make_shared<const Json>(body);
        response = reply;
    }
    return HttpError(kind, QStringLiteral("failed"), HttpRequest{}, response);
}

class DrainPassTest : public EngineFixture {
protected:
    /// Order O1 (which the service refuses for now) and invoice I1 made from it.
    void queueInvoiceOfRefusedOrder() {
        orders->documents.script.push_back(refuse(QStringLiteral("pos_error_server_unavailable")));
        queue(SyncType::kOrder, document(QStringLiteral("O1"), QStringLiteral("DH.250131.7.00003")));
        SaleDocument invoice = document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00001"));
        invoice.refTransactionCode = QStringLiteral("DH.250131.7.00003");
        queue(SyncType::kInvoice, invoice);
    }
};

TEST_F(DrainPassTest, InvoiceReachesServerOnceAndAdoptsItsCode) {
    invoices->documents.renameCodes[QStringLiteral("BL.250131.7.00001")] = QStringLiteral("BL.250131.7.00099");
    std::vector<InvoiceCodeAdopted> heard;
    QObject::connect(&engine->events(), &SyncHub::invoiceCodeAdopted,
                     [&](const InvoiceCodeAdopted& event) { heard.push_back(event); });
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00001")));

    const SyncPushResult result = push();

    EXPECT_EQ(result.pushed, 1);
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).syncStatus, SyncStatus::kSuccess);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].remoteId, QStringLiteral("R-BL.250131.7.00099"));
    EXPECT_EQ(stored(QStringLiteral("I1"))->code, QStringLiteral("BL.250131.7.00099"));
    EXPECT_EQ(stored(QStringLiteral("I1"))->remoteId, QStringLiteral("R-BL.250131.7.00099"));
    EXPECT_TRUE(push().idle);
    EXPECT_EQ(invoices->documents.calls.size(), 1u);
}

TEST_F(DrainPassTest, RefusedSessionOpeningHoldsItsDocumentsAndItsClosing) {
    sessions->script.push_back(SaveResult{.ok = false, .message = QStringLiteral("pos_error_server_unavailable")});
    queueSession(SyncType::kSessionOpen, QStringLiteral("S1"), QStringLiteral("100000"));
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    queueSession(SyncType::kSessionClose, QStringLiteral("S1"), QStringLiteral("250000"));

    const SyncPushResult result = push();

    EXPECT_EQ(result.failed, 1);
    EXPECT_THAT(sessions->opened, ElementsAre(QStringLiteral("100000")));
    EXPECT_TRUE(sessions->closed.empty());
    EXPECT_TRUE(invoices->documents.calls.empty());
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).lastError,
              QStringLiteral("pos_error_waiting_session_order"));
    EXPECT_EQ(rowOf(SyncType::kSessionClose, QStringLiteral("S1")).lastError,
              QStringLiteral("pos_error_waiting_session_order"));
}

TEST_F(DrainPassTest, OpeningBehindAScheduledRowWaitsWithItsDocuments) {
    queue(SyncType::kInvoice, document(QStringLiteral("I0"), QStringLiteral("BL.0"), QStringLiteral("S0")));
    shape(rowOf(SyncType::kInvoice, QStringLiteral("I0")).id, SyncStatus::kPending, 1, clock.addSeconds(60));
    queueSession(SyncType::kSessionOpen, QStringLiteral("S1"), QStringLiteral("0"));
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));

    push();

    EXPECT_TRUE(sessions->opened.empty());
    EXPECT_TRUE(invoices->documents.calls.empty());
    EXPECT_EQ(rowOf(SyncType::kSessionOpen, QStringLiteral("S1")).lastError,
              QStringLiteral("pos_error_waiting_session_order"));
}

TEST_F(DrainPassTest, OrderRenamedByServerReachesTheInvoiceMadeFromIt) {
    orders->documents.renameCodes[QStringLiteral("DH.250131.7.00003")] = QStringLiteral("DH.250131.7.00009");
    queue(SyncType::kOrder, document(QStringLiteral("O1"), QStringLiteral("DH.250131.7.00003")));
    SaleDocument invoice = document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00001"));
    invoice.refTransactionCode = QStringLiteral("DH.250131.7.00003");
    queue(SyncType::kInvoice, invoice);

    push();

    ASSERT_EQ(invoices->documents.calls.size(), 1u);
    EXPECT_EQ(invoices->documents.calls[0].refTransactionCode, QStringLiteral("DH.250131.7.00009"));
    EXPECT_EQ(stored(QStringLiteral("I1"))->refTransactionCode, QStringLiteral("DH.250131.7.00009"));
}

TEST_F(DrainPassTest, InvoiceWaitsForItsUnsentOrderAndFailedInvoiceTakesTheNewOrderCode) {
    queueInvoiceOfRefusedOrder();

    push();
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).lastError,
              QStringLiteral("pos_error_waiting_source_order"));
    EXPECT_TRUE(invoices->documents.calls.empty());

    // The invoice row parked meanwhile; the order goes up under a new code.
    shape(rowOf(SyncType::kInvoice, QStringLiteral("I1")).id, SyncStatus::kFailed, 5);
    orders->documents.renameCodes[QStringLiteral("DH.250131.7.00003")] = QStringLiteral("DH.250131.7.00009");
    clock = clock.addSeconds(60);
    push();
    const auto row = rowOf(SyncType::kInvoice, QStringLiteral("I1"));
    EXPECT_EQ(OrderJsonDto::decode(row.payload).refTransactionCode, QStringLiteral("DH.250131.7.00009"));
    EXPECT_EQ(stored(QStringLiteral("I1"))->refTransactionCode, QStringLiteral("DH.250131.7.00009"));
}

TEST_F(DrainPassTest, InvoiceWaitsForItsUnsentOrderWhateverTheSpacingOfItsPayload) {
    // The pass skips decoding payloads that plainly name no source order; a
    // payload not written compactly must still be decoded and wait.
    queueInvoiceOfRefusedOrder();
    const auto row = rowOf(SyncType::kInvoice, QStringLiteral("I1"));
    QString spaced = row.payload;
    spaced.replace(QStringLiteral("\"refTransactionCode\":"), QStringLiteral("\"refTransactionCode\" : "));
    ASSERT_NE(spaced, row.payload);
    database->rawUpdate(QStringLiteral("UPDATE sync_queue SET payload = ? WHERE id = ?"), {spaced, row.id},
                        {QStringLiteral("sync_queue")});

    push();
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I1")).lastError,
              QStringLiteral("pos_error_waiting_source_order"));
    EXPECT_TRUE(invoices->documents.calls.empty());
}

TEST_F(DrainPassTest, CancellationUsesTheOrderIdLearnedInThePassAndWaitsForAnUnsentOrder) {
    queue(SyncType::kOrder, document(QStringLiteral("O1"), QStringLiteral("DH.1")));
    queue(SyncType::kOrderCancel, document(QStringLiteral("O1"), QStringLiteral("DH.1")));
    push();
    ASSERT_EQ(orders->cancelled.size(), 1u);
    EXPECT_EQ(orders->cancelled[0].remoteId, QStringLiteral("R-DH.1"));

    orders->documents.script.push_back(refuse(QStringLiteral("busy")));
    queue(SyncType::kOrder, document(QStringLiteral("O2"), QStringLiteral("DH.2")));
    queue(SyncType::kOrderCancel, document(QStringLiteral("O2"), QStringLiteral("DH.2")));
    push();
    EXPECT_EQ(orders->cancelled.size(), 1u);
    EXPECT_EQ(rowOf(SyncType::kOrderCancel, QStringLiteral("O2")).lastError,
              QStringLiteral("pos_error_waiting_source_order"));
}

TEST_F(DrainPassTest, Unauthorised401EndsThePassAndKeepsTheAttempts) {
    invoices->documents.script.push_back(
        raise(httpFailure(HttpErrorKind::badResponse, 401, Json{{"code", "token_expired"}})));
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    queue(SyncType::kInvoice, document(QStringLiteral("I2"), QStringLiteral("BL.2")));

    const SyncPushResult result = push();

    EXPECT_TRUE(result.authRequired);
    EXPECT_EQ(result.lastError, QStringLiteral("pos_error_auth_expired"));
    const auto first = rowOf(SyncType::kInvoice, QStringLiteral("I1"));
    EXPECT_EQ(first.syncStatus, SyncStatus::kPending);
    EXPECT_EQ(first.attempts, 0);
    EXPECT_EQ(first.lastError, QStringLiteral("pos_error_auth_expired"));
    EXPECT_EQ(invoices->documents.calls.size(), 1u);
}

TEST_F(DrainPassTest, NetworkFailureOnTheThirdRowEndsThePass) {
    for (int i = 1; i <= 4; ++i)
        queue(SyncType::kInvoice, document(QStringLiteral("I%1").arg(i), QStringLiteral("BL.%1").arg(i)));
    const auto accept = [](const SaleDocument& d) {
        return SaveResult{.ok = true, .remoteId = QStringLiteral("R-") + *d.code};
    };
    invoices->documents.script.assign({accept, accept, raise(httpFailure(HttpErrorKind::connectionError))});

    const SyncPushResult result = push();

    EXPECT_FALSE(result.offline);
    EXPECT_EQ(result.pushed, 2);
    EXPECT_EQ(result.lastError, QStringLiteral("pos_error_network_unavailable"));
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I3")).attempts, 1);
    EXPECT_EQ(rowOf(SyncType::kInvoice, QStringLiteral("I4")).attempts, 0);
    EXPECT_EQ(invoices->documents.calls.size(), 3u);
}

TEST_F(DrainPassTest, DrainAllReadsPagesOfTwentyTwentyAndFive) {
    for (int i = 1; i <= 45; ++i)
        queue(SyncType::kInvoice,
              document(QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("BL.%1").arg(i)));
    EXPECT_EQ(push().pushed, 20);
    EXPECT_EQ(push(true).pushed, 25);
    EXPECT_TRUE(push(true).idle);
}

TEST_F(DrainPassTest, ManualSyncRunsFurtherPassesWhileRowsComeBack) {
    for (int i = 1; i <= 5; ++i)
        queue(SyncType::kInvoice, document(QStringLiteral("I%1").arg(i), QStringLiteral("BL.%1").arg(i)));
    const auto duplicateId = [](const SaleDocument&) { return SaveResult{.ok = false, .duplicateId = true}; };
    const auto accept = [](const SaleDocument& d) {
        return SaveResult{.ok = true, .remoteId = QStringLiteral("R-") + *d.code};
    };
    invoices->documents.script.assign({accept, accept, accept, duplicateId, duplicateId});

    const SyncPushResult result = push(true, true);

    EXPECT_EQ(result.pushed, 5);
    EXPECT_EQ(result.requeued, 0);
    EXPECT_FALSE(result.idle);
    EXPECT_TRUE(stored(QStringLiteral("NEW1")).has_value());
    EXPECT_FALSE(stored(QStringLiteral("I4")).has_value());
}

TEST_F(DrainPassTest, ManualSyncStopsAfterAnOfflinePass) {
    util->online = false;
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    const SyncPushResult result = push(true, true);
    EXPECT_TRUE(result.offline);
    EXPECT_EQ(util->pings, 1);
}

TEST_F(DrainPassTest, DuplicateCodeReseedsPastTheServersHighestCodeOfTheDay) {
    for (const char* code : {"BL.250131.7.00041", "BL.250131.7.00007", "BL.250130.7.00090", "BL.250131.7.ABCDE"}) {
        SaleDocument existing = document(QString::fromUtf8(code), QString::fromUtf8(code));
        invoices->documents.stored[*existing.code] = existing;
    }
    database->nextTransactionCode(QStringLiteral("L"), QStringLiteral("BL.250131.7."), 11);  // counter 12
    invoices->documents.script.push_back(
        [](const SaleDocument&) { return SaveResult{.ok = false, .duplicateCode = true}; });
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00012")));

    const SyncPushResult result = push();

    EXPECT_EQ(result.requeued, 1);
    const auto row = rowOf(SyncType::kInvoice, QStringLiteral("I1"));
    EXPECT_EQ(OrderJsonDto::decode(row.payload).code, QStringLiteral("BL.250131.7.00042"));
    EXPECT_EQ(row.lastError, QStringLiteral("pos_error_duplicate_code_regenerated"));
    EXPECT_EQ(database->peekTransactionCode(QStringLiteral("L"), QStringLiteral("BL.250131.7.")), 43);
}

TEST_F(DrainPassTest, DuplicateCodeFallsBackToALocalSkipWhenTheCounterIsAhead) {
    SaleDocument existing = document(QStringLiteral("E"), QStringLiteral("BL.250131.7.00041"));
    invoices->documents.stored[*existing.code] = existing;
    database->nextTransactionCode(QStringLiteral("L"), QStringLiteral("BL.250131.7."), 49);  // counter 50
    invoices->documents.script.push_back(
        [](const SaleDocument&) { return SaveResult{.ok = false, .duplicateCode = true}; });
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.250131.7.00050")));
    shape(rowOf(SyncType::kInvoice, QStringLiteral("I1")).id, SyncStatus::kPending, 2);

    push();

    // attempts 2: the counter jumps by 100 (skip 99).
    EXPECT_EQ(OrderJsonDto::decode(rowOf(SyncType::kInvoice, QStringLiteral("I1")).payload).code,
              QStringLiteral("BL.250131.7.00150"));
}

TEST_F(DrainPassTest, DuplicatesAtTheLimitFailForGood) {
    struct Case {
        bool duplicateId;
        const char* reason;
    };
    for (const Case& c :
         {Case{true, "pos_error_duplicate_id_persists"}, Case{false, "pos_error_duplicate_code_persists"}}) {
        const QString id = QString::fromUtf8(c.reason);
        invoices->documents.script.push_back([c](const SaleDocument&) {
            return SaveResult{.ok = false, .duplicateId = c.duplicateId, .duplicateCode = !c.duplicateId};
        });
        queue(SyncType::kInvoice, document(id, id));
        shape(rowOf(SyncType::kInvoice, id).id, SyncStatus::kPending, 4);
        push();
        const auto row = rowOf(SyncType::kInvoice, id);
        EXPECT_EQ(row.syncStatus, SyncStatus::kFailed) << c.reason;
        EXPECT_EQ(row.lastError, id);
        EXPECT_FALSE(row.nextAttemptAt.has_value());
    }
}

TEST_F(DrainPassTest, PermissionRefusalAtAnotherStoreNamesTheStoreAndUser) {
    storeNames[QStringLiteral("M")] = QStringLiteral("Chi nhánh 2");
    invoices->documents.script.push_back(
        raise(httpFailure(HttpErrorKind::badResponse, 403, Json{{"message", "error_permission_denied"}})));
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    database->rawUpdate(QStringLiteral("UPDATE sync_queue SET owner_location_id = 'M'"), {},
                        {QStringLiteral("sync_queue")});
    std::vector<SyncRejected> rejected;
    QObject::connect(&engine->events(), &SyncHub::syncRejected, [&](const SyncRejected& e) { rejected.push_back(e); });

    push();

    const auto row = rowOf(SyncType::kInvoice, QStringLiteral("I1"));
    EXPECT_EQ(row.syncStatus, SyncStatus::kFailed);
    EXPECT_EQ(row.lastError, QStringLiteral("pos_error_no_sale_right_at_store — Chi nhánh 2|a"));
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0].message, *row.lastError);
}

TEST_F(DrainPassTest, StoredAndAnnouncedReasonsAreRedactedAndCut) {
    const QString longReason =
        QStringLiteral("server said Authorization: Bearer abcdefghijklmnopqrstuvwxyz0123456789 ") + QString(900, u'x');
    invoices->documents.script.push_back(refuse(longReason, false));
    std::vector<SyncRejected> rejected;
    QObject::connect(&engine->events(), &SyncHub::syncRejected, [&](const SyncRejected& e) { rejected.push_back(e); });
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));

    push();

    const QString stored = rowOf(SyncType::kInvoice, QStringLiteral("I1")).lastError.value_or(QString());
    EXPECT_LE(stored.size(), SyncEngine::kReasonLimit);
    EXPECT_FALSE(stored.contains(QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")));
    ASSERT_EQ(rejected.size(), 1u);
    EXPECT_EQ(rejected[0].message, stored);
}

TEST_F(DrainPassTest, InvoiceDeleteFindsTheRemoteIdOfAnInvoiceThatWentUp) {
    // The deletion was queued while the invoice still waited: its payload has no remote id.
    queue(SyncType::kInvoice, document(QStringLiteral("I1"), QStringLiteral("BL.1")));
    SaleDocument deletion = document(QStringLiteral("I1"), QStringLiteral("BL.1"));
    push();
    queue(SyncType::kInvoiceDelete, deletion);
    push();
    EXPECT_THAT(invoices->deleted, ElementsAre(QStringLiteral("R-BL.1")));

    // Sent, the answer lost, nothing adopted: the server is asked by code.
    invoices->documents.stored[QStringLiteral("BL.2")] = SaleDocument{
        .id = QStringLiteral("R-BL.2"), .code = QStringLiteral("BL.2"), .remoteId = QStringLiteral("R-BL.2")};
    queue(SyncType::kInvoice, document(QStringLiteral("I2"), QStringLiteral("BL.2")));
    shape(rowOf(SyncType::kInvoice, QStringLiteral("I2")).id, SyncStatus::kFailed, 5);
    queue(SyncType::kInvoiceDelete, document(QStringLiteral("I2"), QStringLiteral("BL.2")));
    push();
    EXPECT_THAT(invoices->lookedUp, ElementsAre(QStringLiteral("BL.2")));
    EXPECT_THAT(invoices->deleted, ElementsAre(QStringLiteral("R-BL.1"), QStringLiteral("R-BL.2")));

    // Never queued for upload: dropped without a call.
    queue(SyncType::kInvoiceDelete, document(QStringLiteral("I3"), QStringLiteral("BL.3")));
    push();
    EXPECT_EQ(invoices->deleted.size(), 2u);
    EXPECT_EQ(invoices->lookedUp.size(), 1u);
    EXPECT_EQ(rowOf(SyncType::kInvoiceDelete, QStringLiteral("I3")).syncStatus, SyncStatus::kSuccess);
}

}  // namespace
}  // namespace vyk::test
