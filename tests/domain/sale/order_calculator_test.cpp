/*
 * Checks the arithmetic that leads from product prices to the totals of a sale document. Products
 * are added to a document, or lines are built by hand, and a calculator call then changes the
 * document and recomputes its lines, taxes, reductions, surcharges and loyalty points. The results
 * are compared as exact decimals. Each calculator is set up with its own promotions, loyalty
 * program and VAT settings, while the document carries the state from one call to the next, so the
 * order of calls within a test matters.
 */
#include "domain/sale/order_calculator.h"

#include <gtest/gtest.h>

#include "domain/json.h"
#include "domain/promotion/promotion_engine.h"
#include "domain/sale/invoice_adjustments.h"
#include "support/test_values.h"

using vyk::Decimal;
using vyk::OrderCalculator;
using vyk::Product;
using vyk::ProductUnitProduct;
using vyk::PromotionEngine;
using vyk::PromotionProgram;
using vyk::SaleDocument;
using vyk::SaleLine;

namespace {

using vyk::test::dec;

// The code and unit id are derived from the product id, so a test can tell which product a line
// came from. With productType "1" the wholesale price applies; tests switch to "3" for a product
// that keeps its normal price.
Product pricedProduct(const QString& id, const char* price, const char* wholesale = "0") {
    return Product{.productId = id,
                   .productCode = "C" + id,
                   .productName = "Product " + id,
                   .productType = "1",
                   .price = dec(price),
                   .wholesalePrice = dec(wholesale),
                   .defaultProductUnitId = "u-" + id,
                   .unitName = "piece",
                   .defaultProductCategoryId = "cat",
                   .categoryName = "Category"};
}

class OrderCalculatorTest : public ::testing::Test {
protected:
    // The id generator holds this, so a calculator must not outlive the fixture, and calculators
    // made in one test share the counter. sellVat has three states: true, false and not set.
    OrderCalculator calculator(std::vector<PromotionProgram> programs = {},
                               std::optional<vyk::LoyaltyProgram> loyalty = std::nullopt,
                               std::optional<bool> sellVat = std::nullopt, Decimal vat = {}) {
        return OrderCalculator(
            std::make_shared<PromotionEngine>(std::move(programs)),
            [this] { return QStringLiteral("L%1").arg(++_ids); }, std::move(loyalty), sellVat, std::move(vat));
    }

private:
    // Raised before use, so the first line gets L1. Each test runs on a fresh fixture and starts
    // over.
    int _ids = 0;
};

TEST_F(OrderCalculatorTest, SellingPrice) {
    Product p = pricedProduct("p", "100");
    p.priceBigSale = dec("80");
    // The unit prices are not the product price times the factor: 12 × 100 would be 1200, so a
    // unit's own price has to be used.
    const ProductUnitProduct box{.unitId = "box", .factor = dec("12"), .price = dec("1100"), .priceBigSale = dec("1000")};
    const ProductUnitProduct noBig{.unitId = "box", .factor = dec("12"), .price = dec("1100")};
    EXPECT_EQ(OrderCalculator::sellingPrice(p, std::nullopt, false), dec("100"));
    EXPECT_EQ(OrderCalculator::sellingPrice(p, std::nullopt, true), dec("80"));
    EXPECT_EQ(OrderCalculator::sellingPrice(p, box, false), dec("1100"));
    EXPECT_EQ(OrderCalculator::sellingPrice(p, box, true), dec("1000"));
    // A unit without a wholesale price falls back to its own normal price, not to the product's
    // 80.
    EXPECT_EQ(OrderCalculator::sellingPrice(p, noBig, true), dec("1100"));
    Product service = p;
    service.productType = "3";
    // Type "3" ignores the wholesale flag even though a wholesale price of 80 is set.
    EXPECT_EQ(OrderCalculator::sellingPrice(service, std::nullopt, true), dec("100"));
    Product noBigPrice = p;
    // A zero wholesale price means there is none, so the product is not sold for nothing.
    noBigPrice.priceBigSale = Decimal();
    EXPECT_EQ(OrderCalculator::sellingPrice(noBigPrice, std::nullopt, true), dec("100"));
}

TEST_F(OrderCalculatorTest, EffectiveTaxPercent) {
    Product taxed = pricedProduct("p", "100");
    taxed.taxPercent = dec("8");
    const Product plain = pricedProduct("q", "100");
    // False switches tax off even for a product with its own rate. True takes the product's rate,
    // or the store's 10 when it has none. Not set still honours the product's rate but leaves out
    // the store default.
    EXPECT_EQ(calculator({}, {}, false, dec("10"))._effectiveTaxPercent(taxed), Decimal(0));
    EXPECT_EQ(calculator({}, {}, true, dec("10"))._effectiveTaxPercent(taxed), dec("8"));
    EXPECT_EQ(calculator({}, {}, true, dec("10"))._effectiveTaxPercent(plain), dec("10"));
    EXPECT_EQ(calculator({}, {}, std::nullopt, dec("10"))._effectiveTaxPercent(taxed), dec("8"));
    EXPECT_EQ(calculator({}, {}, std::nullopt, dec("10"))._effectiveTaxPercent(plain), Decimal(0));
}

TEST_F(OrderCalculatorTest, AddingMergesMatchingLinesAndPutsNewLinesFirst) {
    const auto calc = calculator();
    SaleDocument doc;
    const Product tea = pricedProduct("tea", "15000", "9000");
    const Product cake = pricedProduct("cake", "20000");
    const ProductUnitProduct box{
        .productId = "tea", .unitId = "box", .unitName = "box", .factor = dec("6"), .price = dec("80000")};

    // The cake goes in between the two boxes, so merging has to look past the newest line.
    calc.addProduct(doc, tea, box, Decimal(1));
    calc.addProduct(doc, cake, std::nullopt, Decimal(1));
    calc.addProduct(doc, tea, box, Decimal(1));
    ASSERT_EQ(doc.details.size(), 2u);
    EXPECT_EQ(doc.details[0].productId, "cake");  // newest first; the merged line kept its place
    const SaleLine& boxes = doc.details[1];
    EXPECT_EQ(boxes.id, "L1");
    EXPECT_EQ(boxes.quantity, Decimal(2));
    // Two boxes of factor 6 make 12 base units, while quantity and issueQuantity stay in boxes.
    EXPECT_EQ(boxes.baseQuantity, Decimal(12));
    EXPECT_EQ(boxes.issueQuantity, Decimal(2));
    EXPECT_EQ(boxes.productUnitId, "box");
    EXPECT_EQ(boxes.baseUnitId, "box");
    // 9000 × 6 = 54000 for one box.
    EXPECT_EQ(boxes.wholesalePrice, Decimal(54000));  // no unit cost: product cost × factor
    EXPECT_EQ(boxes.amount, Decimal(160000));
    EXPECT_TRUE(doc.isDirty);
    // 2 × 80000 for the boxes plus 20000 for the cake.
    EXPECT_EQ(doc.amount, Decimal(180000));
    // Adds up line quantities, 2 boxes and 1 cake, not the 12 base units.
    EXPECT_EQ(doc.quantity, Decimal(3));

    // The same product in its own unit, a return and another price make new lines.
    calc.addProduct(doc, tea, std::nullopt, Decimal(1));
    calc.addProduct(doc, tea, std::nullopt, Decimal(-1));
    calc.addProduct(doc, tea, std::nullopt, Decimal(1), false, dec("14000"));
    calc.addProduct(doc, tea, std::nullopt, Decimal(1), false, dec("14000.001"));  // equal at 2 places
    // Four adds give three new lines, because 14000 and 14000.001 agree once rounded to 2 places
    // and merge into a quantity of 2.
    ASSERT_EQ(doc.details.size(), 5u);
    EXPECT_EQ(doc.details[0].quantity, Decimal(2));
    // The return stays apart from the sale of the same product; merged, the two would cancel out
    // to zero.
    EXPECT_EQ(doc.details[1].quantity, Decimal(-1));
    EXPECT_EQ(doc.details[2].quantity, Decimal(1));
    EXPECT_EQ(doc.details[2].productUnitId, "u-tea");
    EXPECT_EQ(doc.details[2].unitName, QStringLiteral("piece"));
}

TEST_F(OrderCalculatorTest, LineWithCustomFieldsNeverAbsorbsAnAdd) {
    const auto calc = calculator();
    SaleDocument doc;
    const Product tea = pricedProduct("tea", "15000");
    calc.addProduct(doc, tea, std::nullopt, Decimal(1));
    // Custom fields describe this one line. Merging would give the added piece the same values
    // unasked.
    doc.details[0].customFields.insert("size", "L");
    calc.addProduct(doc, tea, std::nullopt, Decimal(1));
    ASSERT_EQ(doc.details.size(), 2u);
    // The second add sits at index 0 with no custom fields; the first line has moved to index 1
    // with its quantity unchanged.
    EXPECT_TRUE(doc.details[0].customFields.isEmpty());
    EXPECT_EQ(doc.details[1].quantity, Decimal(1));
}

TEST_F(OrderCalculatorTest, NewLineCopiesTheProductAndItsPromotion) {
    // This program works on the lines of the listed product, unlike the invoice program further
    // down, which uses discountType "0".
    PromotionProgram promo{
        .promotionId = "x", .discountType = "1", .objectType = "0", .detailIds = "tea", .discountPercent = dec("10")};
    // VAT is on with a store default of 10, which the tea takes since it has no rate of its own.
    const auto calc = calculator({promo}, std::nullopt, true, dec("10"));
    SaleDocument doc;
    Product tea = pricedProduct("tea", "10000", "6000");
    tea.defaultTaxCategoryId = "2";
    tea.productMaterialOption = "m";
    calc.addProduct(doc, tea, std::nullopt, Decimal(3));
    const SaleLine& line = doc.details[0];
    EXPECT_EQ(line.productCode, "Ctea");
    EXPECT_EQ(line.productCategoryId, "cat");
    EXPECT_EQ(line.categoryName, QStringLiteral("Category"));
    EXPECT_EQ(line.productMaterialOption, QStringLiteral("m"));
    EXPECT_EQ(line.dispStatus, "1");
    EXPECT_EQ(line.receiveIssue, "2");
    EXPECT_TRUE(line.updDttm.has_value());
    // Both times are taken once for the new line, so they are equal and not merely close.
    EXPECT_EQ(line.updDttm, line.cfrDttm);
    EXPECT_EQ(line.reductionPercent, dec("10"));
    EXPECT_EQ(line.taxPercent, dec("10"));
    EXPECT_EQ(line.taxCategoryId, "2");
    // 3 at 10 000 with 10 % off: 9 000 each, 3 000 off, 27 000; VAT 2 700.
    EXPECT_EQ(line.price, Decimal(9000));
    EXPECT_EQ(line.reductionAmount, Decimal(3000));
    EXPECT_EQ(line.amount, Decimal(27000));
    EXPECT_EQ(line.productAmount, Decimal(30000));
    EXPECT_EQ(line.taxAmount, Decimal(2700));
    EXPECT_EQ(line.includeTaxAmount, Decimal(29700));
    EXPECT_EQ(line.wholesaleAmount, Decimal(18000));
    // 27000 − 18000: profit is taken before tax.
    EXPECT_EQ(line.profitAmount, Decimal(9000));
    EXPECT_EQ(doc.productReductionAmount, Decimal(3000));
    // The document's amount includes the tax, 27000 + 2700, while the line's own amount does not.
    EXPECT_EQ(doc.amount, Decimal(29700));
    EXPECT_EQ(doc.profitAmount, Decimal(9000));
}

TEST_F(OrderCalculatorTest, LineAmountsRoundAwayFromZero) {
    struct Case {
        const char* quantity;
        const char* productPrice;
        const char* reductionPrice;
        const char* reductionPercent;
        const char* price;
        const char* amount;
        const char* reductionAmount;
    };
    // Amounts are rounded away from zero at 2 places: 0.333 becomes 0.34 where normal rounding
    // gives 0.33, and the return mirrors it as -0.34. Price and reductionAmount keep more places,
    // as 6.6667 and 3.3333 show.
    const Case cases[] = {
        {"1", "0.333", "0", "0", "0.333", "0.34", "0"},
        {"-1", "0.333", "0", "0", "0.333", "-0.34", "0"},
        {"2", "1000", "150", "0", "850", "1700", "300"},
        {"3", "100", "5", "10", "90", "270", "30"},  // the percent wins
        {"1", "10", "0", "33.333", "6.6667", "6.67", "3.3333"},
    };
    for (const auto& c : cases) {
        SaleLine line{.quantity = dec(c.quantity),
                      .productPrice = dec(c.productPrice),
                      .reductionPrice = dec(c.reductionPrice),
                      .reductionPercent = dec(c.reductionPercent)};
        // Works on a single line without a document, so no tax or total takes part.
        OrderCalculator::_calculateLineAmounts(line);
        EXPECT_EQ(line.price, dec(c.price)) << c.productPrice;
        EXPECT_EQ(line.amount, dec(c.amount)) << c.productPrice;
        // receiveAmount follows amount and issueAmount stays zero, also for the negative quantity.
        EXPECT_EQ(line.receiveAmount, line.amount);
        EXPECT_EQ(line.reductionAmount, dec(c.reductionAmount)) << c.productPrice;
        EXPECT_TRUE(line.issueAmount.isZero());
    }
}

// Builds lines from pairs of price and tax percent, each with quantity 1. Their amounts stay unset
// until a calculator call computes them, and they carry no product id or tax category.
SaleDocument documentOf(std::initializer_list<std::pair<const char*, const char*>> amountsAndTax) {
    SaleDocument doc;
    for (const auto& [amount, tax] : amountsAndTax)
        doc.details.push_back(SaleLine{.quantity = Decimal(1), .productPrice = dec(amount), .taxPercent = dec(tax)});
    return doc;
}

TEST_F(OrderCalculatorTest, InvoiceReductionAndSurcharge) {
    const auto calc = calculator();
    SaleDocument doc = documentOf({{"60000", "0"}, {"40000", "0"}});
    // 15 % of 100000 takes off 15000 and leaves 85000.
    calc.updateInvoiceReduction(doc, dec("15"), true);
    EXPECT_EQ(doc.totalAmount, Decimal(100000));
    EXPECT_EQ(doc.preTaxAmount, Decimal(85000));
    EXPECT_EQ(doc.amount, Decimal(85000));
    EXPECT_TRUE(doc.isDirty);
    // The surcharge is taken on the reduced total: 5 % of 85000 is 4250, giving 89250. On the full
    // 100000 it would have been 5000.
    calc.updateInvoiceSurcharge(doc, dec("5"), true);
    EXPECT_EQ(doc.amount, Decimal(89250));
    EXPECT_EQ(vyk::InvoiceAdjustments::effectiveInvoiceReduction(doc), Decimal(15000));
    EXPECT_EQ(vyk::InvoiceAdjustments::effectiveInvoiceSurcharge(doc), Decimal(4250));
    // The invoice percents are copied to the lines, where the line tax takes them into account.
    EXPECT_EQ(doc.details[0].invoiceReductionPercent, dec("15"));
    EXPECT_EQ(doc.details[1].invoiceSurchargePercent, dec("5"));

    // Typed as amounts they are taken as they are.
    calc.updateInvoiceReduction(doc, Decimal(1000), false);
    calc.updateInvoiceSurcharge(doc, Decimal(500), false);
    // Typing an amount clears the earlier percent; otherwise the old 15 % would still be in force
    // beside it.
    EXPECT_TRUE(doc.reductionPercent.isZero());
    // 100000 − 1000 + 500.
    EXPECT_EQ(doc.amount, Decimal(99500));
    EXPECT_EQ(vyk::InvoiceAdjustments::effectiveInvoiceReduction(doc), Decimal(1000));
    EXPECT_EQ(vyk::InvoiceAdjustments::effectiveInvoiceSurcharge(doc), Decimal(500));

    SaleDocument ten = documentOf({{"10", "0"}});
    calc.updateInvoiceReduction(ten, dec("33.333"), true);
    EXPECT_EQ(ten.preTaxAmount, dec("6.67"));  // the reduction 3.33 is rounded down
}

// A reduction on a sale takes at most what it reduces: neither a line nor the
// document ends below zero, whatever reached the calculator.
TEST_F(OrderCalculatorTest, ReductionsNeverTurnASaleIntoARefund) {
    const auto calc = calculator();
    struct Case {
        const char* name;
        bool line;  // a line reduction, else the invoice's
        const char* value;
        bool percent;
        const char* amount;  // the document's amount afterwards
    };
    // The lines start at 10000 and 40000. Line cases reduce the first one, so 40000 means it
    // stopped at zero, and 46000 means 4000 came off. Invoice cases reduce the whole 50000.
    const Case cases[] = {
        {"line amount above the unit price", true, "15000", false, "40000"},
        {"line percent above 100", true, "150", true, "40000"},
        {"line amount equal to the unit price", true, "10000", false, "40000"},
        {"line amount below the unit price", true, "4000", false, "46000"},
        {"invoice amount above the total", false, "90000", false, "0"},
        {"invoice percent above 100", false, "120", true, "0"},
        {"invoice amount below the total", false, "20000", false, "30000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaleDocument doc = documentOf({{"10000", "0"}, {"40000", "0"}});
        calc.calculateAmounts(doc);
        if (c.line)
            calc.updateLineReduction(doc, doc.details[0], dec(c.value), c.percent);
        else
            calc.updateInvoiceReduction(doc, dec(c.value), c.percent);
        EXPECT_EQ(doc.amount, dec(c.amount));
        EXPECT_GE(doc.preTaxAmount, Decimal(0));
        // The total alone could hide a negative line behind a positive one, so each line is
        // checked too.
        for (const SaleLine& line : doc.details) {
            EXPECT_GE(line.amount, Decimal(0));
            EXPECT_GE(line.price, Decimal(0));
        }
    }

    // A return keeps its negative figures.
    SaleDocument refund = documentOf({{"10000", "0"}});
    // One piece returned at 10000 − 2000 gives -8000. The limit at zero must not apply here, or a
    // refund would pay nothing.
    refund.details[0].quantity = Decimal(-1);
    calc.updateLineReduction(refund, refund.details[0], Decimal(2000), false);
    EXPECT_EQ(refund.amount, Decimal(-8000));
}

TEST_F(OrderCalculatorTest, LineTaxFollowsOnlyPercentAdjustments) {
    const auto calc = calculator();
    SaleDocument doc = documentOf({{"100000", "10"}});
    calc.calculateAmounts(doc);
    EXPECT_EQ(doc.taxAmount, Decimal(10000));
    EXPECT_EQ(doc.amount, Decimal(110000));

    calc.updateInvoiceReduction(doc, dec("10"), true);  // base 90 000
    calc.updateInvoiceSurcharge(doc, dec("10"), true);  // base 99 000
    EXPECT_EQ(doc.details[0].taxAmount, Decimal(9900));
    // Goods after the reduction, then 10 % tax on 99000, then the surcharge of 10 % on 90000.
    EXPECT_EQ(doc.amount, Decimal(90000 + 9900 + 9000));

    calc.updateInvoiceReduction(doc, Decimal(10000), false);
    calc.updateInvoiceSurcharge(doc, Decimal(0), false);
    // Typed amounts leave the tax base alone, so the tax is back to 10 % of the full 100000, where
    // the same 10000 as a percent lowered it.
    EXPECT_EQ(doc.details[0].taxAmount, Decimal(10000));
    // 100000 − 10000 + 10000 tax.
    EXPECT_EQ(doc.amount, Decimal(100000));
}

TEST_F(OrderCalculatorTest, TaxCategoryJson) {
    SaleDocument doc;
    // Lines are grouped by tax category. The two lines of category 2 add up to 1500 and keep the
    // first line's percent, 10 and not 12. Category "0" and an empty category are left out.
    doc.details = {SaleLine{.taxPercent = dec("10"), .taxCategoryId = "2", .taxAmount = dec("1000")},
                   SaleLine{.taxPercent = dec("8"), .taxCategoryId = "5", .taxAmount = dec("80")},
                   SaleLine{.taxPercent = dec("5"), .taxCategoryId = "0", .taxAmount = dec("7")},
                   SaleLine{.taxPercent = dec("10"), .taxCategoryId = "", .taxAmount = dec("7")},
                   SaleLine{.taxPercent = dec("12"), .taxCategoryId = "2", .taxAmount = dec("500")}};
    EXPECT_EQ(OrderCalculator::_buildTaxCategoryJson(doc),
              R"([{"id":2,"name":null,"percent":10,"amount":1500},{"id":5,"name":null,"percent":8,"amount":80}])");

    SaleDocument none = documentOf({{"1", "10"}});
    // With no tax category on a line the result is an empty text, not an empty JSON list.
    EXPECT_EQ(OrderCalculator::_buildTaxCategoryJson(none), "");
}

TEST_F(OrderCalculatorTest, TaxCategoryJsonQuotesIdsThatAreNotNumbers) {
    SaleDocument doc;
    // An id is written as a number when its text is a plain integer, such as -3. "007" stays
    // quoted because a number would lose its zeros, and the quote mark inside the first id has to
    // be escaped.
    doc.details = {SaleLine{.taxPercent = dec("8.5"), .taxCategoryId = "VAT\"8", .taxAmount = dec("-0.5")},
                   SaleLine{.taxPercent = dec("10"), .taxCategoryId = "007", .taxAmount = dec("1")},
                   SaleLine{.taxPercent = dec("10"), .taxCategoryId = "-3", .taxAmount = dec("1")}};
    const QString text = OrderCalculator::_buildTaxCategoryJson(doc);
    EXPECT_EQ(text, R"([{"id":"VAT\"8","name":null,"percent":8.5,"amount":-0.5},)"
                    R"({"id":"007","name":null,"percent":10,"amount":1},)"
                    R"({"id":-3,"name":null,"percent":10,"amount":1}])");
    // Parsing the text back shows that it is valid JSON and that the escaped id comes out
    // unchanged.
    const auto parsed = vyk::json::parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ((*parsed)[0]["id"], "VAT\"8");
}

