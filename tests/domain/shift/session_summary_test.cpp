/*
 * Checks the totals of a cashier's shift and the per-product list that goes with it.
 * SessionSummary::compute takes the shift's invoices, the opening cash and, optionally, orders
 * with deposits, and adds them up by kind of payment. The drawer figures follow from that result:
 * expectedCash is opening cash plus net cash, and difference is the counted cash minus the
 * expected cash. The documents are built by hand with just the fields a case needs, so the fields
 * left out rest at their defaults.
 */
#include "domain/shift/session_summary.h"

#include <gtest/gtest.h>

#include "domain/sale/sale_document.h"
#include "domain/shift/session_product_summary.h"

using vyk::Decimal;
using vyk::SaleDocument;
using vyk::SaleLine;
using vyk::SessionSummary;

namespace {

// With no documents the drawer should hold just the opening cash, so counting 500 000 gives a
// difference of zero.
TEST(SessionSummary, EmptyShift) {
    const auto s = SessionSummary::compute({}, Decimal(500000), {});
    EXPECT_EQ(s.invoiceCount, 0);
    EXPECT_TRUE(s.salesAmount.isZero());
    EXPECT_TRUE(s.cash.isZero());
    EXPECT_TRUE(s.discount.isZero());
    EXPECT_EQ(s.expectedCash(), Decimal(500000));
    EXPECT_EQ(s.difference(Decimal(500000)), Decimal(0));
}

TEST(SessionSummary, CashAppliedNotTenderedDepositsAndDiscounts) {
    // Paid 200 000 in cash on 180 000: the change never reaches the drawer.
    const SaleDocument cashSale{.amount = Decimal(180000),
                                .payAmount = Decimal(180000),
                                .changeAmount = Decimal(20000),
                                .cashAmount = Decimal(180000),
                                .paymentByCash = Decimal(200000)};
    // 5 000 of line reductions and an invoice reduction of 10 000, half on debt.
    const SaleDocument discounted{.productReductionAmount = Decimal(5000),
                                  .totalAmount = Decimal(100000),
                                  .preTaxAmount = Decimal(90000),
                                  .amount = Decimal(90000),
                                  .loanAmount = Decimal(45000),
                                  .paymentByBank = Decimal(40000),
                                  .paymentByPrepaid = Decimal(3000),
                                  .paymentByPoint = Decimal(2000)};
    // A return of 30 000 refunded in cash.
    const SaleDocument refund{.amount = Decimal(-30000), .cashAmount = Decimal(-30000)};
    // A deposit of 100 000 paid by transfer on an open order.
    const SaleDocument deposit{.amount = Decimal(400000),
                               .payAmount = Decimal(100000),
                               .paymentByBank = Decimal(100000),
                               .paymentStatus = "2"};

    // The deposit goes in as the third argument, not among the invoices: its payment counts as
    // money received, but it adds nothing to the invoice count or the sales amount.
    const auto s = SessionSummary::compute({cashSale, discounted, refund}, Decimal(500000), {deposit});
    EXPECT_EQ(s.invoiceCount, 3);
    // 180 000 + 90 000 - 30 000; the refund lowers the sales, and the 400 000 of the open order
    // stays out.
    EXPECT_EQ(s.salesAmount, Decimal(240000));
    // 180 000 applied from the cash sale less the 30 000 refund. Summing paymentByCash instead
    // would count the 20 000 of change as well.
    EXPECT_EQ(s.cash, Decimal(150000));
    // 40 000 from the discounted invoice and the 100 000 deposit.
    EXPECT_EQ(s.bank, Decimal(140000));
    EXPECT_EQ(s.prepaid, Decimal(3000));
    EXPECT_EQ(s.points, Decimal(2000));
    EXPECT_EQ(s.debt, Decimal(45000));
    EXPECT_EQ(s.deposits, Decimal(100000));
    // 5 000 of line reductions plus the invoice reduction, taken as totalAmount less preTaxAmount
    // or amount: 100 000 - 90 000 = 10 000.
    EXPECT_EQ(s.discount, Decimal(15000));
    EXPECT_EQ(s.openingCash, Decimal(500000));
    EXPECT_EQ(s.expectedCash(), Decimal(650000));
    // Expected is 500 000 + 150 000 = 650 000, so a count of 640 000 is 10 000 short. A shortage
    // is negative.
    EXPECT_EQ(s.difference(Decimal(640000)), Decimal(-10000));
}

TEST(SessionSummary, OneInvoiceFromThePartsExample) {
    const SaleDocument sale{.amount = Decimal(180000),
                            .changeAmount = Decimal(20000),
                            .cashAmount = Decimal(180000),
                            .paymentByCash = Decimal(200000)};
    // The deposits argument is left out here, which must work like an empty list: 500 000 + 180
    // 000 = 680 000 expected.
    const auto s = SessionSummary::compute({sale}, Decimal(500000));
    EXPECT_EQ(s.cash, Decimal(180000));
    EXPECT_EQ(s.expectedCash(), Decimal(680000));
    EXPECT_EQ(s.difference(Decimal(670000)), Decimal(-10000));
}

// A filled refTransactionCode marks a return bill, even when it holds only "BL" with no invoice
// behind it. The sum of returns is reported as a positive amount although the bills are negative.
TEST(SessionSummary, ReturnsSumTheMoneyGivenBackOnReturnBillsOnly) {
    const SaleDocument sale{.amount = Decimal(180000), .cashAmount = Decimal(180000)};
    SaleDocument returned{.amount = Decimal(-30000), .cashAmount = Decimal(-30000)};
    returned.refTransactionCode = QStringLiteral("BL.241205.7.12");
    SaleDocument withoutInvoice{.amount = Decimal(-12500), .cashAmount = Decimal(-12500)};
    withoutInvoice.refTransactionCode = QStringLiteral("BL");
    // A negative invoice that is not a return bill is no return.
    const SaleDocument adjusted{.amount = Decimal(-1000)};

    const auto s = SessionSummary::compute({sale, returned, withoutInvoice, adjusted}, Decimal(0));
    EXPECT_EQ(s.returns, Decimal::parse(std::string_view("42500")));
    // 180 000 - 30 000 - 12 500 - 1 000: the adjusted invoice still lowers the sales, though it is
    // missing from the 42 500 of returns.
    EXPECT_EQ(s.salesAmount, Decimal(136500));
}

// Rows are keyed by product and unit together and come out in the order each pair first appears. A
// line with dispStatus "4" gives no row.
TEST(SessionProductSummary, NetsPerProductAndUnitSkippingPausedLines) {
    SaleDocument first;
    first.details = {
        SaleLine{.productId = "p1", .productName = "Tea", .productUnitId = "cup", .quantity = Decimal(3)},
        SaleLine{
            .productId = "p2", .productName = "Cake", .productUnitId = "pc", .quantity = Decimal(1), .dispStatus = "4"},
        SaleLine{.productId = "p1", .productName = "Tea", .productUnitId = "box", .quantity = Decimal(1)}};
    SaleDocument second;
    second.details = {
        SaleLine{.productId = "p1", .productName = "Tea (renamed)", .productUnitId = "cup", .quantity = Decimal(-1)},
        SaleLine{.productId = "p3",
                 .productName = "Coffee",
                 .productUnitId = "cup",
                 .quantity = Decimal::parse(std::string_view("0.5"))}};
    // Keys must not run together: "p1"+"cup" differs from "p1c"+"up".
    SaleDocument third;
    third.details = {
        SaleLine{.productId = "p1c", .productName = "Other", .productUnitId = "up", .quantity = Decimal(7)}};

    const auto rows = vyk::sessionProductSummary({first, second, third});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].productName, "Tea");
    // 3 cups sold less 1 in the second document. The row keeps the name met first, not "Tea
    // (renamed)".
    EXPECT_EQ(rows[0].quantity, Decimal(2));
    EXPECT_EQ(rows[1].productName, "Tea");
    EXPECT_EQ(rows[1].quantity, Decimal(1));
    EXPECT_EQ(rows[2].productName, "Coffee");
    EXPECT_EQ(rows[3].quantity, Decimal(7));
}

}  // namespace
