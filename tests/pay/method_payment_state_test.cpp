// The cash, debt and bank-transfer payment dialog's state: keys, points,
// amounts and the confirmation on a scratch document.
#include <gtest/gtest.h>

#include "application/pay/dialogs/method_payment_state.h"
#include "core/money_format.h"
#include "domain/payment/payment_assembler.h"
#include "domain/sale/sale_document.h"
#include "pay_test_support.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using test::dec;

// Builds a sale whose total, pre-tax and payable amounts are equal, so it has no discount or tax
// unless a test sets them afterwards. The customer is empty by default; the tests that use points
// pass one.
SaleDocument saleOf(const char* amount, const char* customer = "") {
    SaleDocument document;
    document.id = QStringLiteral("D1");
    document.accountNo = QStringLiteral("1001");
    document.customerId = QString::fromLatin1(customer);
    document.amount = dec(amount);
    document.totalAmount = dec(amount);
    document.preTaxAmount = dec(amount);
    return document;
}

// Debt selling is off by default, which makes no difference to a plain cash payment.
MethodPaymentState cashState(const SaleDocument& document, bool canSellDebit = false) {
    return MethodPaymentState(document, {.method = PaymentMethod::cash, .canSellDebit = canSellDebit});
}

TEST(PaymentKeypadApplyTest, KeysEditTheFieldText) {
    struct Case {
        const char* text;
        const char* key;
        const char* result;
    };
    // A lone 0 is replaced by the next digit, but 0. is kept and extended, so 0. and 5 give 0.5. A
    // second point is ignored, a point on an empty text supplies its own leading zero, and a
    // backspace on an empty text does nothing. Unlike the deposit dialog, this keypad accepts a
    // point.
    const Case cases[] = {
        {"0", "0", "0"},     {"", ".", "0."},       {"1.5", ".", "1.5"}, {"12", "<", "1"},
        {"", "<", ""},       {"0", "7", "7"},       {"1", "000", "1000"}, {"5", "00", "500"},
        {"0.", "5", "0.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " + " + c.key);
        EXPECT_EQ(paymentKeypadApply(QString::fromLatin1(c.text), QString::fromLatin1(c.key)),
                  QString::fromLatin1(c.result));
    }
}

TEST(MethodPaymentStateTest, CashOpensWithTheExactDueSoPayAtOnceGivesNoChange) {
    SaleDocument document = saleOf("120000");
    // The deposit already applied is taken off first: 120000 - 20000 leaves 100000 due, and that
    // is the cash proposed.
    document.depositApplied = dec("20000");
    MethodPaymentState state = cashState(document);
    EXPECT_EQ(state.amountText(), QStringLiteral("100000"));
    EXPECT_EQ(state.change(), dec("0"));
    const auto outcome = state.confirm(false);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->input.cash, dec("100000"));
    EXPECT_EQ(outcome->printChoice, ReceiptChoice::noPrint);
    EXPECT_FALSE(outcome->memberPoints);  // never loaded

    // Empties the proposed 100000 so that the keys start from nothing: 2, then 2000, then 200000.
    // Against a due of 100000 this leaves 100000 in change.
    state.clearActive();
    for (const char* key : {"2", "000", "00"}) state.key(QString::fromLatin1(key));
    EXPECT_EQ(state.tendered(), dec("200000"));
    EXPECT_EQ(state.change(), dec("100000"));
}

TEST(MethodPaymentStateTest, TypingPointsRefillsTheCashWithTheNewDue) {
    MethodPaymentState state = cashState(saleOf("50000", "C1"));
    state.pointsLoaded(1000, true);
    // Sends the keys that follow to the points field; the cash field then changes only through the
    // new due.
    state.setPointsActive(true);
    state.key("3");
    // One point counts as one unit of money: 3 points leave 50000 - 3 = 49997, and with 00 added
    // the 300 points leave 49700.
    EXPECT_EQ(state.amountText(), QStringLiteral("49997"));
    state.key("00");
    EXPECT_EQ(state.amountText(), QStringLiteral("49700"));
    EXPECT_TRUE(state.applyPoints());
    // The points field is still the active one after applyPoints(), so this empties the points and
    // not the cash. The cash is refilled with the full due of 50000.
    state.clearActive();
    EXPECT_EQ(state.pointsText(), QString());
    EXPECT_EQ(state.amountText(), QStringLiteral("50000"));
}