TEST_F(OrderCalculatorTest, LoyaltyPoints) {
    // One point for each 100000 spent, for customers of category "gold".
    const vyk::LoyaltyProgram program{
        .convertCash = Decimal(100000), .exchangeCash = Decimal(1), .customerCategoryIds = {"gold"}};
    const auto calc = calculator({}, program);
    // Sets the document's amount directly, so the points are tested apart from the rest of the
    // calculation.
    const auto points = [&](const char* amount, const QString& customer, bool walkIn, const QString& category) {
        SaleDocument doc{
            .customerId = customer, .customerCategoryId = category, .isDefaultCustomer = walkIn, .amount = dec(amount)};
        return calc._earnedPoints(doc);
    };
    // 250000 / 100000 = 2.5, of which 2 points count.
    EXPECT_EQ(points("250000", "c1", false, "gold"), 2);
    EXPECT_EQ(points("-150000", "c1", false, "gold"), -2);  // returns take points back, rounded down
    EXPECT_EQ(points("99999", "c1", false, "gold"), 0);
    EXPECT_EQ(points("250000", "c1", true, "gold"), 0);
    // A customer id made of blanks counts as no customer.
    EXPECT_EQ(points("250000", "  ", false, "gold"), 0);
    EXPECT_EQ(points("250000", "c1", false, "silver"), 0);

    EXPECT_EQ(calculator()._earnedPoints(SaleDocument{.customerId = "c1", .amount = dec("250000")}), 0);
    const auto inactive =
        calculator({}, vyk::LoyaltyProgram{.convertCash = Decimal(1), .exchangeCash = Decimal(1), .dispStatus = "0"});
    EXPECT_EQ(inactive._earnedPoints(SaleDocument{.customerId = "c1", .amount = dec("250000")}), 0);
    // convertCash is left at its default of zero here; the result must be no points, not a
    // division by zero.
    const auto zeroStep = calculator({}, vyk::LoyaltyProgram{.exchangeCash = Decimal(1)});
    EXPECT_EQ(zeroStep._earnedPoints(SaleDocument{.customerId = "c1", .amount = dec("250000")}), 0);
    const auto halfPoints = calculator({}, vyk::LoyaltyProgram{.convertCash = Decimal(1000), .exchangeCash = dec("0.5")});
    // 3500 makes three full steps, and 3 × 0.5 = 1.5. Counting 3.5 steps would give 1.75. Both
    // round down to 1.
    EXPECT_EQ(halfPoints._earnedPoints(SaleDocument{.customerId = "c1", .amount = dec("3500")}), 1);

    // The calculation writes them on the document.
    SaleDocument doc = documentOf({{"300000", "0"}});
    doc.customerId = "c1";
    doc.customerCategoryId = "gold";
    // The points depend on the final amount, so they are worked out as part of this call: 300000
    // gives 3.
    calc.calculateAmounts(doc);
    EXPECT_EQ(doc.loyaltyPoints, 3);
}

