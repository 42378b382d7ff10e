// finalizeSale over a real SQLite file: the local save and the upload row in
// one transaction, then the verdict, the print and the QR claim in that order.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

#include "application/pay/sale_finalization.h"
#include "core/local_sale_uploads.h"
#include "core/sync_error_message.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue_inspection.h"
#include "data/repositories/local_order_repository.h"
#include "domain/sale/sale_document.h"
#include "support/fake_event_loop.h"
#include "support/test_languages.h"
#include "support/test_values.h"

namespace vyk::test {
namespace {

// Services with an effect log a step before they act, so a test can compare the exact order in
// which finalizeSale called them, including a call that then throws. The flags below choose which
// service fails, while the repository and upload queue work on a real database.
class SaleFinalizationTest : public ::testing::Test {
protected:
    // Rejection texts are compared with the English strings. The locale outlives a test, so
    // TearDown puts Vietnamese back for the tests that follow.
    void SetUp() override { applyAppLocale(QLocale(QStringLiteral("en"))); }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("vi"))); }

    SaleDocument paidSale() {
        SaleDocument document;
        document.id = QStringLiteral("S-1");
        document.accountId = QStringLiteral("A1");
        document.accountNo = QStringLiteral("1001");
        document.locationId = QStringLiteral("L1");
        document.amount = k(48);
        document.payAmount = k(48);
        document.paymentType = QStringLiteral("1");
        return document;
    }

    /// Every service recorded in `steps`, over the real file.
    SaleFinalizeServices services() {
        SaleFinalizeServices s;
        s.assignInvoiceCode = [this](SaleDocument& document) -> QCoro::Task<void> {
            steps << QStringLiteral("code");
            // Fills the code only when absent, so a document that comes in with BL.FROM.QR keeps
            // it through to the print line.
            if (!document.code) document.code = QStringLiteral("BL.LOCAL.1");
            co_return;
        };
        s.stampWorkSession = [this](SaleDocument& document) {
            steps << QStringLiteral("stamp");
            if (document.sessionId.isEmpty()) document.sessionId = QStringLiteral("0");
        };
        s.counterOperator = [this] { return counterOperator; };
        s.sellerPickedByHand = [this](const QString&) { return pickedByHand; };
        s.signedInDisplayName = [] { return QStringLiteral("Lan Nguyen"); };
        // The save runs as a callback inside enqueueInvoice, so a throw from it must leave no
        // upload row behind; the failed-save test checks this by expecting 0 rows.
        s.saveAndQueue = [this](SaleDocument& document) {
            steps << QStringLiteral("save");
            uploads->enqueueInvoice(document, [&] {
                if (saveFails) throw std::runtime_error("disk full");
                repository->save(document);
            });
        };
        s.forgetHeld = [this](const QString& id) { steps << QStringLiteral("forget ") + id; };
        // Without an engine awaitVerdict stays unset, and finalizeSale has to cope with that. The
        // flag is read when services() runs, so set it before calling finalize().
        if (withEngine) {
            s.awaitVerdict = [this](QString) -> QCoro::Task<ServerInvoiceOutcome> {
                steps << QStringLiteral("verdict");
                if (verdictThrows) throw std::runtime_error("network down");
                auto answer = verdict;
                co_return answer;
            };
        }
        s.invalidateCodePreview = [this] { steps << QStringLiteral("preview"); };
        s.printAfterPayment = [this](std::optional<ReceiptChoice>,
                                     SaleDocument& document) -> QCoro::Task<std::optional<QString>> {
            // Logs the code as it is at print time, which shows whether the server's code was
            // adopted before the receipt was made.
            steps << QStringLiteral("print ") + document.code.value_or(QString());
            // Copied here because a check on the document after finalizeSale returns could not
            // tell whether the flag was set before the print.
            printedAccepted = document.acceptedByServer;
            if (printThrows) throw std::runtime_error("paper jam");
            // The dereference relies on assignInvoiceCode having run earlier, since it leaves a
            // code on the document.
            co_return QStringLiteral("Invoice %1 printed").arg(*document.code);
        };
        s.claimPaymentQr = [this](SaleDocument document) {
            steps << QStringLiteral("claim ") + document.paidQrIntentId.value_or(QString());
        };
        s.language = [] { return AppLanguage::En; };
        return s;
    }

    // Builds fresh services on each call and waits for finalizeSale. The document is passed by
    // reference, so a test can inspect the code, remote id and status written to it; result lines
    // and exceptions come back in Awaited.
    Awaited<QStringList> finalize(SaleDocument& document, std::optional<ReceiptChoice> choice = ReceiptChoice::print) {
        return awaitTask(finalizeSale(
            services(), document, [this] { steps << QStringLiteral("new sale"); },
            [this](QString text) { rejections << text; }, choice));
    }

    int invoiceRows() {
        int rows = 0;
        for (const auto& row : SyncQueueInspection(*database).unsyncedRows()) rows += row.syncType == QStringLiteral("Invoice") ? 1 : 0;
        return rows;
    }

    // Declaration order matters: the directory must exist before the database file is opened, and
    // being destroyed last it is removed after uploads, repository and database have been
    // released.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("finalize.sqlite")));
    std::unique_ptr<LocalOrderRepository> repository =
        std::make_unique<LocalOrderRepository>(*database, QStringLiteral("A1"));
    std::unique_ptr<LocalSaleUploads> uploads = std::make_unique<LocalSaleUploads>(database, [] {
        Session session;
        session.accountId = QStringLiteral("A1");
        session.username = QStringLiteral("lan");
        session.locationId = QStringLiteral("L1");
        return std::optional<Session>(session);
    });

    QStringList steps;
    QStringList rejections;
    std::optional<CounterOperator> counterOperator;
    bool pickedByHand = false;
    bool withEngine = true;
    bool saveFails = false;
    bool verdictThrows = false;
    bool printThrows = false;
    bool printedAccepted = false;
    // Left as default it has neither an adopted code nor a failure, which stands for no answer in
    // time.
    ServerInvoiceOutcome verdict;
};

