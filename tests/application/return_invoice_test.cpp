/*
 * Checks how a stored invoice becomes a return document and how it is sold again as a new sale. A
 * return is worked out in steps: earlier returns reduce what each source line may still give back,
 * the block check decides whether a return is allowed, and the builder turns the chosen quantities
 * into a negative document that the calculator totals. Repeating an invoice uses only the products
 * and units of the old lines and takes prices from the catalogue. The helpers build plain
 * documents in memory, so totals exist only after the calculator has run.
 */
#include <gtest/gtest.h>

#include "application/sale/repeat_invoice.h"
#include "application/sale/return_invoice.h"
#include "data/remote/order_json_dto.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/order_calculator.h"
#include "domain/sale/sale_document.h"
#include "l10n/app_localizations.h"
#include "widgets/kit_test_support.h"
#include "support/test_values.h"

namespace vyk {
namespace {

using vyk::test::dec;

// Without base, one unit counts as one base unit. A pack passes the base quantity of the whole
// line, not of one pack: quantity 3 with base 6 means 2 base units in each. The id is made of
// product, unit and quantity, so two lines equal in all three would share an id.
SaleLine line(const QString& product, const QString& unit, const char* quantity, const char* price = "1000",
              const char* base = nullptr) {
    SaleLine l;
    l.id = QStringLiteral("line-") + product + unit + QString::fromLatin1(quantity);
    l.productId = product;
    l.productName = QStringLiteral("Product ") + product;
    l.productUnitId = unit;
    l.quantity = dec(quantity);
    l.baseQuantity = dec(base ? base : quantity);
    l.issueQuantity = dec(quantity);
    l.productPrice = dec(price);
    l.price = dec(price);
    return l;
}

SaleDocument invoice(std::vector<SaleLine> lines, const QString& code = QStringLiteral("BL.241205.3.00001")) {
    SaleDocument document;
    document.id = QStringLiteral("DEMO01-1");
    document.code = code;
    document.accountNo = QStringLiteral("DEMO01");
    document.details = std::move(lines);
    return document;
}

// Callers pass the returned quantities as positive numbers and the sign is turned here. Only
// quantity is negated; the base and issue quantities stay positive. The reference names the
// default code of invoice(), which ties the return to that source.
SaleDocument returnOf(std::vector<SaleLine> lines) {
    SaleDocument back = invoice(std::move(lines), QString());
    back.code.reset();
    back.refTransactionCode = QStringLiteral("BL.241205.3.00001");
    for (SaleLine& l : back.details) l.quantity = -l.quantity;
    return back;
}

class ReturnInvoiceTest : public ::testing::Test {
protected:
    // The id callback reads _ids, which is declared later and so initialised after the calculator.
    // It may run only once the fixture is fully built. The first id it gives is L1.
    OrderCalculator calculator{std::make_shared<PromotionEngine>(),
                               [this] { return QStringLiteral("L%1").arg(++_ids); }};
    /// The calculated form of an invoice, as the terminal saved it.
    SaleDocument calculated(SaleDocument document) const {
        calculator.calculateAmounts(document);
        return document;
    }

private:
    int _ids = 0;
};

TEST_F(ReturnInvoiceTest, EarlierReturnsAreChargedToTheFirstLinesOfTheSameUnit) {
    // The 4 returned use up the first line of 3, and the remaining 1 comes off the second line of
    // 2, leaving 0 and 1. The line of q has another key and keeps its 5.
    const SaleDocument source = invoice({line("p", "u", "3"), line("p", "u", "2"), line("q", "u", "5")});
    EXPECT_EQ(returnableQuantities(source, {returnOf({line("p", "u", "4")})}),
              (std::vector<Decimal>{dec("0"), dec("1"), dec("5")}));
    // Another unit of the same product is another line key.
    EXPECT_EQ(returnableQuantities(source, {returnOf({line("p", "box", "4")})}),
              (std::vector<Decimal>{dec("3"), dec("2"), dec("5")}));
    // Two earlier returns add up; more than was sold leaves nothing, never less.
    EXPECT_EQ(returnableQuantities(source, {returnOf({line("p", "u", "1")}), returnOf({line("p", "u", "9")})}),
              (std::vector<Decimal>{dec("0"), dec("0"), dec("5")}));
}

TEST_F(ReturnInvoiceTest, BlocksInTheirOrder) {
    const std::vector<Decimal> some{dec("1")};
    SaleDocument order = invoice({line("p", "u", "1")}, QStringLiteral("dh.241205.3.00001"));
    SaleDocument noCode = invoice({line("p", "u", "1")});
    noCode.code.reset();
    SaleDocument aReturn = invoice({line("p", "u", "1")});
    aReturn.refTransactionCode = QStringLiteral("bl.241205.3.00009");
    SaleDocument negative = invoice({line("p", "u", "1")});
    // A negative amount alone marks a return, even with an invoice code and no reference to
    // another document.
    negative.amount = dec("-1");
    SaleDocument byPoints = invoice({line("p", "u", "1")});
    byPoints.paymentByPoint = dec("5000");
    const SaleDocument plain = invoice({line("p", "u", "1")});

    EXPECT_EQ(returnBlockOf(order, some), ReturnBlock::notAnInvoice);
    EXPECT_EQ(returnBlockOf(noCode, some), ReturnBlock::notAnInvoice);
    EXPECT_EQ(returnBlockOf(aReturn, some), ReturnBlock::isReturn);
    EXPECT_TRUE(isReturnDocument(negative));
    EXPECT_EQ(returnBlockOf(negative, some), ReturnBlock::isReturn);
    // Nothing is left to return here either, so this result shows that payment by points is
    // reported ahead of nothingLeft.
    EXPECT_EQ(returnBlockOf(byPoints, {dec("0")}), ReturnBlock::paidByPoints);
    EXPECT_EQ(returnBlockOf(plain, {dec("0")}), ReturnBlock::nothingLeft);
    // An empty list of quantities counts as nothing left, the same as a list of zeros.
    EXPECT_EQ(returnBlockOf(plain, {}), ReturnBlock::nothingLeft);
    EXPECT_EQ(returnBlockOf(plain, some), std::nullopt);

    test::LanguageScope english(QStringLiteral("en"));
    EXPECT_EQ(returnBlockText(ReturnBlock::nothingLeft, plain),
              QStringLiteral("Invoice BL.241205.3.00001 has already been fully returned"));
}

TEST_F(ReturnInvoiceTest, ReturnLinesAreNegativeCappedAndBaseQuantitiesCutAt20Places) {
    // The base quantity shrinks with the quantity: for p, 6 × 1 / 3 = 2, and for q, 2 × 1 / 3 =
    // 0.666…, cut after 20 places and not rounded up to a final 7. For r, 7 are asked but only 2
    // were sold, so 2 go back. For s, 0 are asked, so it gets no line and three remain. The total
    // is 1000 + 1000 + 2000, negated.
    SaleDocument source = calculated(invoice({line("p", "box", "3", "1000", "6"), line("q", "box", "3", "1000", "2"),
                                              line("r", "u", "2"), line("s", "u", "4")}));
    source.paymentByCash = dec("9000");
    source.areaId = QStringLiteral("A1");
    // The encoded form is compared later, so a change to any encoded field of the source shows up,
    // not just to the quantities.
    const QByteArray before = OrderJsonDto::encode(source);

    const SaleDocument back = buildReturnDocument(source, {dec("1"), dec("1"), dec("7"), dec("0")}, QStringLiteral("DEMO01"),
                                                  calculator, QStringLiteral("Lan"), QStringLiteral("lan"));
    EXPECT_EQ(OrderJsonDto::encode(source), before) << "the source is never changed";
    ASSERT_EQ(back.details.size(), 3u);
    EXPECT_EQ(back.details[0].quantity, dec("-1"));
    EXPECT_EQ(back.details[0].baseQuantity, dec("-2"));
    EXPECT_EQ(back.details[1].baseQuantity, dec("-0.66666666666666666666"));
    EXPECT_EQ(back.details[2].quantity, dec("-2")) << "capped at what was sold";
    EXPECT_EQ(back.details[2].issueQuantity, dec("-2"));
    EXPECT_NE(back.id, source.id);
    EXPECT_TRUE(back.id.startsWith(QStringLiteral("DEMO01")));
    EXPECT_FALSE(back.code);
    EXPECT_EQ(back.refTransactionCode, source.code);
    // Payment and area belong to the original sale and are not carried over, though the source has
    // 9000 in cash and area A1.
    EXPECT_EQ(back.paymentByCash, Decimal());
    EXPECT_EQ(back.areaId, QString());
    EXPECT_EQ(back.invoiceFullName, QStringLiteral("Lan"));
    EXPECT_EQ(back.totalAmount, dec("-4000"));
    EXPECT_TRUE(isReturnDocument(back));
}

TEST_F(ReturnInvoiceTest, AFixedReductionIsChargedInTheShareReturned) {
    // Lines worth 330 000 with 30 000 off, returned by half.
    SaleDocument source = invoice({line("p", "u", "2", "100000"), line("q", "u", "2", "65000")});
    // Half of 330 000 is 165 000, a share of 0.5, so 15 000 of the 30 000 reduction is charged
    // back and 150 000 is refunded.
    source.reductionAmount = dec("30000");
    source = calculated(source);
    ASSERT_EQ(source.totalAmount, dec("330000"));
    const std::vector<Decimal> half{dec("1"), dec("1")};

    const SaleDocument back = buildReturnDocument(source, half, QStringLiteral("DEMO01"), calculator, {}, {});
    EXPECT_EQ(back.totalAmount, dec("-165000"));
    EXPECT_EQ(back.reductionAmount, dec("-15000"));
    EXPECT_EQ(back.amount, dec("-150000")) << "half the goods give back half of what was paid";

    // The share is the returned total over the source's total as stored: a
    // source that stored 300 000 gives a share of 0.55.
    SaleDocument storedAfterReduction = source;
    storedAfterReduction.totalAmount = dec("300000");
    // The returned lines are still worth 165 000, and 30 000 × 0.55 = 16 500.
    EXPECT_EQ(
        buildReturnDocument(storedAfterReduction, half, QStringLiteral("DEMO01"), calculator, {}, {}).reductionAmount,
        dec("-16500"));

    // A percentage stays a percentage for the calculator.
    SaleDocument byPercent = invoice({line("p", "u", "2", "100000")});
    byPercent.reductionPercent = dec("10");
    byPercent = calculated(byPercent);
    const SaleDocument percentBack =
        buildReturnDocument(byPercent, {dec("1")}, QStringLiteral("DEMO01"), calculator, {}, {});
    // The rate is copied unscaled: one of two pieces at 100 000 less 10 percent gives 90 000.
    // Scaling it by the share as well would reduce it twice.
    EXPECT_EQ(percentBack.reductionPercent, dec("10"));
    EXPECT_EQ(percentBack.amount, dec("-90000"));
}

TEST_F(ReturnInvoiceTest, RepeatAddsAllLinesInOrderOrNamesTheMissingProduct) {
    Product tea{.productId = QStringLiteral("tea"),
                .productCode = QStringLiteral("T"),
                .productName = QStringLiteral("Tea"),
                .price = dec("12000"),
                .defaultProductUnitId = QStringLiteral("cup")};
    Product rice{.productId = QStringLiteral("rice"),
                 .productCode = QStringLiteral("R"),
                 .productName = QStringLiteral("Rice"),
                 .price = dec("20000"),
                 .defaultProductUnitId = QStringLiteral("kg")};
    const ProductUnitProduct sack{.unitId = QStringLiteral("sack"), .factor = dec("10"), .price = dec("190000")};
    // Both lines carry prices that differ from the catalogue (9000 against 12 000, 150 000 against
    // 190 000), so a price copied from the old invoice would be noticed.
    SaleLine teaLine = line("tea", "cup", "2", "9000");
    SaleLine riceLine = line("rice", "sack", "1", "150000");
    riceLine.productName = QStringLiteral("Rice (old name)");
    const SaleDocument source = invoice({teaLine, riceLine});

    auto products = [&](const QString& id) -> std::optional<Product> {
        if (id == u"tea") return tea;
        if (id == u"rice") return rice;
        return std::nullopt;
    };
    // Nothing is returned for the cup, yet tea is still added, because the cup is its default unit
    // and the product's own price applies. The sack is not the default unit of rice and needs this
    // look-up.
    auto units = [&](const SaleLine& l) -> std::optional<ProductUnitProduct> {
        if (l.productUnitId == u"sack") return sack;
        return std::nullopt;
    };
    SaleDocument target;
    EXPECT_EQ(fillRepeatInvoice(calculator, target, source, false, products, units), std::nullopt);
    ASSERT_EQ(target.details.size(), 2u);
    EXPECT_EQ(target.details[0].productId, QStringLiteral("tea"));
    EXPECT_EQ(target.details[0].price, dec("12000")) << "priced from today's catalogue";
    EXPECT_EQ(target.details[1].price, dec("190000"));

    auto withoutRice = [&](const QString& id) -> std::optional<Product> {
        if (id == u"tea") return tea;
        return std::nullopt;
    };
    SaleDocument untouched;
    // The result is the name stored on the old line, since the catalogue has no product to ask.
    // Tea comes first and is found, but the target stays empty: either all lines are added or
    // none.
    EXPECT_EQ(fillRepeatInvoice(calculator, untouched, source, false, withoutRice, units),
              QStringLiteral("Rice (old name)"));
    EXPECT_TRUE(untouched.details.empty());
    auto noUnits = [](const SaleLine&) { return std::optional<ProductUnitProduct>(); };
    // A product that exists but whose unit is gone is reported in the same way as a missing
    // product.
    EXPECT_EQ(fillRepeatInvoice(calculator, untouched, source, false, products, noUnits),
              QStringLiteral("Rice (old name)"));
    EXPECT_TRUE(untouched.details.empty());
}

}  // namespace
}  // namespace vyk