TEST_F(OrderCalculatorTest, InvoicePromotionFollowsTheListTotal) {
    // An invoice program: it looks at the total of the document and needs at least 100000.
    PromotionProgram over = {.promotionId = "i",
                             .discountType = "0",
                             .objectType = "0",
                             .buyMinimumAmount = Decimal(100000),
                             .discountPercent = dec("10")};
    const auto calc = calculator({over});
    SaleDocument doc;
    calc.updateInvoiceReduction(doc, Decimal(5000), false);  // typed by the cashier
    calc.addProduct(doc, pricedProduct("a", "50000"), std::nullopt, Decimal(1));
    // In scope but below the minimum: the zero promotion replaces the typed reduction.
    EXPECT_TRUE(doc.reductionAmount.isZero());
    EXPECT_EQ(doc.amount, Decimal(50000));
    // The total is now exactly 100000, which is enough: the minimum is inclusive.
    calc.addProduct(doc, pricedProduct("b", "50000"), std::nullopt, Decimal(1));
    EXPECT_EQ(doc.reductionPercent, dec("10"));
    EXPECT_EQ(doc.amount, Decimal(90000));

    // No invoice program at all: a typed reduction stays.
    const auto plain = calculator();
    SaleDocument other;
    // Typed while the document is still empty, the 5000 must be kept as it is. Cut down to the
    // zero total, it would be gone when the product arrives.
    plain.updateInvoiceReduction(other, Decimal(5000), false);
    plain.addProduct(other, pricedProduct("a", "50000"), std::nullopt, Decimal(1));
    EXPECT_EQ(other.amount, Decimal(45000));
}

