/*
 * Drives the payment flow of a sale from the pay action to the new cart, with scripted answers in
 * place of dialogs, checks and saving. The scripted completion logs its calls by name and keeps
 * the documents it was given, so the tests can check the order of steps, the point where a refusal
 * stops them and what was saved. Some tests hold a step by name, change the cart or the screen
 * while the flow waits, and then release it. The set of document ids being settled is checked
 * along the way, because it keeps two runs from working on the same sale.
 */
#include <QCoro/QCoroTimer>

#include "pay_flow_fixture.h"
#include "support/test_languages.h"

namespace vyk::test {
namespace {

// Lists the calls of a paid cash sale without the stock check; the test that uses it inserts that
// step itself.
const QStringList kPaidCashSteps{
    "ensureCounterAction", "ensureWorkSessionOpen", "ensurePausedStillOpen", "passCartInvoiceRules",
    "showPaymentDialog",   "loanLimitError",        "finalizeSale"};

/// Pumps the event loop until `done` holds, at most two seconds.
bool payFlowUntil(const std::function<bool()>& done) {
    // 400 rounds of 5 ms give the two seconds. Awaiting the sleep keeps the event loop turning, so
    // a flow waiting on a held step can move on.
    for (int round = 0; round < 400 && !done(); ++round) {
        awaitTask([]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return 0;
        }());
    }
    // Asks once more, because the condition may have become true during the last sleep.
    return done();
}

class SalePayFlowTest : public PayFlowFixture {};

// The cart is worth 48000 and the customer hands over 50000, so 48000 is recorded as paid and 2000
// is returned as change.
TEST_F(SalePayFlowTest, ACashPaymentRunsEveryStepInOrderAndEmptiesTheCart) {
    completion->payment = cash("50000");
    const QString paidId = cart->state().id;
    pay();
    QStringList expected = kPaidCashSteps;
    // Index 2 puts the stock check after the work session check and before ensurePausedStillOpen.
    expected.insert(2, QStringLiteral("ensureStockForPay"));
    EXPECT_EQ(completion->calls, expected);
    EXPECT_EQ(counterKeys, QStringList{QStringLiteral("counter.sell")});
    // A new id shows that a new sale was started and not just that the lines were removed.
    EXPECT_NE(cart->state().id, paidId);
    EXPECT_TRUE(cart->state().details.empty());
    const SaleDocument saved = completion->documents.at(QStringLiteral("finalizeSale"));
    EXPECT_EQ(saved.id, paidId);
    EXPECT_EQ(saved.payAmount, dec("48000"));
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Paid. Change: 2.000")});
    EXPECT_FALSE(settling->contains(paidId));
}

// Walks through the steps in order and ends the flow at a different point each time. The last
// recorded call proves where it stopped, and the cart must keep its id, lines and amounts and must
// not have received an invoice code.
TEST_F(SalePayFlowTest, EachEndingStopsAtItsStepAndLeavesTheCartAsItWas) {
    struct Case {
        const char* name;
        std::function<void(PayFlowFixture&, ScriptedSaleCompletion&)> arrange;
        const char* lastCall;
        QStringList snackBars;
    } cases[] = {
        {"counter key refused", [](PayFlowFixture& f, ScriptedSaleCompletion&) { f.counterAllows = false; },
         "ensureCounterAction", {}},
        {"no shift", [](PayFlowFixture&, ScriptedSaleCompletion& c) { c.workSessionOpen = false; },
         "ensureWorkSessionOpen", {}},
        {"stock short", [](PayFlowFixture& f, ScriptedSaleCompletion&) { f.stockOk = false; }, "ensureStockForPay",
         {}},
        {"rule gate refused", [](PayFlowFixture&, ScriptedSaleCompletion& c) { c.rulesPass = false; },
         "passCartInvoiceRules", {}},
        {"payment cancelled", [](PayFlowFixture&, ScriptedSaleCompletion& c) { c.payment.reset(); },
         "showPaymentDialog", {}},
        {"debt limit",
         [](PayFlowFixture& f, ScriptedSaleCompletion& c) {
             // The customer is needed to get as far as the debt check. Paying 0 leaves 48000 as
             // debt, and without a customer the flow would already stop after the payment dialog,
             // as the last case shows.
             f.cart->setCustomer({.customerId = "c1", .customerName = QStringLiteral("Lan")});
             c.payment = PayFlowFixture::cash("0");
             c.loanError = QStringLiteral("Debt limit exceeded");
         },
         "loanLimitError", {QStringLiteral("Debt limit exceeded")}},
        {"assembly refused: debt without a customer",
         [](PayFlowFixture&, ScriptedSaleCompletion& c) { c.payment = PayFlowFixture::cash("1000"); },
         "showPaymentDialog", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        completion = std::make_shared<ScriptedSaleCompletion>();
        completion->payment = cash("50000");
        // An earlier case may have cleared these flags, so they are put back before arrange
        // changes what the current case needs.
        counterAllows = true;
        stockOk = true;
        c.arrange(*this, *completion);
        useVariant({});
        // Taken after arrange, so a customer set there belongs to the state that has to survive.
        const SaleDocument before = cart->state();
        pay();
        ASSERT_FALSE(completion->calls.isEmpty());
        EXPECT_EQ(completion->calls.last(), QString::fromLatin1(c.lastCall));
        EXPECT_EQ(completion->count(QStringLiteral("finalizeSale")), 0);
        EXPECT_EQ(cart->state().id, before.id);
        EXPECT_EQ(cart->state().details.size(), before.details.size());
        EXPECT_EQ(cart->state().payAmount, before.payAmount);
        EXPECT_EQ(cart->state().loanAmount, before.loanAmount);
        EXPECT_FALSE(cart->state().code.has_value());
        // An empty list means that the messages are not compared, not that none are expected. The
        // refused assembly does show one, which the next test checks.
        if (!c.snackBars.isEmpty()) {
            EXPECT_EQ(host->snackBars, c.snackBars);
        }
        EXPECT_FALSE(settling->contains(before.id));
        host->snackBars.clear();
    }
}

// Paying 1000 of 48000 leaves 47000 open. The refusal must reach the cashier as exactly one
// message.
TEST_F(SalePayFlowTest, AnAssemblyRefusalShowsItsTextInTheCurrentLanguage) {
    completion->payment = cash("1000");  // underpaid, walk-in: nobody to put the rest on
    pay();
    ASSERT_EQ(host->snackBars.size(), 1);
    EXPECT_EQ(host->snackBars.first(),
              paymentRefusalText(PaymentRefusal::underpaidNeedsCustomer, TextLanguage::english));
}

TEST_F(SalePayFlowTest, ASecondPressWhileTheFirstRunsDoesNothing) {
    completion->payment = cash("48000");
    completion->hold(QStringLiteral("showPaymentDialog"));
    const QString id = cart->state().id;
    // The task is kept instead of awaited, so the test can act while the flow is stopped inside
    // the payment dialog.
    auto first = flow->payFlow(*host);
    ASSERT_TRUE(payFlowUntil([&] { return completion->waiting(QStringLiteral("showPaymentDialog")) == 1; }));
    EXPECT_TRUE(settling->contains(id));
    EXPECT_TRUE(awaitTask(flow->payFlow(*host)).finished);  // completes at once
    // A count of one shows that the second press ended before its first step, not merely before a
    // second dialog.
    EXPECT_EQ(completion->count(QStringLiteral("ensureCounterAction")), 1);
    completion->release(QStringLiteral("showPaymentDialog"));
    // The task can only be moved, so ownership passes to awaitTask here.
    EXPECT_TRUE(awaitTask(std::move(first)).finished);
    EXPECT_EQ(completion->count(QStringLiteral("showPaymentDialog")), 1);
    EXPECT_EQ(completion->count(QStringLiteral("finalizeSale")), 1);
    // The id has to leave the set once the flow ends, or this document could not be paid again.
    EXPECT_FALSE(settling->contains(id));
}

// By the time the QR is shown, the code is assigned and the payment is assembled. Cancelling takes
// back only the payment: both amounts return to zero while the code stays for the next attempt.
TEST_F(SalePayFlowTest, ACancelledQrKeepsTheCodeButNoPaymentFields) {
    completion->payment = bank("48000");
    completion->qrAnswer = false;
    pay();
    EXPECT_EQ(completion->calls.mid(completion->calls.indexOf("loanLimitError")),
              (QStringList{"loanLimitError", "assignInvoiceCode", "showBankQrDialog"}));
    EXPECT_EQ(completion->lastQrAmount, dec("48000"));
    EXPECT_EQ(cart->state().code, QStringLiteral("BL.261215.1.00042"));
    EXPECT_EQ(cart->state().payAmount, Decimal());
    EXPECT_EQ(cart->state().paymentByBank, Decimal());
}

// The transfer covers 20000 of 48000, so 28000 would become debt. The limit is checked before a
// code is assigned, so a refused sale does not use one up.
TEST_F(SalePayFlowTest, ADebtLimitRefusalComesBeforeAnyQrAndLeavesTheCartAsBefore) {
    PaymentOutcome outcome = bank("20000");
    completion->payment = outcome;
    completion->loanError = QStringLiteral("Over the limit");
    cart->setCustomer({.customerId = "c1", .customerName = QStringLiteral("Lan")});
    const SaleDocument before = cart->state();
    pay();
    EXPECT_EQ(completion->count(QStringLiteral("showBankQrDialog")), 0);
    EXPECT_EQ(completion->count(QStringLiteral("assignInvoiceCode")), 0);
    // The check saw the assembled payment: the rest on the customer's debt.
    EXPECT_EQ(completion->documents.at(QStringLiteral("loanLimitError")).loanAmount, dec("28000"));
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Over the limit")});
    EXPECT_EQ(cart->state().loanAmount, before.loanAmount);
    EXPECT_EQ(cart->state().paymentByBank, before.paymentByBank);
    EXPECT_FALSE(cart->state().code.has_value());
}

// Once the transfer is paid, the sale has to be saved even without a screen. The flow was started
// with a reference to the host, so after the reset it must notice that the host is gone and finish
// without it.
TEST_F(SalePayFlowTest, APaidQrStillFinalisesWhenTheScreenIsGone) {
    completion->payment = bank("48000");
    completion->qrPaidIntentId = QStringLiteral("intent-9");
    completion->hold(QStringLiteral("showBankQrDialog"));
    const QString id = cart->state().id;
    auto running = flow->payFlow(*host);
    ASSERT_TRUE(payFlowUntil([&] { return completion->waiting(QStringLiteral("showBankQrDialog")) == 1; }));
    host.reset();  // the screen is destroyed while the customer pays
    completion->release(QStringLiteral("showBankQrDialog"));
    EXPECT_TRUE(awaitTask(std::move(running)).finished);
    ASSERT_EQ(completion->count(QStringLiteral("finalizeSale")), 1);
    const SaleDocument saved = completion->documents.at(QStringLiteral("finalizeSale"));
    EXPECT_EQ(saved.paidQrIntentId, QStringLiteral("intent-9"));
    EXPECT_EQ(saved.paymentByBank, dec("48000"));
    EXPECT_NE(cart->state().id, id);
    EXPECT_FALSE(settling->contains(id));
}

// The counterpart to the paid QR: no money has been confirmed yet, so a hidden screen ends the
// flow. The host object still exists here and only reports that it is not shown, which lets the
// test check that no message appeared.
TEST_F(SalePayFlowTest, AScreenGoneBeforeTheTransferStopsQuietly) {
    completion->payment = cash("48000");
    completion->hold(QStringLiteral("showPaymentDialog"));
    const QString id = cart->state().id;
    auto running = flow->payFlow(*host);
    ASSERT_TRUE(payFlowUntil([&] { return completion->waiting(QStringLiteral("showPaymentDialog")) == 1; }));
    host->shown = false;
    completion->release(QStringLiteral("showPaymentDialog"));
    EXPECT_TRUE(awaitTask(std::move(running)).finished);
    EXPECT_EQ(completion->count(QStringLiteral("finalizeSale")), 0);
    EXPECT_EQ(cart->state().id, id);
    EXPECT_TRUE(host->snackBars.isEmpty());
}

// An exception from saving must not leave the sale half paid. The payment fields go back to zero,
// the line stays, and the id leaves the settling set although the flow ended with an error.
TEST_F(SalePayFlowTest, AThrownSaveKeepsTheCartAndSaysSo) {
    completion->payment = cash("48000");
    completion->throws[QStringLiteral("finalizeSale")] = QStringLiteral("disk full");
    const SaleDocument before = cart->state();
    pay();
    EXPECT_EQ(cart->state().id, before.id);
    EXPECT_EQ(cart->state().details.size(), 1u);
    EXPECT_EQ(cart->state().payAmount, Decimal());
    ASSERT_EQ(host->snackBars.size(), 1);
    // Only the start of the message and the cause are compared, so text placed between them does
    // not break the test.
    EXPECT_TRUE(host->snackBars.first().startsWith(
        QStringLiteral("The invoice was not saved — the cart is unchanged, please try again: ")));
    EXPECT_TRUE(host->snackBars.first().contains(QStringLiteral("disk full")));
    EXPECT_FALSE(settling->contains(before.id));
}

// Unlike a failed cash save, this one cannot simply return to the earlier state, because the
// customer's money has already moved. The code and the intent id therefore stay in the cart next
// to the line.
TEST_F(SalePayFlowTest, ASaveFailingAfterAPaidQrKeepsTheCodeAndThePaidIntentInTheCart) {
    completion->payment = bank("48000");
    completion->qrAnswer = true;
    completion->qrPaidIntentId = QStringLiteral("intent-paid");
    completion->throws[QStringLiteral("finalizeSale")] = QStringLiteral("disk full");
    pay();
    // Pay again finds the transfer already paid under the same code: no second intent.
    EXPECT_EQ(cart->state().code, QStringLiteral("BL.261215.1.00042"));
    EXPECT_EQ(cart->state().paidQrIntentId, QStringLiteral("intent-paid"));
    EXPECT_EQ(cart->state().details.size(), 1u);
    ASSERT_EQ(host->snackBars.size(), 1);
    EXPECT_TRUE(host->snackBars.first().contains(QStringLiteral("disk full")));
}

// A rejection is a result of saving and not an exception, so it takes the dialog instead of the
// error message. The cart still moves on to a new sale.
TEST_F(SalePayFlowTest, ARejectedInvoiceShowsOnlyTheRejectedDialog) {
    completion->payment = cash("48000");
    completion->rejection = QStringLiteral("Code taken");
    const QString id = cart->state().id;
    pay();
    EXPECT_EQ(completion->rejectedShown, QStringList{QStringLiteral("Code taken")});
    EXPECT_TRUE(host->snackBars.isEmpty());
    EXPECT_NE(cart->state().id, id);  // it was queued before the verdict
}

TEST_F(SalePayFlowTest, PrintMessagesFollowThePaymentMessage) {
    completion->payment = cash("48000");
    // The payment is optional, so it has to be assigned before its print choice can be set.
    completion->payment->printChoice = ReceiptChoice::print;
    completion->printMessages = {QStringLiteral("Receipt print error: no paper")};
    pay();
    EXPECT_EQ(completion->lastPrintChoice, ReceiptChoice::print);
    // Both texts share one snack bar, separated by a line break, so the print error does not push
    // the payment message away.
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Paid 48.000\nReceipt print error: no paper")});
}

// The scripted limit error ends the flow after the payment dialog even though 48000 is paid in
// full. Payment fields are undone in that case, but the points and the prepaid balance from the
// dialog stay.
TEST_F(SalePayFlowTest, PointsAndPrepaidBalanceStayInTheCartAfterAnEarlyEnd) {
    PaymentOutcome outcome = cash("48000");
    outcome.memberPoints = 120;
    outcome.prepaidBalance = dec("5000");
    completion->payment = outcome;
    completion->loanError = QStringLiteral("stop");
    pay();
    EXPECT_EQ(cart->state().memberCurrentPoints, 120);
    EXPECT_EQ(cart->state().prepaidBalanceAfter, dec("5000"));
}

// The cash is 2000 too much, so the default text would mention the change; the variant's text
// names only the amount paid.
TEST_F(SalePayFlowTest, TheNormalScreenVariantPicksItsOwnTextAndNewSale) {
    int newSales = 0;
    SalePayFlowVariant normal;
    normal.paidText = [](const SaleDocument& paid) { return SalePayFlow::paidAmountMessage(paid, AppLanguage::En); };
    // This callback takes over starting the new sale, so it has to clear the cart itself; the
    // counter shows that it runs only once.
    normal.beginNewSale = [&] {
        ++newSales;
        cart->clear();
    };
    useVariant(normal);
    completion->payment = cash("50000");
    pay();
    EXPECT_EQ(newSales, 1);
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Paid 48.000")});
}

// The paid sale is still saved once, but starting a new sale afterwards would wipe a cart that now
// belongs to someone else. The new document must keep its id and its line and must not receive the
// intent of the first one.
TEST_F(SalePayFlowTest, TheNewSaleActionLeavesAnotherDocumentInTheCartAlone) {
    completion->payment = bank("48000");
    completion->qrPaidIntentId = QStringLiteral("intent-1");
    completion->hold(QStringLiteral("showBankQrDialog"));
    auto running = flow->payFlow(*host);
    ASSERT_TRUE(payFlowUntil([&] { return completion->waiting(QStringLiteral("showBankQrDialog")) == 1; }));
    cart->clear();  // the cashier moved on to another sale meanwhile
    cart->addProduct(payFlowProduct(QStringLiteral("p2"), "9000"), false, dec("2"));
    const QString otherId = cart->state().id;
    completion->release(QStringLiteral("showBankQrDialog"));
    EXPECT_TRUE(awaitTask(std::move(running)).finished);
    EXPECT_EQ(completion->count(QStringLiteral("finalizeSale")), 1);
    EXPECT_EQ(cart->state().id, otherId);
    EXPECT_EQ(cart->state().details.size(), 1u);
    EXPECT_FALSE(cart->state().paidQrIntentId.has_value());
}

// A loaded invoice that is being edited goes straight to saving: the payment steps are skipped and
// the preset method has no effect. An empty cart ends before the first step with a message.
TEST_F(SalePayFlowTest, TheKeysSaveAnEditedInvoiceAndRefuseAnEmptyCart) {
    SaleDocument saved = cart->state();
    saved.code = QStringLiteral("BL.1");
    saved.dispStatus = QStringLiteral("1");
    cart->load(saved, true);
    ASSERT_TRUE(awaitTask(flow->payCurrentSale(*host, PaymentMethod::loan)).finished);
    EXPECT_EQ(completion->calls, QStringList{QStringLiteral("saveEditedInvoice")});

    completion->calls.clear();
    cart->clear();
    ASSERT_TRUE(awaitTask(flow->payCurrentSale(*host)).finished);
    EXPECT_TRUE(completion->calls.isEmpty());
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Empty order — no products yet")});
}

// A cart that is not an edited invoice does reach the payment dialog, and the preset is passed
// along.
TEST_F(SalePayFlowTest, ThePresetMethodReachesThePaymentDialog) {
    ASSERT_TRUE(awaitTask(flow->payCurrentSale(*host, PaymentMethod::loan)).finished);
    EXPECT_EQ(completion->lastPresetMethod, PaymentMethod::loan);
}

// The order of the checks matters: debt comes before change, and change before the plain text. The
// first row has 1000 of debt and 500 of change, yet only the debt is mentioned. Thousands are
// separated by a dot in all three languages.
TEST_F(SalePayFlowTest, PaidTextTable) {
    struct Case {
        const char* loan;
        const char* change;
        AppLanguage language;
        const char* expected;
    } cases[] = {
        {"1000", "500", AppLanguage::En, "Partially paid — 1.000 on debit"},
        {"1000", "0", AppLanguage::Vi, "Đã thanh toán một phần — ghi nợ 1.000"},
        {"1000", "0", AppLanguage::Fr, "Payé partiellement — 1.000 à crédit"},
        {"0", "2000", AppLanguage::En, "Paid. Change: 2.000"},
        {"0", "2000", AppLanguage::Vi, "Đã thanh toán. Tiền thừa: 2.000"},
        {"0", "2000", AppLanguage::Fr, "Payé. Monnaie rendue: 2.000"},
        {"0", "0", AppLanguage::En, "Paid 48.000"},
        {"0", "0", AppLanguage::Vi, "Đã thanh toán 48.000"},
        {"0", "0", AppLanguage::Fr, "Payé 48.000"},
    };
    for (const auto& c : cases) {
        SaleDocument paid;
        paid.loanAmount = dec(c.loan);
        paid.changeAmount = dec(c.change);
        paid.payAmount = dec("48000");
        EXPECT_EQ(SalePayFlow::paymentMessage(paid, c.language), QString::fromUtf8(c.expected));
    }
}

// ---- Print QR ----

TEST_F(SalePayFlowTest, PrintQrWithTheStaticQrShowsAndPrintsButLeavesTheSaleOpen) {
    dynamicQr = false;
    completion->qrSlipMessage = QStringLiteral("QR slip BL.261215.1.00042 printed");
    const QString id = cart->state().id;
    ASSERT_TRUE(awaitTask(flow->printQr(*host)).finished);
    EXPECT_EQ(completion->calls.mid(completion->calls.indexOf("passCartInvoiceRules")),
              (QStringList{"passCartInvoiceRules", "assignInvoiceCode", "showBankQrDialog", "printBankQrSlip"}));
    EXPECT_FALSE(completion->lastQrPrintOnOpen);
    EXPECT_EQ(completion->lastQrAmount, dec("48000"));
    EXPECT_EQ(host->snackBars, QStringList{completion->qrSlipMessage});
    EXPECT_EQ(cart->state().id, id);
    EXPECT_EQ(cart->state().code, QStringLiteral("BL.261215.1.00042"));
    EXPECT_EQ(cart->state().payAmount, Decimal());
    EXPECT_FALSE(settling->contains(id));
}

// The paid intent stands in for the payment dialog, so neither that dialog nor the debt check runs
// and the full 48000 is recorded as a bank payment. The dialog prints the QR itself when it opens,
// and no receipt choice is passed on.
TEST_F(SalePayFlowTest, PrintQrWithAPaidDynamicQrCompletesTheSale) {
    dynamicQr = true;
    completion->qrPaidIntentId = QStringLiteral("intent-7");
    const QString id = cart->state().id;
    ASSERT_TRUE(awaitTask(flow->printQr(*host)).finished);
    EXPECT_TRUE(completion->lastQrPrintOnOpen);
    EXPECT_EQ(completion->count(QStringLiteral("showPaymentDialog")), 0);
    EXPECT_EQ(completion->count(QStringLiteral("loanLimitError")), 0);
    ASSERT_EQ(completion->count(QStringLiteral("finalizeSale")), 1);
    EXPECT_FALSE(completion->lastPrintChoice.has_value());
    const SaleDocument saved = completion->documents.at(QStringLiteral("finalizeSale"));
    EXPECT_EQ(saved.paymentByBank, dec("48000"));
    EXPECT_EQ(saved.paidQrIntentId, QStringLiteral("intent-7"));
    EXPECT_NE(cart->state().id, id);
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Paid 48.000")});
}

// Accepting the dialog is not enough; only an intent id proves the transfer and lets the sale be
// completed.
TEST_F(SalePayFlowTest, PrintQrWithADynamicQrThatFellBackToStaticRecordsNothing) {
    dynamicQr = true;
    completion->qrAnswer = true;  // accepted, but no paid intent came back
    const QString id = cart->state().id;
    ASSERT_TRUE(awaitTask(flow->printQr(*host)).finished);
    EXPECT_EQ(completion->count(QStringLiteral("finalizeSale")), 0);
    EXPECT_EQ(cart->state().id, id);
}

TEST_F(SalePayFlowTest, PrintQrWithNothingDueSaysSo) {
    // A deposit as large as the total leaves 0 to pay. The field is written directly into the
    // document, so bump() is called by hand afterwards.
    cart->document().depositApplied = cart->state().amount;
    cart->bump();
    ASSERT_TRUE(awaitTask(flow->printQr(*host)).finished);
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Nothing left to pay")});
    // The amount is checked before a code is assigned, so this refusal leaves no code behind.
    EXPECT_EQ(completion->count(QStringLiteral("assignInvoiceCode")), 0);
    EXPECT_EQ(completion->count(QStringLiteral("showBankQrDialog")), 0);
}

// The locale changes while the same flow stays in use, so the texts must be looked up when they
// are shown and not when the flow is created.
TEST_F(SalePayFlowTest, TheRefusalsOfAnEmptyCartAndOfNothingDueSpeakEachLanguage) {
    struct Case {
        const char* language;
        QString empty;
        QString nothingDue;
    };
    const std::vector<Case> cases = {
        {"vi", QStringLiteral("Đơn trống — chưa có sản phẩm"), QStringLiteral("Đơn không còn số tiền phải thu")},
        {"en", QStringLiteral("Empty order — no products yet"), QStringLiteral("Nothing left to pay")},
        {"fr", QStringLiteral("Commande vide — aucun produit"), QStringLiteral("Plus rien à payer")},
    };
    for (const Case& c : cases) {
        applyAppLocale(QLocale(QString::fromLatin1(c.language)));
        host->snackBars.clear();
        cart->document().depositApplied = cart->state().amount;
        cart->bump();
        ASSERT_TRUE(awaitTask(flow->printQr(*host)).finished);
        EXPECT_EQ(host->snackBars, QStringList{c.nothingDue}) << c.language;

        host->snackBars.clear();
        cart->clear();
        ASSERT_TRUE(awaitTask(flow->payCurrentSale(*host)).finished);
        EXPECT_EQ(host->snackBars, QStringList{c.empty}) << c.language;
        // Puts a line back for the next language, because its first check needs a cart with an
        // amount that the deposit can cover.
        cart->addProduct(payFlowProduct(QStringLiteral("p1"), "48000"), false, dec("1"));
    }
}

// Paying and printing a QR are separate actions but share the settling set. While the payment
// waits in its dialog, the print action returns at once, and the single counter check shows that
// it did not start.
TEST_F(SalePayFlowTest, PrintQrDoesNotOverlapAPaymentOfTheSameDocument) {
    completion->payment = cash("48000");
    completion->hold(QStringLiteral("showPaymentDialog"));
    auto paying = flow->payFlow(*host);
    ASSERT_TRUE(payFlowUntil([&] { return completion->waiting(QStringLiteral("showPaymentDialog")) == 1; }));
    ASSERT_TRUE(awaitTask(flow->printQr(*host)).finished);
    EXPECT_EQ(completion->count(QStringLiteral("ensureCounterAction")), 1);
    completion->release(QStringLiteral("showPaymentDialog"));
    EXPECT_TRUE(awaitTask(std::move(paying)).finished);
}

// ---- Print bill ----

TEST_F(SalePayFlowTest, PrintBillKeepsTheCodeInTheCartAndReportsTheOutcome) {
    ASSERT_TRUE(awaitTask(flow->printBill(*host)).finished);
    EXPECT_EQ(cart->state().code, completion->assignedCode);
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Printed")});

    completion->throws[QStringLiteral("printCartInvoice")] = QStringLiteral("paper out");
    // Removes the message of the first print, so the list holds only the error.
    host->snackBars.clear();
    ASSERT_TRUE(awaitTask(flow->printBill(*host)).finished);
    EXPECT_EQ(host->snackBars, QStringList{QStringLiteral("Print error: paper out")});
}

}  // namespace
}  // namespace vyk::test
