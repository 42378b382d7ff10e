/*
 * Checks how tendered money is turned into the payment fields of a sale document, or refused with
 * a reason. A table drives one document per row through PaymentAssembler::apply, then compares
 * either the refusal and its message or the amounts, status and type written to the document. Two
 * further tests cover the card fields, which depend on prepaid money, and the refusal texts by
 * language. Amounts are signed, so the same rows' arithmetic covers returns, where money, debt and
 * change are negative.
 */
#include "domain/payment/payment_assembler.h"

#include <gtest/gtest.h>

#include "domain/sale/sale_document.h"
#include "support/test_values.h"

using vyk::Decimal;
using vyk::PaymentAssembler;
using vyk::PaymentInput;
using vyk::PaymentOptions;
using vyk::PaymentRefusal;
using vyk::SaleDocument;

namespace {

using vyk::test::k;

// The values an accepted row must leave on the document. Refused rows leave this empty, because
// the loop skips these checks for them.
struct Expected {
    int pay;
    int loan;
    int cashAmount;
    int change;
    const char* status;
    const char* type;
};

struct AssemblyCase {
    const char* name;
    int amount;
    int deposit;
    bool customer;
    PaymentInput input;
    PaymentOptions options;
    // Empty means that apply must accept the row; a value names the exact refusal expected.
    std::optional<PaymentRefusal> refusal;
    Expected expected;
};

TEST(PaymentAssembler, CaseTable) {
    const PaymentOptions allowed;
    // Both of these option sets block debt, but the refusal differs: with sellDebit still true the
    // customer is refused, and with both flags false the refusal is the store's, so the store rule
    // takes precedence.
    const PaymentOptions noDebt{.canSellDebit = false, .sellDebit = true};
    const PaymentOptions storeNoDebt{.canSellDebit = false, .sellDebit = false};
    // Cash covers what the deposit and the other parts leave open, and the rest comes back as
    // change. In "deposit and cash", 100 less a deposit of 30 leaves 70, so 100 tendered gives 70
    // applied, 30 change and 100 paid. Type follows the largest part, with cash winning a tie; on
    // an under-refunded return it stays with the cash even though the debt of -30 outweighs the
    // -20 refunded.
    const AssemblyCase cases[] = {
        {"change", 100, 0, false, {.cash = k(150)}, allowed, {}, {100, 0, 100, 50, "1", "1"}},
        {"bank is largest", 100, 0, true, {.cash = k(20), .bank = k(60)}, allowed, {}, {80, 20, 20, 0, "2", "2"}},
        {"tie goes to cash", 100, 0, false, {.cash = k(50), .bank = k(50)}, allowed, {}, {100, 0, 50, 0, "1", "1"}},
        {"points only", 100, 0, false, {.points = k(100)}, allowed, {}, {100, 0, 0, 0, "1", "1"}},
        {"prepaid", 100, 0, false, {.cash = k(10), .prepaid = k(90)}, allowed, {}, {100, 0, 10, 0, "1", "3"}},
        {"debt is largest", 100, 0, true, {.cash = k(30)}, allowed, {}, {30, 70, 30, 0, "2", "0"}},
        {"nothing, no customer", 100, 0, false, {}, allowed, PaymentRefusal::debtNeedsCustomer, {}},
        {"nothing, deposit", 100, 30, true, {}, allowed, {}, {30, 70, 0, 0, "2", "0"}},
        {"nothing, all debt", 100, 0, true, {}, allowed, {}, {0, 100, 0, 0, "0", "0"}},
        {"nothing, no debt allowed", 100, 0, true, {}, noDebt, PaymentRefusal::loanNotAllowedForCustomer, {}},
        {"nothing, store sells no debt", 100, 0, true, {}, storeNoDebt, PaymentRefusal::sellDebitNotAllowed, {}},
        {"deposit covers all", 100, 100, false, {}, allowed, {}, {100, 0, 0, 0, "1", "1"}},
        {"deposit and cash", 100, 30, false, {.cash = k(100)}, allowed, {}, {100, 0, 70, 30, "1", "1"}},
        {"bank too high", 100, 0, false, {.bank = k(120)}, allowed, PaymentRefusal::nonCashExceedsDue, {}},
        {"underpaid, no customer", 100, 0, false, {.cash = k(50)}, allowed, PaymentRefusal::underpaidNeedsCustomer, {}},
        {"underpaid, no debt", 100, 0, true, {.cash = k(50)}, noDebt, PaymentRefusal::loanNotAllowedForCustomer, {}},
        {"zero invoice", 0, 0, false, {}, allowed, {}, {0, 0, 0, 0, "1", "1"}},
        {"return in cash", -50, 0, false, {.cash = k(-50)}, allowed, {}, {-50, 0, -50, 0, "1", "1"}},
        {"return with money in", -50, 0, false, {.cash = k(10)}, allowed, PaymentRefusal::returnMustRefund, {}},
        {"return bank too high", -50, 0, false, {.bank = k(-60)}, allowed, PaymentRefusal::nonCashExceedsRefund, {}},
        {"return over-refunded in cash", -50, 0, false, {.cash = k(-60)}, allowed, {}, {-50, 0, -50, -10, "1", "1"}},
        {"return by bank", -50, 0, false, {.cash = k(-10), .bank = k(-40)}, allowed, {}, {-50, 0, -10, 0, "1", "2"}},
        {"return under-refunded", -50, 0, true, {.cash = k(-20)}, allowed, {}, {-20, -30, -20, 0, "2", "1"}},
        {"return nothing refunded", -50, 0, true, {}, allowed, {}, {0, -50, 0, 0, "0", "1"}},
        {"return under-refunded, no customer",
         -50,
         0,
         false,
         {.cash = k(-20)},
         allowed,
         PaymentRefusal::underRefundedNeedsCustomer,
         {}},
        {"return under-refunded, no debt",
         -50,
         0,
         true,
         {.cash = k(-20)},
         storeNoDebt,
         PaymentRefusal::sellDebitNotAllowed,
         {}},
    };
    for (const auto& c : cases) {
        // The 999 is a marker that matches no row's input: a refusal must leave it in place, and
        // an accepted payment must overwrite it with the cash tendered.
        SaleDocument doc{.customerId = c.customer ? "c1" : "",
                         .amount = k(c.amount),
                         .paymentByCash = k(999),
                         .depositApplied = k(c.deposit)};
        // Copied before the call because apply changes the document in place.
        const SaleDocument before = doc;
        const auto result = PaymentAssembler::apply(doc, c.input, c.options);
        if (c.refusal) {
            EXPECT_FALSE(result.ok) << c.name;
            EXPECT_EQ(result.refusal, c.refusal) << c.name;
            // No row supplies its own texts, so the message must be the Vietnamese default.
            EXPECT_EQ(result.message, vyk::paymentRefusalText(*c.refusal, vyk::TextLanguage::vietnamese)) << c.name;
            EXPECT_EQ(doc.paymentByCash, before.paymentByCash) << c.name;
            EXPECT_EQ(doc.paymentStatus, before.paymentStatus) << c.name;
            continue;
        }
        // A failed ASSERT leaves the whole test, so the rows after it do not run; the row name and
        // refusal message are printed to show where it stopped.
        ASSERT_TRUE(result.ok) << c.name << ": " << result.message.value_or("").toStdString();
        EXPECT_FALSE(result.message.has_value());
        EXPECT_EQ(doc.payAmount, k(c.expected.pay)) << c.name;
        EXPECT_EQ(doc.receiveAmount, doc.payAmount) << c.name;
        EXPECT_EQ(doc.loanAmount, k(c.expected.loan)) << c.name;
        EXPECT_EQ(doc.cashAmount, k(c.expected.cashAmount)) << c.name;
        // Change is cash tendered less cash applied, sign included: -60 handed out on a return of
        // -50 gives -60 - (-50) = -10.
        EXPECT_EQ(doc.changeAmount, k(c.expected.change)) << c.name;
        EXPECT_EQ(doc.paymentStatus, c.expected.status) << c.name;
        EXPECT_EQ(doc.paymentType, c.expected.type) << c.name;
        EXPECT_EQ(doc.paymentByCash, c.input.cash) << c.name;  // as tendered, change included
        EXPECT_EQ(doc.paymentByBank, c.input.bank) << c.name;
        // Paid and owed parts must add up to the invoice in either direction, such as -20 + -30 =
        // -50 for an under-refunded return.
        EXPECT_EQ(doc.payAmount + doc.loanAmount, doc.amount) << c.name;
    }
}

// Both calls use the same document, so their order matters: the first shows that "old" survives a
// payment without prepaid money, the second that 60 prepaid lets the card fields through. Since 60
// is more than the 40 in cash, the type becomes "3".
TEST(PaymentAssembler, CardFieldsOnlyWithPrepaidMoney) {
    SaleDocument doc{.amount = k(100), .cardId = "old"};
    ASSERT_TRUE(PaymentAssembler::apply(doc, {.cash = k(100), .cardId = "new"}).ok);
    EXPECT_EQ(doc.cardId, QStringLiteral("old"));
    ASSERT_TRUE(
        PaymentAssembler::apply(
            doc, {.cash = k(40), .prepaid = k(60), .cardId = "card", .cardCode = "0001", .cardHolderName = "An"})
            .ok);
    EXPECT_EQ(doc.cardId, QStringLiteral("card"));
    EXPECT_EQ(doc.cardCode, QStringLiteral("0001"));
    EXPECT_EQ(doc.cardHolderName, QStringLiteral("An"));
    EXPECT_EQ(doc.paymentByPrepaid, k(60));
    EXPECT_EQ(doc.paymentType, "3");
}

TEST(PaymentAssembler, RefusalTextsInEachLanguage) {
    // With no customer and no money tendered, the whole 100 would become debt, which is refused.
    SaleDocument doc{.amount = k(100)};
    // A texts callback in the options replaces the default wording, receiving the refusal and
    // returning the message.
    const auto english = PaymentAssembler::apply(
        doc, {}, {.texts = [](PaymentRefusal r) { return vyk::paymentRefusalText(r, vyk::TextLanguage::english); }});
    EXPECT_EQ(english.message, QStringLiteral("Select a customer before recording a debt"));
    EXPECT_EQ(vyk::paymentRefusalText(PaymentRefusal::sellDebitNotAllowed, vyk::TextLanguage::french),
              QStringLiteral("Le magasin n’autorise pas la vente à crédit."));
    EXPECT_EQ(vyk::paymentRefusalText(PaymentRefusal::loanNotAllowedForCustomer, vyk::TextLanguage::vietnamese),
              QStringLiteral("Khách lẻ không được ghi nợ"));
    // The loop relies on the refusals being numbered from zero without gaps and on
    // underRefundedNeedsCustomer being the last one. A refusal added after it would escape this
    // check unless the bound moves too.
    for (int i = 0; i <= static_cast<int>(PaymentRefusal::underRefundedNeedsCustomer); ++i)
        for (auto language : {vyk::TextLanguage::vietnamese, vyk::TextLanguage::english, vyk::TextLanguage::french})
            EXPECT_FALSE(vyk::paymentRefusalText(static_cast<PaymentRefusal>(i), language).isEmpty());
}

}  // namespace