TEST_F(OrderCalculatorTest, ApplyFreshTax) {
    const auto calc = calculator({}, std::nullopt, true, dec("10"));
    SaleDocument doc;
    Product old = pricedProduct("p", "1000");
    old.taxPercent = dec("8");
    calc.addProduct(doc, old, std::nullopt, Decimal(1));
    calc.addProduct(doc, old, std::nullopt, Decimal(-1));
    doc.details[1].taxPercent = dec("5");  // set by hand
    calc.calculateAmounts(doc);
    // Cleared so that the last check can show that applyFreshTax itself marks the document.
    doc.isDirty = false;

    Product hidden = old;
    hidden.taxPercent = dec("0");
    hidden.dispStatus = "0";
    // A product with status "0" is not used as a source of tax, although its rate differs. False
    // means that nothing changed.
    EXPECT_FALSE(calc.applyFreshTax(doc, old, hidden));
    EXPECT_FALSE(calc.applyFreshTax(doc, old, old));

    Product fresh = old;
    fresh.taxPercent = Decimal();  // falls back to the store default of 10
    // Lines still at the old product's rate of 8 move to the new one. The line set to 5 by hand
    // differs from it and is left alone.
    EXPECT_TRUE(calc.applyFreshTax(doc, old, fresh));
    EXPECT_EQ(doc.details[0].taxPercent, dec("10"));
    // 10 % of the returned 1000, negative like the line.
    EXPECT_EQ(doc.details[0].taxAmount, Decimal(-100));
    EXPECT_EQ(doc.details[1].taxPercent, dec("5"));
    EXPECT_TRUE(doc.isDirty);
}

