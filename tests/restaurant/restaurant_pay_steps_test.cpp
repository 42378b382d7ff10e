// The restaurant screen state paying through RestaurantPaySteps: the shared
// dialogs, the verdict adopted into the invoice, the receipt sent to a
// printer on 127.0.0.1 and the QR claim.
#include "application/restaurant/restaurant_pay_steps.h"
#include "hardware/printer/bitmap_receipt.h"
#include "screen_fixture.h"
#include "support/code_reader.h"
#include "support/escpos_decoder.h"
#include "support/scripted_sale_completion.h"
#include "support/tcp_capture_server.h"

namespace vyk::test {
namespace {

// Turns the sender's optional error text into a report: no text means printed, any text means
// failed and is carried along for the cashier.
PrintReport receiptReport(const std::optional<QString>& error) {
    return error ? PrintReport{PrintOutcome::failed, *error} : PrintReport{PrintOutcome::printed, QString()};
}

/// Forwards the pay steps the screen takes from the shared pipeline to the
/// real RestaurantPaySteps; the restaurant's own dialogs stay scripted.
class PayStepsHost : public ScriptedHost {
public:
    // Must be set before a payment, as each forwarded step goes through it. It is looked up at
    // every call, so a test may replace it while the screen state lives on.
    std::unique_ptr<RestaurantPaySteps> steps;

    // The call is counted before it is passed on, so the count holds whatever the real step
    // returns.
    QCoro::Task<bool> showBankQrDialog(SaleDocument& order, Decimal amount) override {
        ++qrDialogs;
        co_return co_await steps->showBankQrDialog(order, amount);
    }
    QCoro::Task<std::optional<QString>> adoptServerInvoiceCode(SaleDocument& invoice) override {
        co_return co_await steps->adoptServerInvoiceCode(invoice);
    }
    // Keeps the invoice just as the screen hands it over. That lets a test see whether the
    // server's code was adopted before printing and not only afterwards.
    QCoro::Task<RestaurantPrintReport> printReceipt(SaleDocument invoice) override {
        ++receiptsPrinted;
        printedReceipts.push_back(invoice);
        co_return co_await steps->printReceipt(invoice);
    }
    void claimPaymentQrIfAny(SaleDocument invoice) override { steps->claimPaymentQrIfAny(invoice); }
    void showInvoiceRejected(QString text, SaleDocument invoice) override {
        rejectedShown << text;
        steps->showInvoiceRejected(text, invoice);
    }
};

// Paying runs from the screen state to stepsHost, from there to the real pay steps, and ends in
// services that write into this fixture's fields or send to the capture server. Tests script the
// verdict and the payment, then read those fields.
class RestaurantPayStepsTest : public ScreenFixture {
protected:
    // The base prepares what dependencies() draws on, so it runs first. The steps are put into the
    // host before the screen state is built on it.
    void SetUp() override {
        ScreenFixture::SetUp();
        // Lets the scripted QR dialog count as paid under this id, which the claim must carry
        // later.
        completion->qrPaidIntentId = QStringLiteral("intent-9");
        RestaurantPaySteps::Services s;
        s.completion = completion;
        s.host = &saleHost;
        // Reads the verdict at the time of the call, so a test can still set it after SetUp. The
        // id is noted to compare it with the claimed invoice.
        s.finalize.awaitVerdict = [this](QString id) -> QCoro::Task<ServerInvoiceOutcome> {
            verdictAskedFor << id;
            auto answer = verdict;
            co_return answer;
        };
        s.finalize.claimPaymentQr = [this](SaleDocument invoice) { claims.push_back(invoice); };
        s.finalize.language = [] { return AppLanguage::En; };
        // Sends through the real thermal receipt code to the capture server on this machine, so
        // the tests can decode the very bytes a printer would get.
        s.printReceipt = [this](SaleDocument invoice) -> QCoro::Task<PrintReport> {
            ThermalReceiptRequest request;
            request.settings.printerHost = QStringLiteral("127.0.0.1");
            request.settings.printerPort = printer.port();
            request.document = invoice;
            request.printBarcode = true;
            co_return receiptReport(co_await sendThermalReceipt(request));
        };
        stepsHost.steps = std::make_unique<RestaurantPaySteps>(s);
        payState = std::make_unique<RestaurantScreenState>(dependencies(hereController), stepsHost);
    }
    // The screen state goes first, while the things its dependencies came from still exist.
    void TearDown() override {
        payState.reset();
        ScreenFixture::TearDown();
    }

    std::shared_ptr<ScriptedSaleCompletion> completion = std::make_shared<ScriptedSaleCompletion>();
    ScriptedSaleScreenHost saleHost;
    PayStepsHost stepsHost;
    std::unique_ptr<RestaurantScreenState> payState;
    TcpCaptureServer printer;
    ServerInvoiceOutcome verdict;
    QStringList verdictAskedFor;
    std::vector<SaleDocument> claims;
};

// Follows one bank payment to its end: QR paid, server code adopted, receipt printed, payment
// claimed. The 20000 covers two dishes at the fixture's default price of 10000, and noPrint is
// chosen so that only the paid-QR setting can cause the print.
TEST_F(RestaurantPayStepsTest, APaidQrIsAutoPrintedWithTheAdoptedCodeAndClaimedOnce) {
    settings->autoPrintOnQrPaid = true;
    // The paid-QR rule prints on a receipt printer that is set up.
    settings->printerHost = QStringLiteral("127.0.0.1");
    settings->printerPort = printer.port();
    // This code and remote id must replace the local ones before the receipt is made; both the
    // printed document and the barcode are checked for them.
    verdict.adopted = InvoiceCodeAdopted{QString(), QStringLiteral("R-9"), QStringLiteral("BL.261215.9.00009")};
    openWithDish(*payState, "T1", "a", 2);
    stepsHost.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::noPrint};
    run(payState->pay());