TEST(MethodPaymentStateTest, PointsChecksOnUseAndConfirm) {
    test::LanguageScope english(QStringLiteral("en"));
    // Each case is checked twice, once when the points are applied and once on confirm. The two
    // errors are kept apart because the same points can be refused with different texts at the two
    // moments.
    struct Case {
        const char* name;
        std::optional<std::int64_t> current;
        bool online;
        bool loaded;
        const char* typed;
        std::optional<QString> useError;
        std::optional<QString> confirmError;
    };
    const QString exceed = QStringLiteral("Points used (150) exceed the current balance (100)");
    const QString offline = QStringLiteral("Please connect Internet to get points");
    const QString aboveDue = QStringLiteral("The points converted to money exceed the amount due");
    // In the case above the due, the balance of 90000 covers the 60000 points, but the due is
    // 50000, so the amount due is what refuses them. Offline, 10 points are refused even though
    // the known balance is 500. While the balance is still loading, 150 points pass both checks,
    // since there is nothing yet to compare them with.
    const Case cases[] = {
        {"150 against 100", 100, true, true, "150", exceed, exceed},
        {"offline", 500, false, true, "10", offline, offline},
        {"above the due", 90000, true, true, "60000", aboveDue,
         QStringLiteral("Transfer/prepaid/points exceed the amount due")},
        {"within", 500, true, true, "100", std::nullopt, std::nullopt},
        {"still loading", std::nullopt, false, false, "150", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MethodPaymentState state = cashState(saleOf("50000", "C1"));
        // Leaving this call out is what keeps the state in its loading phase; passing an empty
        // balance would mean that the load had ended without one.
        if (c.loaded) state.pointsLoaded(c.current, c.online);
        state.setPointsActive(true);
        state.key(QString::fromLatin1(c.typed));
        // The return value is not needed, as the error it leaves behind is compared on the next
        // line.
        state.applyPoints();
        EXPECT_EQ(state.error(), c.useError);
        const auto outcome = state.confirm(true);
        EXPECT_EQ(state.error(), c.confirmError);
        // An outcome is present exactly when confirm leaves no error, so a refusal cannot hand
        // over a payment.
        EXPECT_EQ(outcome.has_value(), !c.confirmError.has_value());
        if (outcome) {
            EXPECT_EQ(outcome->input.points, dec(c.typed));
        }
    }
}

TEST(MethodPaymentStateTest, CurrentPointsLineFollowsTheLoad) {
    test::LanguageScope english(QStringLiteral("en"));
    MethodPaymentState state = cashState(saleOf("50000", "C1"));
    // Before pointsLoaded() the line shows dots in place of a balance.
    EXPECT_EQ(state.currentPointsLine(), QStringLiteral("Current points: ..."));
    state.pointsLoaded(300, true);
    state.setPointsActive(true);
    state.key("100");
    // The line shows what will remain, 300 - 100 = 200, and not the loaded balance.
    EXPECT_EQ(state.currentPointsLine(), QStringLiteral("Current points: 200  (uses 100 đ)"));
    MethodPaymentState offline = cashState(saleOf("50000", "C1"));
    offline.pointsLoaded(40, false);
    EXPECT_EQ(offline.currentPointsLine(),
              QStringLiteral("Current points: 40  Please connect Internet to get points"));
    MethodPaymentState unknown = cashState(saleOf("50000", "C1"));
    unknown.pointsLoaded(std::nullopt, false);
    // With no balance known, the message stands alone; the offline case above has a balance of 40
    // and shows both.
    EXPECT_EQ(unknown.currentPointsLine(), QStringLiteral("Please connect Internet to get points"));
}

TEST(MethodPaymentStateTest, ARefundHasNoPointsAndCountsTheCashAsNegative) {
    MethodPaymentState state = cashState(saleOf("-30000", "C1"));
    // The sale has a customer, so it is the negative amount that hides the points here.
    EXPECT_FALSE(state.showsPoints());
    EXPECT_EQ(state.due(), dec("-30000"));
    EXPECT_EQ(state.amountText(), QStringLiteral("30000"));
    // The field shows 30000 without a sign, while the tendered amount takes the sign of the due.
    // The change is then -30000 - (-30000) = 0, and the input carries -30000.
    EXPECT_EQ(state.tendered(), dec("-30000"));
    EXPECT_EQ(state.change(), dec("0"));
    const auto outcome = state.confirm(false);
    ASSERT_TRUE(outcome) << state.error().value_or("").toStdString();
    EXPECT_EQ(outcome->input.cash, dec("-30000"));
}

TEST(MethodPaymentStateTest, DebtAndBankBuildTheirInputs) {
    MethodPaymentState bank(saleOf("80000"), {.method = PaymentMethod::bank});
    // The bank method proposes no amount in the field; confirm puts the whole due of 80000 into
    // the bank input by itself.
    EXPECT_EQ(bank.amountText(), QString());
    auto outcome = bank.confirm(true);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->input.bank, dec("80000"));
    EXPECT_EQ(outcome->input.cash, dec("0"));

    MethodPaymentState debt(saleOf("80000", "C1"), {.method = PaymentMethod::loan, .canSellDebit = true});
    outcome = debt.confirm(false);
    ASSERT_TRUE(outcome);
    // Nothing is paid now, so the input adds up to zero. The assembler records the unpaid part as
    // the loan, as the debt case of the received transfer test shows.
    EXPECT_EQ(outcome->input.total(), dec("0"));
}