TEST_F(OrderCalculatorTest, RepriceForWholesale) {
    const auto calc = calculator();
    Product p = pricedProduct("p", "1000");
    p.priceBigSale = dec("800");
    Product service = pricedProduct("s", "500");
    service.productType = "3";
    service.priceBigSale = dec("400");
    SaleDocument doc;
    calc.addProduct(doc, p, std::nullopt, Decimal(2));
    // The price differs from the list price of 1000, so this becomes a line of its own. New lines
    // go first, so the final order is service, hand-set price, normal price.
    calc.addProduct(doc, p, std::nullopt, Decimal(1), false, dec("950"));  // price set by hand
    calc.addProduct(doc, service, std::nullopt, Decimal(1));
    const auto lookup = [&](const QString& id) -> std::optional<Product> {
        if (id == "p") return p;
        if (id == "s") return service;
        return std::nullopt;
    };
    // No line here is sold in a separate unit, so the product's prices apply.
    const auto noUnit = [](const SaleLine&) -> std::optional<ProductUnitProduct> { return std::nullopt; };

    // Returns the number of lines changed. Only the line at 1000 moves to 800: 950 is not the list
    // price and so counts as set by hand, and the service has no wholesale price to take.
    EXPECT_EQ(calc.repriceForWholesale(doc, lookup, true, noUnit), 1);
    EXPECT_EQ(doc.details[2].productPrice, dec("800"));
    EXPECT_EQ(doc.details[1].productPrice, dec("950"));
    EXPECT_EQ(doc.details[0].productPrice, dec("500"));
    EXPECT_EQ(doc.amount, Decimal(1600 + 950 + 500));
    // A second run finds the line already at 800 and changes nothing.
    EXPECT_EQ(calc.repriceForWholesale(doc, lookup, true, noUnit), 0);
    // Going back works the same way: a line at the wholesale price of 800 returns to 1000.
    EXPECT_EQ(calc.repriceForWholesale(doc, lookup, false, noUnit), 1);
    EXPECT_EQ(doc.details[2].productPrice, dec("1000"));
}