TEST_F(SaleFinalizationTest, AcceptedSaleIsStoredOnceClearedThenPrintedWithTheServersCodeAndClaimed) {
    SaleDocument document = paidSale();
    document.paidQrIntentId = QStringLiteral("intent-1");
    verdict.adopted = InvoiceCodeAdopted{QStringLiteral("S-1"), QStringLiteral("R-9"), QStringLiteral("BL.SRV.9")};
    const auto result = finalize(document);
    ASSERT_TRUE(result.finished && result.value) << "no exception expected";
    EXPECT_EQ(*result.value, QStringList{QStringLiteral("Invoice BL.SRV.9 printed")});
    // The held sale is dropped and the new sale started right after the save, before the wait for
    // the server. Printing comes after the verdict so the receipt can carry BL.SRV.9 instead of
    // BL.LOCAL.1, and the claim comes last.
    EXPECT_EQ(steps, (QStringList{"code", "stamp", "save", "forget S-1", "new sale", "verdict", "preview",
                                  "print BL.SRV.9", "claim intent-1"}));
    EXPECT_TRUE(printedAccepted) << "the receipt's debt lines know the server counted the invoice";
    EXPECT_EQ(document.remoteId, QStringLiteral("R-9"));
    EXPECT_EQ(document.dispStatus, QStringLiteral("1"));
    // The sale came in without a seller name and no counter operator is set, so the name comes
    // from signedInDisplayName.
    EXPECT_EQ(document.invoiceFullName, QStringLiteral("Lan Nguyen"));
    EXPECT_EQ(invoiceRows(), 1);
    EXPECT_TRUE(rejections.isEmpty());
}

TEST_F(SaleFinalizationTest, RejectedSalePrintsNothingButClaimsTheIntentAndReportsTheMappedText) {
    SaleDocument document = paidSale();
    document.paidQrIntentId = QStringLiteral("intent-2");
    verdict.failure = QStringLiteral("error_order_invalid_detail_price");
    const auto result = finalize(document);
    ASSERT_TRUE(result.value);
    EXPECT_TRUE(result.value->isEmpty());
    EXPECT_EQ(rejections, QStringList{syncErrorMessage(QStringLiteral("error_order_invalid_detail_price"), &en())});
    // Joining the steps finds a print with whatever code; steps.contains would match only a full
    // entry such as "print BL.LOCAL.1".
    EXPECT_FALSE(steps.join(',').contains(QStringLiteral("print"))) << steps.join(',').toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("claim intent-2")));
    EXPECT_EQ(invoiceRows(), 1) << "the refused invoice stays on this terminal";
}