TEST(MethodPaymentStateTest, RefusalsComeInTheCurrentLanguageAndKeepTheDialogOpen) {
    const std::pair<const char*, QString> languages[] = {
        {"en", QStringLiteral("Loan not allowed for this customer")},
        {"fr", QStringLiteral("Client ne peut pas être débité")},
        {"vi", QStringLiteral("Khách lẻ không được ghi nợ")},
    };
    for (const auto& [language, text] : languages) {
        SCOPED_TRACE(language);
        test::LanguageScope scope(QString::fromLatin1(language));
        // The sale has a customer, so the refusal comes from canSellDebit being false and not from
        // a missing customer.
        MethodPaymentState debt(saleOf("80000", "C1"), {.method = PaymentMethod::loan, .canSellDebit = false});
        EXPECT_FALSE(debt.confirm(false));
        EXPECT_EQ(debt.error(), text);
        debt.key("1");  // any key clears the message
        EXPECT_FALSE(debt.error());
    }
}

TEST(MethodPaymentStateTest, BreakdownListsOnlyWhatIsAboveZero) {
    test::LanguageScope english(QStringLiteral("en"));
    // The amounts agree with each other: 120000 less a 20000 discount is 100000 before tax, and
    // 10000 tax makes 110000 to pay. The remaining lines are zero and are left out, which gives
    // three rows.
    SaleDocument document = saleOf("110000");
    document.totalAmount = dec("120000");
    document.reductionAmount = dec("20000");
    document.preTaxAmount = dec("100000");
    document.taxAmount = dec("10000");
    const auto rows = cashState(document).breakdown();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].label, QStringLiteral("Total Amount"));
    EXPECT_EQ(rows[1].label, QStringLiteral("Invoice Discount"));
    EXPECT_TRUE(rows[1].negated);
    EXPECT_EQ(rows[2].label, QStringLiteral("GST"));
}

