/*
 * Pins down the small payment rules around a sale: recalculating a document after its amount
 * changes, limiting prepaid money, checking debt limits and walk-in customers, and working out
 * debt before and after a sale. PaymentCalculator::apply edits the document in place, with
 * paymentStatus choosing how the paid and owed totals are settled and paymentType choosing which
 * part absorbs a difference. The remaining functions are checked on plain values and leave no
 * state between tests.
 */
#include <gtest/gtest.h>

#include "domain/payment/customer_balance.h"
#include "domain/payment/customer_debt_block.h"
#include "domain/payment/debt_checks.h"
#include "domain/payment/payment_calculator.h"
#include "domain/payment/prepaid_calculator.h"
#include "domain/payment/walk_in_loan_rejected.h"
#include "domain/sale/sale_document.h"
#include "support/test_values.h"

using vyk::Decimal;
using vyk::PaymentCalculator;
using vyk::SaleDocument;

namespace {

using vyk::test::k;

// Everything counted toward payAmount: the deposit and every part as applied.
Decimal appliedParts(const SaleDocument& doc) {
    // Uses cashAmount rather than paymentByCash, because tendered cash may include change. With 50
    // tendered, 40 applied and 60 by bank, this gives 100 where the tendered figure would give
    // 110.
    return doc.depositApplied + doc.cashAmount + doc.paymentByBank + doc.paymentByPrepaid + doc.paymentByVoucher +
           doc.paymentByPoint;
}

TEST(PaymentCalculator, StatusRules) {
    // Status "1" means settled in full, so the amount overrides both stale figures: 100 paid
    // becomes 90 and the loan of 5 is cleared.
    SaleDocument paid{
        .amount = k(90), .payAmount = k(100), .loanAmount = k(5), .paymentStatus = "1", .paymentType = "0"};
    PaymentCalculator::apply(paid);
    EXPECT_EQ(paid.payAmount, k(90));
    EXPECT_TRUE(paid.loanAmount.isZero());
    EXPECT_EQ(paid.receiveAmount, k(90));

    // A part-paid document whose amount drops below what was paid is promoted to "1", and the paid
    // figure is cut from 60 to 50.
    SaleDocument nowPaid{.amount = k(50), .payAmount = k(60), .paymentStatus = "2", .paymentType = "0"};
    PaymentCalculator::apply(nowPaid);
    EXPECT_EQ(nowPaid.paymentStatus, "1");
    EXPECT_EQ(nowPaid.payAmount, k(50));

    // Still short after the edit, so the status stays and the loan is the gap: 120 - 60 = 60.
    SaleDocument stillPart{.amount = k(120), .payAmount = k(60), .paymentStatus = "2", .paymentType = "0"};
    PaymentCalculator::apply(stillPart);
    EXPECT_EQ(stillPart.paymentStatus, "2");
    EXPECT_EQ(stillPart.loanAmount, k(60));

    // Money paid in cannot settle a return. Although 60 is larger than 50 in size, the signs
    // differ, so the status stays "2" and the loan is -50 - 60 = -110.
    SaleDocument oppositeSigns{.amount = k(-50), .payAmount = k(60), .paymentStatus = "2", .paymentType = "0"};
    PaymentCalculator::apply(oppositeSigns);
    EXPECT_EQ(oppositeSigns.paymentStatus, "2");
    EXPECT_EQ(oppositeSigns.loanAmount, k(-110));

    SaleDocument debt{.amount = k(70), .payAmount = k(0), .paymentStatus = "0", .paymentType = "0"};
    PaymentCalculator::apply(debt);
    EXPECT_EQ(debt.loanAmount, k(70));

    // An unrecognised status leaves the loan alone, at 1 rather than 70 - 3 = 67, while
    // receiveAmount still follows payAmount.
    SaleDocument odd{.amount = k(70), .payAmount = k(3), .loanAmount = k(1), .paymentStatus = "4", .paymentType = "9"};
    PaymentCalculator::apply(odd);
    EXPECT_EQ(odd.loanAmount, k(1));
    EXPECT_EQ(odd.receiveAmount, k(3));
}

// The document starts with no cash recorded; type "1" makes cash the part that is filled in, and
// points are taken off first: 90 - 10 = 80.
TEST(PaymentCalculator, CashInvoiceWithPoints) {
    SaleDocument doc{.amount = k(90), .paymentByPoint = k(10), .paymentStatus = "1", .paymentType = "1"};
    PaymentCalculator::apply(doc);
    EXPECT_EQ(doc.paymentByCash, k(80));
    EXPECT_EQ(doc.cashAmount, k(80));
    EXPECT_TRUE(doc.changeAmount.isZero());
    EXPECT_EQ(doc.totalPayment(), doc.payAmount);
}

// An edited invoice that already holds bank, prepaid or deposit money: the
// dominant part takes the difference, the others stay, and the parts add up
// to payAmount again instead of counting the other money twice.
TEST(PaymentCalculator, EditedInvoiceKeepsOtherPaymentParts) {
    // Paid 70 cash + 30 bank on 100 (cash dominant); the amount becomes 90.
    SaleDocument cashAndBank{.amount = k(90),
                             .payAmount = k(100),
                             .cashAmount = k(70),
                             .paymentByCash = k(70),
                             .paymentByBank = k(30),
                             .paymentStatus = "1",
                             .paymentType = "1"};
    // Status "1" moves the paid total to 90, and cash takes what the bank part leaves: 90 - 30 =
    // 60.
    PaymentCalculator::apply(cashAndBank);
    EXPECT_EQ(cashAndBank.paymentByCash, k(60));
    EXPECT_EQ(cashAndBank.paymentByBank, k(30));
    EXPECT_EQ(cashAndBank.totalPayment(), cashAndBank.payAmount);

    // 60 bank + 40 prepaid on 100 (bank dominant); the amount becomes 110.
    SaleDocument bankAndCard{.amount = k(110),
                             .payAmount = k(100),
                             .paymentByBank = k(60),
                             .paymentByPrepaid = k(40),
                             .paymentStatus = "1",
                             .paymentType = "2"};
    // Here the amount grows, and the bank part absorbs it: 110 - 40 = 70.
    PaymentCalculator::apply(bankAndCard);
    EXPECT_EQ(bankAndCard.paymentByBank, k(70));
    EXPECT_EQ(bankAndCard.paymentByPrepaid, k(40));
    EXPECT_EQ(bankAndCard.totalPayment(), bankAndCard.payAmount);

    // 60 prepaid + 20 bank + 20 voucher (prepaid dominant); the amount becomes 80.
    SaleDocument card{.amount = k(80),
                      .payAmount = k(100),
                      .paymentByBank = k(20),
                      .paymentByPrepaid = k(60),
                      .paymentByVoucher = k(20),
                      .paymentStatus = "1",
                      .paymentType = "3"};
    // Both other parts are subtracted before the prepaid part is set: 80 - 20 - 20 = 40.
    PaymentCalculator::apply(card);
    EXPECT_EQ(card.paymentByPrepaid, k(40));
    EXPECT_EQ(card.totalPayment(), card.payAmount);

    // Bank 60 and cash 50 tendered on 100 (40 applied, 10 change back): the bank
    // part is what cash applied does not cover, not what cash tendered does not.
    SaleDocument withChange{.amount = k(100),
                            .payAmount = k(100),
                            .changeAmount = k(10),
                            .cashAmount = k(40),
                            .paymentByCash = k(50),
                            .paymentByBank = k(60),
                            .paymentStatus = "1",
                            .paymentType = "2"};
    // Recalculating an unchanged amount must change nothing: 100 - 40 applied keeps the bank at
    // 60, whereas subtracting the 50 tendered would lower it to 50.
    PaymentCalculator::apply(withChange);
    EXPECT_EQ(withChange.paymentByBank, k(60));
    EXPECT_EQ(withChange.paymentByCash, k(50));
    EXPECT_EQ(appliedParts(withChange), withChange.payAmount);

    // A deposit of 30 on the order and 70 cash: the deposit is not cash of this invoice.
    SaleDocument deposit{.amount = k(100),
                         .payAmount = k(100),
                         .cashAmount = k(70),
                         .paymentByCash = k(70),
                         .paymentStatus = "1",
                         .paymentType = "1",
                         .depositApplied = k(30)};
    // Cash is 100 - 30 = 70, so the deposit and cash together still make 100.
    PaymentCalculator::apply(deposit);
    EXPECT_EQ(deposit.paymentByCash, k(70));
    EXPECT_EQ(appliedParts(deposit), deposit.payAmount);
}

// Arguments are balance, amount due and points. Points come off the due amount first, so 100 - 20
// leaves 80: a balance of 30 is used up, while a balance of 90 is capped at 80. When points exceed
// the due amount, as with 10 and 20, the result stops at 0 instead of going negative.
TEST(PrepaidCalculator, TakesTheSmallerOfBalanceAndDue) {
    EXPECT_EQ(vyk::PrepaidCalculator::prepaidAmount(k(30), k(100), k(20)), k(30));
    EXPECT_EQ(vyk::PrepaidCalculator::prepaidAmount(k(90), k(100), k(20)), k(80));
    EXPECT_EQ(vyk::PrepaidCalculator::prepaidAmount(k(90), k(10), k(20)), k(0));
    EXPECT_EQ(vyk::PrepaidCalculator::dueAfterPoints(k(10), k(20)), k(0));
}

// The new total is returned only when it passes the limit: 4000 + 1500 = 5500 exceeds 5000, but
// exactly reaching 5500 is allowed. A switched-off limit gives nothing, and neither does a sale
// adding no debt, even when the customer already owes 9000 against 5000.
TEST(DebtChecks, LoanLimit) {
    EXPECT_EQ(vyk::loanLimitExceededTotal(k(4000), true, k(5000), k(1500)), k(5500));
    EXPECT_FALSE(vyk::loanLimitExceededTotal(k(4000), true, k(5500), k(1500)).has_value());
    EXPECT_FALSE(vyk::loanLimitExceededTotal(k(4000), false, k(5000), k(1500)).has_value());
    EXPECT_FALSE(vyk::loanLimitExceededTotal(k(9000), true, k(5000), k(0)).has_value());
}

// Without a loan the customer does not matter. With one, any single sign of a walk-in is enough: a
// blank customer id, the default-customer mark, the walk-in flag, or an id equal to the walk-in id
// once spaces are trimmed. A blank walk-in id leaves "c1" an ordinary customer.
TEST(DebtChecks, WalkInLoan) {
    const auto walkIn = [](const char* loan, const QString& customer, bool isDefault, bool isWalkIn,
                           const QString& walkInId) {
        const SaleDocument doc{.customerId = customer,
                               .isDefaultCustomer = isDefault,
                               .loanAmount = Decimal::parse(std::string_view(loan))};
        return vyk::isWalkInLoan(doc, isWalkIn, walkInId);
    };
    EXPECT_FALSE(walkIn("0", "", false, false, ""));
    EXPECT_TRUE(walkIn("1", " ", false, false, ""));
    EXPECT_TRUE(walkIn("1", "c1", true, false, ""));
    EXPECT_TRUE(walkIn("1", "c1", false, true, ""));
    EXPECT_TRUE(walkIn("1", " c1", false, false, "c1 "));
    EXPECT_FALSE(walkIn("1", "c1", false, false, "c2"));
    EXPECT_FALSE(walkIn("1", "c1", false, false, "  "));
}

TEST(CustomerDebtBlock, From) {
    // Nothing owed and nothing issued gives no block at all.
    EXPECT_FALSE(vyk::CustomerDebtBlock::from(false, k(0), k(0)).has_value());
    const auto unchanged = vyk::CustomerDebtBlock::from(false, k(0), k(200));
    ASSERT_TRUE(unchanged.has_value());
    EXPECT_EQ(unchanged->debtBefore, k(200));
    EXPECT_EQ(unchanged->debtIssued, k(0));
    EXPECT_EQ(unchanged->debtAfter, k(200));
    // The known debt of 200 does not yet include this sale, so the 50 is added on top.
    const auto notYetOnServer = vyk::CustomerDebtBlock::from(false, k(50), k(200));
    EXPECT_EQ(notYetOnServer->debtAfter, k(250));
    // Once accepted, the 200 already contains the 50, so the debt before the sale is found by
    // subtracting: 200 - 50 = 150. Adding it again would count the sale twice.
    const auto accepted = vyk::CustomerDebtBlock::from(true, k(50), k(200));
    EXPECT_EQ(accepted->debtBefore, k(150));
    EXPECT_EQ(accepted->debtAfter, k(200));
}

TEST(CustomerBalance, NetDebtAndWalkInRejection) {
    // Net debt is loans less balance, 100 - 30. The extra parentheses are needed because the macro
    // would otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ((vyk::CustomerBalance{.balanceAmount = k(30), .loanAmount = k(100)}.netDebt()), k(70));
    const vyk::WalkInLoanRejected error(k(20));
    EXPECT_STREQ(error.what(), "error_invoice_loan_requires_customer");
    EXPECT_EQ(error.loanAmount(), k(20));
}

}  // namespace