TEST_F(OrderCalculatorTest, LineUpdates) {
    const auto calc = calculator();
    SaleDocument doc;
    calc.addProduct(doc, pricedProduct("p", "1000"), std::nullopt, Decimal(2));
    // This reference points into doc.details, so it holds only while no line is added or removed;
    // the updates below just change the line.
    SaleLine& line = doc.details[0];
    calc.updateLinePrice(doc, line, dec("1200"));
    EXPECT_EQ(doc.amount, Decimal(2400));
    calc.updateLineReduction(doc, line, dec("10"), true);
    // 2 × 1200 less 10 %.
    EXPECT_EQ(doc.amount, Decimal(2160));
    // The amount is taken off each piece: 2 × (1200 − 100) = 2200. It replaces the percent instead
    // of adding to it.
    calc.updateLineReduction(doc, line, dec("100"), false);
    EXPECT_TRUE(line.reductionPercent.isZero());
    EXPECT_EQ(doc.amount, Decimal(2200));
    EXPECT_TRUE(vyk::InvoiceAdjustments::hasLineReduction(doc));
    // The printed price is the one before the reduction, 1200 and not 1100, so the reduction can
    // be shown beside it.
    EXPECT_EQ(vyk::InvoiceAdjustments::printedUnitPrice(line), dec("1200"));
    // A line that carries nothing but a price prints that price.
    EXPECT_EQ(vyk::InvoiceAdjustments::printedUnitPrice(SaleLine{.price = dec("7")}), dec("7"));
}

}  // namespace
