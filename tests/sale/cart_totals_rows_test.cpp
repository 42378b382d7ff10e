/*
 * Checks the label and value rows that cartTotalsRows builds from a sale document for different
 * screen forms and languages. The cases change the fixture's cart through discounts and a
 * surcharge, pass its state to cartTotalsRows and compare the result as an ordered list of text
 * pairs, so row order, wording and number format all count. The last case edits a copy of the
 * document instead, to reach an amount below the pre-tax amount.
 */
#include "application/sale/cart_totals_rows.h"

#include "pay_flow_fixture.h"

namespace vyk::test {
namespace {

// The expected numbers rest on the fixture's cart starting with one line of quantity 1 worth 48
// 000; another starting cart breaks them all.
class CartTotalsRowsTest : public PayFlowFixture {
protected:
    /// label → value of the rows.
    static std::vector<std::pair<QString, QString>> pairs(const std::vector<CartTotalsRow>& rows) {
        std::vector<std::pair<QString, QString>> out;
        for (const auto& row : rows) out.emplace_back(row.label, row.value);
        return out;
    }
    // Takes the amount off the first line, so the cart must already hold one; the false marks it
    // as money, not a percent.
    void discountLine(const char* amount) {
        cart->updateLineReduction(cart->state().details.front().id, dec(amount), false);
    }
};

using Rows = std::vector<std::pair<QString, QString>>;

TEST_F(CartTotalsRowsTest, APercentInvoiceDiscountShowsInEveryForm) {
    discountLine("5000");                          // 48 000 − 5 000 = 43 000
    cart->updateInvoiceReduction(dec("10"), true);  // 4 300 off, kept as a percent only
    // A percent discount leaves the stored amount at zero, so the 4.300 expected below has to be
    // worked out from the percent: 10 % of 43 000. Reading the amount field alone would lose the
    // row.
    ASSERT_EQ(cart->state().reductionAmount, Decimal());

    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::cart, AppLanguage::En)),
              (Rows{{"Total Amount", "43.000"},
                    {"Product reduction", "5.000"},
                    {"Invoice Discount", "-4.300"},
                    {"GST", "0"},
                    {"Total quantity", "1"}}));
    // The restaurant forms have no invoice discount row and add it to the product reduction: 5 000
    // + 4 300 = 9 300. The total stays 43.000, after the line discount but before the invoice
    // discount.
    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::restaurantFull, AppLanguage::En)),
              (Rows{{"Total Amount", "43.000"}, {"Product reduction", "9.300"}, {"GST", "0"}, {"Total quantity", "1"}}));
    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::restaurantCompact, AppLanguage::Vi)),
              (Rows{{"Tổng hàng", "43.000"}, {"Giảm giá SP", "9.300"}, {"VAT", "0"}, {"SL", "1"}}));
}

TEST_F(CartTotalsRowsTest, AnAmountDiscountAndASurchargeTakeTheirRows) {
    discountLine("5000");
    cart->updateInvoiceReduction(dec("10000"), false);  // 33 000 before surcharge
    cart->updateInvoiceSurcharge(dec("2000"), false);
    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::cart, AppLanguage::Fr)),
              (Rows{{"Somme totale", "43.000"},
                    {"Remise produit", "5.000"},
                    {"Réduction de facture", "-10.000"},
                    {"TVA", "0"},
                    {"Surtaxe", "2.000"},
                    {"Quantité totale", "1"}}));
    // The normal sale screen lists the surcharge above the tax.
    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::normalSale, AppLanguage::En)),
              (Rows{{"Total Amount", "43.000"},
                    {"Product reduction", "5.000"},
                    {"Invoice Discount", "-10.000"},
                    {"Surcharge", "2.000"},
                    {"GST", "0"},
                    {"Total quantity", "1"}}));
    // Both discounts fold into one row again, 5 000 + 10 000 = 15 000, while the surcharge keeps a
    // row of its own.
    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::restaurantFull, AppLanguage::En)),
              (Rows{{"Total Amount", "43.000"},
                    {"Product reduction", "15.000"},
                    {"Surcharge", "2.000"},
                    {"GST", "0"},
                    {"Total quantity", "1"}}));
    // The compact form puts the surcharge last, after the quantity, so only the last row is
    // compared.
    EXPECT_EQ(pairs(cartTotalsRows(cart->state(), CartTotalsForm::restaurantCompact, AppLanguage::En)).back(),
              (std::pair<QString, QString>{"Surcharge", "2.000"}));
}

TEST_F(CartTotalsRowsTest, NoInvoiceDiscountAndANegativeSurchargeShowNoRowForThem) {
    SaleDocument document = cart->state();
    // Amount less pre-tax amount comes to −100 here, which must not turn into a surcharge row with
    // a minus sign.
    document.amount = document.preTaxAmount - dec("100");  // below pre-tax plus tax
    const auto rows = cartTotalsRows(document, CartTotalsForm::cart, AppLanguage::En);
    for (const auto& row : rows) {
        EXPECT_NE(row.key, CartTotalsKey::invoiceDiscount);
        EXPECT_NE(row.key, CartTotalsKey::surcharge);
    }
    // The loop above would also pass on an empty list; the count shows that the other rows are
    // still there.
    EXPECT_EQ(rows.size(), 4u);
}

}  // namespace
}  // namespace vyk::test