// No verdict in time, no engine at all, or a failing wait: the sale is done
// and prints with its local code.
TEST_F(SaleFinalizationTest, WithoutAVerdictTheReceiptCarriesTheLocalCode) {
    struct Case {
        const char* name;
        bool engine;
        bool throws;
    };
    for (const Case& c : {Case{"no answer", true, false}, Case{"no engine", false, false},
                          Case{"wait failed", true, true}}) {
        steps.clear();
        withEngine = c.engine;
        verdictThrows = c.throws;
        SaleDocument document = paidSale();
        // The three rounds share one database, so each sale gets its own id, such as "S-no
        // engine", and is stored as a separate sale.
        document.id = QStringLiteral("S-") + QString::fromLatin1(c.name);
        const auto result = finalize(document, std::nullopt);
        ASSERT_TRUE(result.value) << c.name;
        EXPECT_EQ(*result.value, QStringList{QStringLiteral("Invoice BL.LOCAL.1 printed")}) << c.name;
        EXPECT_FALSE(document.acceptedByServer) << c.name;
        EXPECT_TRUE(steps.contains(QStringLiteral("preview"))) << c.name;
    }
}

TEST_F(SaleFinalizationTest, AFailedSaveThrowsStoresNothingAndKeepsTheCartAndTheIntent) {
    saveFails = true;
    SaleDocument document = paidSale();
    document.paidQrIntentId = QStringLiteral("intent-3");
    const auto result = finalize(document);
    // The task ends with the exception held in error, which tells a failed save from a refused
    // sale: the latter returns an empty list.
    ASSERT_TRUE(result.finished);
    EXPECT_TRUE(result.error) << "the screen shows \"not saved\"";
    EXPECT_FALSE(steps.contains(QStringLiteral("new sale")));
    EXPECT_FALSE(steps.contains(QStringLiteral("claim intent-3")));
    EXPECT_EQ(document.paidQrIntentId, QStringLiteral("intent-3"));
    EXPECT_EQ(document.code, QStringLiteral("BL.LOCAL.1")) << "kept in memory for the next try";
    EXPECT_EQ(invoiceRows(), 0);
}

TEST_F(SaleFinalizationTest, APrintThatThrowsBecomesALineAndTheSaleStands) {
    printThrows = true;
    SaleDocument document = paidSale();
    document.paidQrIntentId = QStringLiteral("intent-4");
    const auto result = finalize(document);
    ASSERT_TRUE(result.value);
    // The exception turns into a result line, so the caller gets a value and no error, and the
    // claim after the print still runs.
    EXPECT_EQ(*result.value, QStringList{QStringLiteral("Receipt print error: paper jam")});
    EXPECT_TRUE(steps.contains(QStringLiteral("claim intent-4")));
    EXPECT_EQ(invoiceRows(), 1);
}

TEST_F(SaleFinalizationTest, AnExistingCodeIsKept) {
    SaleDocument document = paidSale();
    document.code = QStringLiteral("BL.FROM.QR");
    const auto result = finalize(document);
    ASSERT_TRUE(result.value);
    EXPECT_EQ(*result.value, QStringList{QStringLiteral("Invoice BL.FROM.QR printed")});
}

TEST(CounterSellerTest, TheOperatorBecomesTheSellerUnlessPickedByHand) {
    struct Case {
        const char* name;
        std::optional<CounterOperator> op;
        bool byHand;
        const char* user;
        const char* fullName;
    };
    const CounterOperator full{.userId = "u9", .userName = "hoa", .fullName = "Hoa Tran", .roleNames = {}, .keys = {}};
    // With a blank id and full name, both fall back to userName, so the seller becomes hoa with
    // the name hoa.
    const CounterOperator bare{.userId = "", .userName = "hoa", .fullName = "", .roleNames = {}, .keys = {}};
    for (const Case& c : {Case{"no operator", std::nullopt, false, "u1", "Lan"},
                          Case{"operator", full, false, "u9", "Hoa Tran"},
                          Case{"picked by hand", full, true, "u1", "Lan"},
                          Case{"names missing", bare, false, "hoa", "hoa"}}) {
        // applyCounterSeller has to work with just these two callbacks set; they capture c by
        // reference and so must not outlive this round of the loop.
        SaleFinalizeServices services;
        services.counterOperator = [&] { return c.op; };
        services.sellerPickedByHand = [&](const QString&) { return c.byHand; };
        SaleDocument document;
        // Starting values that show whether the operator took over: u1 and Lan survive with no
        // operator or a seller picked by hand, and become u9 and Hoa Tran for the full operator.
        document.updUser = QStringLiteral("u1");
        document.invoiceFullName = QStringLiteral("Lan");
        applyCounterSeller(services, document);
        EXPECT_EQ(document.updUser, QString::fromUtf8(c.user)) << c.name;
        EXPECT_EQ(document.invoiceFullName, QString::fromUtf8(c.fullName)) << c.name;
    }
}

}  // namespace
}  // namespace vyk::test
