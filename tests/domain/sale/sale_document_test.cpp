/*
 * These tests pin down the sale document's contract: its default codes, its payment totals and
 * points balance, how a reference code marks a return, and how lines leave the document. The money
 * and points methods compute from the document's current fields, so a test can change a field and
 * ask again. Removing a line moves state between two lists, since a line already printed for the
 * kitchen goes from details to kitchenCancelled. The last test covers the ordered text map, the
 * type's order-preserving key and value store.
 */
#include "domain/sale/sale_document.h"
#include "support/test_values.h"

#include <gtest/gtest.h>

using vyk::Decimal;
using vyk::SaleDocument;
using vyk::SaleLine;

namespace {

using vyk::test::dec;

// Status codes are strings, and the defaults differ by level: dispStatus starts as "0" on a
// document but "1" on a line.
TEST(SaleDocument, DefaultsOfAnEmptyDocumentAndLine) {
    const SaleDocument doc;
    EXPECT_EQ(doc.paymentStatus, "0");
    EXPECT_EQ(doc.paymentType, "1");
    EXPECT_EQ(doc.dispStatus, "0");
    EXPECT_TRUE(doc.amount.isZero());
    EXPECT_TRUE(doc.payAmount.isZero());
    EXPECT_TRUE(doc.details.empty());
    EXPECT_TRUE(doc.kitchenCancelled.empty());
    EXPECT_TRUE(doc.customerFields.isEmpty());
    EXPECT_FALSE(doc.code.has_value());
    EXPECT_FALSE(doc.memberCurrentPoints.has_value());
    EXPECT_FALSE(doc.acceptedByServer);
    EXPECT_EQ(doc.taxCategoryJson, "");

    const SaleLine line;
    EXPECT_EQ(line.productType, "1");
    EXPECT_EQ(line.dispStatus, "1");
    EXPECT_EQ(line.receiveIssue, "2");
    EXPECT_TRUE(line.quantity.isZero());
    EXPECT_FALSE(line.description.has_value());
}

TEST(SaleDocument, PaymentTotalsLeaveTheEWalletOutAndReceiptsLeavePointsOut) {
    const SaleDocument doc{.paymentByCash = dec("50000"),
                           .paymentByBank = dec("7000"),
                           .paymentByPrepaid = dec("3000"),
                           .paymentByPoint = dec("10000"),
                           .paymentByVoucher = dec("2000"),
                           .paymentByZaloPay = dec("99999")};
    // 50000 + 7000 + 3000 + 10000 + 2000 = 72000; the 99999 is large enough that counting it would
    // show at once. The receipt figure then drops the 10000 paid in points, giving 62000.
    EXPECT_EQ(doc.totalPayment(), dec("72000"));
    EXPECT_EQ(doc.paidForReceipt(), dec("62000"));
}

TEST(SaleDocument, PointsBalanceAfterSaleNeverGoesBelowZero) {
    SaleDocument doc{.loyaltyPoints = 10, .paymentByPoint = dec("25.9")};
    // With no current balance there is nothing to draw on: 10 earned less 25 spent would be -15,
    // so the result is held at 0.
    EXPECT_EQ(doc.pointsBalanceAfterSale(), 0);
    doc.memberCurrentPoints = 100;
    // 100 + 10 - 25 = 85: the 25.9 paid in points counts as 25 whole points.
    EXPECT_EQ(doc.pointsBalanceAfterSale(), 85);
    doc.loyaltyPoints = -3;  // a return
    doc.paymentByPoint = Decimal();
    EXPECT_EQ(doc.pointsBalanceAfterSale(), 97);
}

TEST(SaleDocument, ReturnCodes) {
    struct Case {
        std::optional<QString> ref;
        bool returnBill;
        bool withoutBill;
    };
    // Any code containing upper-case "BL" is a return bill, wherever it stands. Being without a
    // bill needs the code to be exactly "BL", so the untrimmed " BL" fails that second check.
    const Case cases[] = {
        {std::nullopt, false, false},
        {QStringLiteral("BL.240501.3.00012"), true, false},
        {QStringLiteral("xxBLyy"), true, false},
        {QStringLiteral("BL"), true, true},
        {QStringLiteral(" BL"), true, false},
        {QStringLiteral("bl"), false, false},
        {QStringLiteral("DH.240501.3.00001"), false, false},
    };
    for (const auto& c : cases) {
        const SaleDocument doc{.refTransactionCode = c.ref};
        EXPECT_EQ(doc.isReturnBill(), c.returnBill) << c.ref.value_or("<none>").toStdString();
        EXPECT_EQ(doc.isReturnWithoutBill(), c.withoutBill) << c.ref.value_or("<none>").toStdString();
    }
}

TEST(SaleDocument, RemoveLineKeepsKitchenSentLinesForCancellation) {
    SaleDocument doc;
    doc.details.push_back(SaleLine{.id = "a"});
    doc.details.push_back(SaleLine{.id = "b", .printedQuantity = dec("2")});
    doc.details.push_back(SaleLine{.id = "c"});

    // Lines are recognised by address, so the argument must be a reference into details itself.
    // After this call "b" has moved to index 0.
    EXPECT_TRUE(doc.removeLine(doc.details[0]));
    ASSERT_EQ(doc.details.size(), 2u);
    EXPECT_TRUE(doc.kitchenCancelled.empty());

    EXPECT_TRUE(doc.removeLine(doc.details[0]));  // "b", already sent to the kitchen
    ASSERT_EQ(doc.details.size(), 1u);
    EXPECT_EQ(doc.details[0].id, "c");
    ASSERT_EQ(doc.kitchenCancelled.size(), 1u);
    EXPECT_EQ(doc.kitchenCancelled[0].id, "b");

    // A line that is not one of the document's own objects changes nothing,
    // even when it looks the same.
    const SaleLine lookalike = doc.details[0];
    EXPECT_FALSE(doc.removeLine(lookalike));
    EXPECT_EQ(doc.details.size(), 1u);

    EXPECT_FALSE(doc.removeLineById("zz"));
    EXPECT_TRUE(doc.removeLineById("c"));
    EXPECT_TRUE(doc.details.empty());
    // Still one entry: "c" had no printed quantity, so its removal left nothing to cancel.
    EXPECT_EQ(doc.kitchenCancelled.size(), 1u);
}

TEST(OrderedTextMap, KeepsInsertionOrderAndReplacesInPlace) {
    vyk::OrderedTextMap map;
    map.insert("z", "1");
    map.insert("a", "2");
    map.insert("z", "3");
    ASSERT_EQ(map.size(), 2);
    // The second insert of "z" changes the value but keeps position 0, ahead of "a".
    EXPECT_EQ(map.entries()[0], std::make_pair(QStringLiteral("z"), QStringLiteral("3")));
    EXPECT_EQ(map.entries()[1].first, "a");
    EXPECT_EQ(map.value("a"), QStringLiteral("2"));
    EXPECT_FALSE(map.value("b").has_value());
    EXPECT_TRUE(map.remove("z"));
    EXPECT_FALSE(map.remove("z"));
    EXPECT_EQ(map, (vyk::OrderedTextMap{{"a", "2"}}));
}

}  // namespace
