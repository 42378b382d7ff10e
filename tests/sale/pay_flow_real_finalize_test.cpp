// The pay flow with the real finalisation over a SQLite file and receipts
// sent to printers on 127.0.0.1: what happens after the money is taken.
#include <QTemporaryDir>

#include "application/pay/receipt_print_decision.h"
#include "application/pay/sale_finalization.h"
#include "core/local_sale_uploads.h"
#include "data/local/pos_database.h"
#include "data/local/sync_queue_inspection.h"
#include "data/repositories/local_order_repository.h"
#include "hardware/printer/bitmap_receipt.h"
#include "pay_flow_fixture.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

/// The scripted steps, with finalisation done for real.
class RealFinalizeCompletion : public ScriptedSaleCompletion {
public:
    SaleFinalizeServices finalizeServices;
    QStringList claims;

    // Notes the step in this object's own call list and then hands the caller's arguments on
    // unchanged, so the real function works on the flow's own document and callbacks.
    QCoro::Task<QStringList> finalizeSale(SaleDocument& document, std::function<void()> saved,
                                          std::function<void(QString)> rejected,
                                          std::optional<ReceiptChoice> printChoice) override {
        calls << QStringLiteral("finalizeSale");
        // The full qualification is needed: inside this class a plain finalizeSale would find the
        // member itself and not the free function.
        co_return co_await ::vyk::finalizeSale(finalizeServices, document, saved, rejected, printChoice);
    }
};

class PayFlowRealFinalizeTest : public PayFlowFixture {
public:
    // The base SetUp builds a flow over the scripted completion, and that flow is replaced here by
    // one over `real`. The callbacks from services() still write to the base's `completion`, so
    // the counter, stock and code steps do not show up in real->calls, while finalizeSale does.
    void SetUp() override {
        PayFlowFixture::SetUp();
        SalePayServices s = services();
        s.completion = real;
        flow = std::make_unique<SalePayFlow>(s, variant);
        // The flow already shares ownership of `real`, so services filled in after the flow was
        // built are in place when the sale is finalised.
        SaleFinalizeServices& f = real->finalizeServices;
        f.assignInvoiceCode = [](SaleDocument& document) -> QCoro::Task<void> {
            if (!document.code) document.code = QStringLiteral("BL.261215.1.00042");
            co_return;
        };
        // The repository write is passed into enqueueInvoice as a callback and not run ahead of
        // it, which leaves the moment of saving to the upload queue.
        f.saveAndQueue = [this](SaleDocument& document) {
            uploads->enqueueInvoice(document, [&] { repository->save(document); });
        };
        // The verdict is read when the flow asks for it. It stays as default constructed unless
        // the test sets a failure before pay().
        f.awaitVerdict = [this](QString) -> QCoro::Task<ServerInvoiceOutcome> {
            auto answer = verdict;
            co_return answer;
        };
        // Sends the receipt to the local port and turns the result into one line of text: nothing
        // when no print was asked for, the printer's error, or "Invoice ... printed". The request
        // takes its own copy of the document.
        f.printAfterPayment = [this](std::optional<ReceiptChoice> choice,
                                     SaleDocument& document) -> QCoro::Task<std::optional<QString>> {
            ThermalReceiptRequest request;
            request.settings.printerHost = QStringLiteral("127.0.0.1");
            request.settings.printerPort = printerPort;
            request.document = document;
            // An empty choice compares unequal to print, so a sale without any choice is not
            // printed.
            const bool asked = choice == ReceiptChoice::print;
            // The step is a named local on purpose. A coroutine lambda reads its captures from the
            // closure object, so the closure has to live until the awaited step has finished; here
            // it stays in this coroutine's frame.
            const std::function<QCoro::Task<std::optional<QString>>()> step =
                [request, asked, code = document.code]() -> QCoro::Task<std::optional<QString>> {
                if (!asked) co_return std::nullopt;
                const std::optional<QString> error = co_await sendThermalReceipt(request);
                // Dereferencing the code needs a document that has been given one, so a print must
                // come after the code assignment.
                co_return error ? *error : QStringLiteral("Invoice %1 printed").arg(*code);
            };
            co_return co_await runPrintStep(step, AppLanguage::En, QStringLiteral("receipt"));
        };
        // A sale without a paid QR intent would be recorded as an empty string, so a claim made by
        // mistake is visible in the list.
        f.claimPaymentQr = [this](SaleDocument document) { real->claims << document.paidQrIntentId.value_or(""); };
        f.language = [] { return AppLanguage::En; };
    }