// A bank transfer already received for the sale (a table's kept transfer)
// shows as paid: the dialog asks only for the rest, by any method, and a
// transfer above the bill leaves change to hand back, which the invoice
// records.
TEST(MethodPaymentStateTest, ATransferReceivedIsPaidAndOnlyTheRestIsAsked) {
    test::LanguageScope english(QStringLiteral("en"));
    // The input columns are what the dialog hands over, the last three what the assembler makes of
    // it. A 50000 note for a due of 10000 goes in as 50000 cash, but is written as 10000 cash
    // applied and 40000 change.
    struct Case {
        const char* name;
        PaymentMethod method;
        const char* bill;
        const char* transfer;
        const char* typedCash;  ///< typed over the proposed cash; none: as proposed
        // Never below zero: a 40000 transfer on a 30000 bill gives a due of 0, and the extra 10000
        // appears as change.
        const char* due;
        const char* change;
        const char* inputCash;
        // Includes the transfer already received, so a card paying the remaining 10000 after a
        // 20000 transfer gives 30000.
        const char* inputBank;
        // The invoice as the assembler writes it.
        const char* cashApplied;
        const char* changeHandedBack;
        const char* loan;
    };
    // When the transfer exceeds the bill, the change leaves as cash, so the cash applied is
    // negative: 40000 by bank and -10000 in cash make the 30000 bill.
    const Case cases[] = {
        {"cash, the rest as proposed", PaymentMethod::cash, "30000", "20000", nullptr, "10000", "0", "10000", "20000",
         "10000", "0", "0"},
        {"cash, a note above the rest", PaymentMethod::cash, "30000", "20000", "50000", "10000", "40000", "50000",
         "20000", "10000", "40000", "0"},
        {"bank card for the rest", PaymentMethod::bank, "30000", "20000", nullptr, "10000", "0", "0", "30000", "0", "0",
         "0"},
        {"the rest on the customer's debt", PaymentMethod::loan, "30000", "20000", nullptr, "10000", "0", "0", "20000",
         "0", "0", "10000"},
        {"the transfer covers the bill exactly", PaymentMethod::cash, "30000", "30000", nullptr, "0", "0", "0", "30000",
         "0", "0", "0"},
        {"a transfer above the bill, cash", PaymentMethod::cash, "30000", "40000", nullptr, "0", "10000", "0", "40000",
         "-10000", "10000", "0"},
        {"a transfer above the bill, bank card", PaymentMethod::bank, "30000", "40000", nullptr, "0", "10000", "0",
         "40000", "-10000", "10000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument document = saleOf(c.bill, "C1");
        // Set before the state is built, because the due and the proposed cash are checked
        // straight after construction.
        document.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("intent-1"), dec(c.transfer)};
        MethodPaymentState state(document, {.method = c.method, .canSellDebit = true});
        EXPECT_EQ(state.transferReceived(), dec(c.transfer));
        EXPECT_EQ(state.due(), dec(c.due));
        if (c.method == PaymentMethod::cash) {
            // Compared as numbers, so the check does not depend on how the field writes a zero.
            EXPECT_EQ(parseRawAmount(state.amountText()), dec(c.due));
        }
        if (c.typedCash) {
            state.clearActive();
            state.key(QString::fromLatin1(c.typedCash));
        }
        EXPECT_EQ(state.change(), dec(c.change));
        const auto rows = state.breakdown();
        ASSERT_FALSE(rows.isEmpty());
        // The transfer is the last row. Its amount is stored as positive and the negated flag
        // marks it as taken off.
        EXPECT_EQ(rows.back().label, QStringLiteral("Transfer received"));
        EXPECT_EQ(rows.back().amount, dec(c.transfer));
        EXPECT_TRUE(rows.back().negated);

        const auto outcome = state.confirm(false);
        ASSERT_TRUE(outcome) << state.error().value_or(QString()).toStdString();
        EXPECT_EQ(outcome->input.cash, dec(c.inputCash));
        EXPECT_EQ(outcome->input.bank, dec(c.inputBank));

        PaymentOptions options;
        // The assembler must be told how much was received, otherwise it refuses a bank amount
        // above the bill.
        options.receivedTransfer = dec(c.transfer);
        // Writes the payment into the document itself, so the expectations below read the document
        // and not the result.
        const PaymentResult result = PaymentAssembler::apply(document, outcome->input, options);
        ASSERT_TRUE(result.ok) << result.message.value_or(QString()).toStdString();
        EXPECT_EQ(document.paymentByBank, dec(c.inputBank));
        EXPECT_EQ(document.cashAmount, dec(c.cashApplied));
        EXPECT_EQ(document.changeAmount, dec(c.changeHandedBack));
        EXPECT_EQ(document.loanAmount, dec(c.loan));
        // The loan is the part not paid: on the debt case 30000 - 10000 leaves 20000 paid, and on
        // the others the whole bill.
        EXPECT_EQ(document.payAmount, dec(c.bill) - dec(c.loan));
    }
}

// Only the transfer received may exceed the bill: points or a card beside a
// transfer that covers it already are refused, as is the same transfer
// without the option.
TEST(MethodPaymentStateTest, NothingButTheTransferReceivedMayExceedTheBill) {
    SaleDocument document = saleOf("30000", "C1");
    PaymentInput input;
    input.bank = dec("40000");
    EXPECT_FALSE(PaymentAssembler::apply(document, input).ok) << "no transfer received: above the due";
    PaymentOptions options;
    options.receivedTransfer = dec("40000");
    input.points = dec("1000");
    EXPECT_FALSE(PaymentAssembler::apply(document, input, options).ok) << "points beside a covering transfer";
    // Points go back to zero so that the next refusal can come from the prepaid card alone.
    input.points = Decimal();
    input.prepaid = dec("1000");
    EXPECT_FALSE(PaymentAssembler::apply(document, input, options).ok) << "a card beside a covering transfer";
    input.prepaid = Decimal();
    EXPECT_TRUE(PaymentAssembler::apply(document, input, options).ok);
    // The allowance is the amount received, not a general permission: 40000 by bank is 5000 more
    // than the 35000 received.
    options.receivedTransfer = dec("35000");
    EXPECT_FALSE(PaymentAssembler::apply(document, input, options).ok) << "more bank than was received";
}

}  // namespace
}  // namespace vyk