    EXPECT_EQ(completion->count(QStringLiteral("showBankQrDialog")), 1);
    EXPECT_FALSE(payState->order());
    ASSERT_EQ(verdictAskedFor.size(), 1);
    ASSERT_EQ(stepsHost.printedReceipts.size(), 1u) << "a paid dynamic QR prints without the print choice";
    const SaleDocument& printed = stepsHost.printedReceipts[0];
    EXPECT_EQ(printed.code, QStringLiteral("BL.261215.9.00009"));
    EXPECT_EQ(printed.remoteId, QStringLiteral("R-9"));
    EXPECT_TRUE(printed.acceptedByServer) << "the debt lines count this invoice once";
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].paidQrIntentId, QStringLiteral("intent-9"));
    EXPECT_EQ(claims[0].id, verdictAskedFor[0]) << "claimed for the invoice the store holds";

    ASSERT_TRUE(printer.waitForJobs(1));
    // Decodes the captured bytes back into a picture, so the check covers what was sent and not
    // just the request.
    const DecodedEscPos receipt = decodeEscPos(printer.jobs()[0]);
    EXPECT_TRUE(receipt.error.isEmpty()) << receipt.error.toStdString();
    ASSERT_FALSE(receipt.raster.isNull());
    saveReceiptPng(receipt.raster, QStringLiteral("restaurant_qr_paid_receipt"));
    // Reading the barcode needs a code reader, which not every machine has; without one, the
    // checks on the printed document above still cover the code.
    if (codeReaderAvailable()) {
        EXPECT_TRUE(readCodes(receipt.raster).contains(QStringLiteral("CODE-128:BL.261215.9.00009")))
            << readCodes(receipt.raster).join(' ').toStdString();
    }
    EXPECT_TRUE(stepsHost.toasts.back().startsWith(QStringLiteral("Paid "))) << stepsHost.toasts.join(" | ").toStdString();
}

// Print is chosen here, so an empty printer shows that the refusal overrules it. The claim is
// still made once, because the money has come in by QR whatever the server says about the invoice.
TEST_F(RestaurantPayStepsTest, ARefusedInvoicePrintsNothingClaimsAndShowsTheSharedRejectedDialog) {
    verdict.failure = QStringLiteral("error_order_invalid_detail_price");
    openWithDish(*payState, "T1", "a", 2);
    stepsHost.payment = PaymentOutcome{.input = {.bank = 20000}, .printChoice = ReceiptChoice::print};
    run(payState->pay());
    EXPECT_TRUE(stepsHost.printedReceipts.empty());
    EXPECT_TRUE(printer.jobs().isEmpty());
    ASSERT_EQ(claims.size(), 1u);
    // The two checks cover both ends: the shared dialog was reached through the real step, and the
    // host was given a text to show.
    EXPECT_EQ(completion->count(QStringLiteral("showInvoiceRejectedDialog")), 1);
    ASSERT_EQ(stepsHost.rejectedShown.size(), 1);
    EXPECT_FALSE(stepsHost.rejectedShown[0].isEmpty());
}

// Only the printer fails here: the order must still leave the screen, and the cashier sees the
// printer's error before the payment message.
TEST_F(RestaurantPayStepsTest, APrinterThatRefusesIsShownUnderThePaymentWhichStands) {
    params = SystemParams{};
    openWithDish(*payState, "T1", "a", 1);
    stepsHost.payment = PaymentOutcome{.input = {.cash = 10000}, .printChoice = ReceiptChoice::print};
    // A port with no listener makes the connection fail for real, so the error text comes from the
    // sending code and not from the test.
    const quint16 closed = TcpCaptureServer::closedPort();
    // Just the parts this case needs: the finalize services stay at their defaults, as it is the
    // print that matters.
    RestaurantPaySteps::Services s;
    s.completion = completion;
    s.host = &saleHost;
    s.printReceipt = [closed](SaleDocument invoice) -> QCoro::Task<PrintReport> {
        ThermalReceiptRequest request;
        request.settings.printerHost = QStringLiteral("127.0.0.1");
        request.settings.printerPort = closed;
        request.document = invoice;
        co_return receiptReport(co_await sendThermalReceipt(request));
    };
    // Swapping the steps in the host is enough; the screen state made in SetUp calls the host and
    // so reaches the new ones.
    stepsHost.steps = std::make_unique<RestaurantPaySteps>(s);
    run(payState->pay());
    EXPECT_FALSE(payState->order()) << "the sale is stored whatever the printer does";
    // At least two messages are required, so that the first and the last are different ones: the
    // error, then the payment.
    ASSERT_GE(stepsHost.toasts.size(), 2);
    EXPECT_FALSE(stepsHost.toasts[0].isEmpty()) << "the printer's error";
    EXPECT_TRUE(stepsHost.toasts.back().startsWith(QStringLiteral("Paid ")));
}

}  // namespace
}  // namespace vyk::test