    // Counts this sale's invoice rows that still wait to be sent. A result of 1 means it was
    // queued and not queued twice.
    int invoiceRows(const QString& id) {
        int rows = 0;
        for (const auto& row : SyncQueueInspection(*database).unsyncedRows()) {
            if (row.syncType == QStringLiteral("Invoice") && row.entityId == id) ++rows;
        }
        return rows;
    }

    std::shared_ptr<RealFinalizeCompletion> real = std::make_shared<RealFinalizeCompletion>();
    // The order of the members matters: the directory must exist before the database opens its
    // file there, and the repository keeps to that database. Destruction runs the other way, so
    // the directory is removed last of these.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database =
        std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pay.sqlite")));
    std::unique_ptr<LocalOrderRepository> repository =
        std::make_unique<LocalOrderRepository>(*database, QStringLiteral("A1"));
    std::unique_ptr<LocalSaleUploads> uploads = std::make_unique<LocalSaleUploads>(database, [] {
        Session session;
        session.accountId = QStringLiteral("A1");
        session.username = QStringLiteral("lan");
        session.locationId = QStringLiteral("L1");
        return std::optional<Session>(session);
    });
    ServerInvoiceOutcome verdict;
    // By default nothing listens on this port, so a print fails unless the test starts a capture
    // server and stores its port here first.
    quint16 printerPort = TcpCaptureServer::closedPort();
};

// Cash of 50000 against the cart's single line of 48000, so the payment covers the sale with 2000
// over.
PaymentOutcome payFlowRealCash(std::optional<ReceiptChoice> choice) {
    PaymentOutcome outcome;
    outcome.input.cash = dec("50000");
    outcome.printChoice = choice;
    return outcome;
}

TEST_F(PayFlowRealFinalizeTest, APrintedSaleIsStoredOnceAndItsReceiptReachesThePrinter) {
    TcpCaptureServer printer;
    printerPort = printer.port();
    real->payment = payFlowRealCash(ReceiptChoice::print);
    // The id has to be taken before pay(), because the cart has moved on to another sale
    // afterwards.
    const QString id = cart->state().id;
    pay();
    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_EQ(invoiceRows(id), 1);
    EXPECT_NE(cart->state().id, id) << "a new sale";
    ASSERT_EQ(host->snackBars.size(), 1);
    EXPECT_TRUE(host->snackBars[0].endsWith(QStringLiteral("\nInvoice BL.261215.1.00042 printed")))
        << host->snackBars[0].toStdString();
}

// No capture server is started here, so printerPort keeps its closed port and the connection is
// refused. The snack bar then has two lines, the paid text and the error, and the invoice is
// queued just as after a successful print.
TEST_F(PayFlowRealFinalizeTest, ARefusedPrinterPutsItsErrorUnderThePaidTextAndTheSaleStands) {
    real->payment = payFlowRealCash(ReceiptChoice::print);
    const QString id = cart->state().id;
    pay();
    EXPECT_EQ(invoiceRows(id), 1);
    EXPECT_NE(cart->state().id, id);
    ASSERT_EQ(host->snackBars.size(), 1);
    const QStringList lines = host->snackBars[0].split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << host->snackBars[0].toStdString();
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_FALSE(lines[1].contains(QStringLiteral("printed")));
}

// Printing was chosen and a printer is listening, so the empty job list comes from the refusal
// alone. The invoice row stays in the queue and the paid QR intent is still claimed, since the
// money was taken.
TEST_F(PayFlowRealFinalizeTest, AServerRefusalPrintsNothingShowsTheRejectedDialogAndClaimsTheIntent) {
    TcpCaptureServer printer;
    printerPort = printer.port();
    verdict.failure = QStringLiteral("error_order_invalid_detail_price");
    real->payment = bank("48000");
    real->payment->printChoice = ReceiptChoice::print;
    real->qrPaidIntentId = QStringLiteral("intent-r");
    const QString id = cart->state().id;
    pay();
    EXPECT_EQ(invoiceRows(id), 1) << "kept on this terminal";
    EXPECT_EQ(real->count(QStringLiteral("showInvoiceRejectedDialog")), 1);
    EXPECT_TRUE(host->snackBars.isEmpty());
    EXPECT_EQ(real->claims, QStringList{QStringLiteral("intent-r")});
    EXPECT_TRUE(printer.jobs().isEmpty());
}

}  // namespace
}  // namespace vyk::test
