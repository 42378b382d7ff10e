// Which payment methods a store allows, when the picker shows, whether a sale
// may go on debt, and how a preset method starts the dialog.
#include <gtest/gtest.h>

#include "application/pay/dialogs/payment_choice.h"
#include "domain/params/system_params.h"
#include "domain/sale/sale_document.h"

namespace vyk {
namespace {

using M = PaymentMethod;

// Switches the three optional methods on or off; cash has no switch. Mode "1" is the default, and
// the cases pass "0" for a plain shop.
SystemParams payParams(bool debit, bool prepaid, bool bank, const char* manageMode = "1") {
    SystemParams params;
    params.sellDebit = debit;
    params.paymentByPrepaid = prepaid;
    params.paymentByBank = bank;
    params.manageMode = QString::fromLatin1(manageMode);
    return params;
}

TEST(PaymentChoiceTest, MethodsAndPickerFollowTheStoreFnbAndReturn) {
    struct Case {
        const char* name;
        SystemParams params;
        bool fnb;
        bool isReturn;
        QList<M> methods;
        bool picker;
    };
    // Each switch adds its own method in the fixed order cash, loan, prepaid, bank, and a return
    // drops prepaid even where the store allows it. More than one method is not enough for the
    // picker: a plain shop without fnb has four and gets none, and a return with cash and loan
    // gets none until bank joins them.
    const Case cases[] = {
        {"all allowed", payParams(true, true, true), false, false, {M::cash, M::loan, M::prepaid, M::bank}, true},
        {"cash only", payParams(false, false, false), false, false, {M::cash}, false},
        {"plain shop without fnb", payParams(true, true, true, "0"), false, false,
         {M::cash, M::loan, M::prepaid, M::bank}, false},
        {"plain mode with fnb", payParams(true, true, true, " 0 "), true, false,
         {M::cash, M::loan, M::prepaid, M::bank}, true},
        {"return without bank", payParams(true, true, false), false, true, {M::cash, M::loan}, false},
        {"return with bank", payParams(true, true, true), false, true, {M::cash, M::loan, M::bank}, true},
        {"prepaid only besides cash", payParams(false, true, false), true, false, {M::cash, M::prepaid}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaymentChoice::allowedMethods(c.params, c.isReturn), c.methods);
        EXPECT_EQ(PaymentChoice::showsPicker(c.params, c.fnb, c.isReturn), c.picker);
    }
}

TEST(PaymentChoiceTest, DebtNeedsFnbOrManagementModeANamedCustomerAndTheStoresConsent) {
    SaleDocument named;
    named.customerId = QStringLiteral("C1");
    // A copy of the named customer with only the flag changed, so a refusal can come from nothing
    // but the flag.
    SaleDocument walkInFlag = named;
    walkInFlag.isDefaultCustomer = true;
    SaleDocument blank;
    // An id of spaces only must count as no customer at all.
    blank.customerId = QStringLiteral("  ");
    struct Case {
        const char* name;
        SystemParams params;
        SaleDocument document;
        QString walkInId;
        bool fnb;
        bool allowed;
    };
    // Each refusal differs from an allowed case in what its name says. The walk-in id is compared
    // with the customer's id: C1 against C1 is the walk-in and is refused, C1 against C0 is
    // somebody else and may owe.
    const Case cases[] = {
        {"named customer", payParams(true, true, true), named, "", false, true},
        {"plain mode without fnb", payParams(true, true, true, "0"), named, "", false, false},
        {"plain mode with fnb", payParams(true, true, true, "0"), named, "", true, true},
        {"store refuses debt", payParams(false, true, true), named, "", true, false},
        {"blank customer", payParams(true, true, true), blank, "", true, false},
        {"flagged walk-in", payParams(true, true, true), walkInFlag, "", true, false},
        {"stored walk-in id", payParams(true, true, true), named, "C1", true, false},
        {"other walk-in id", payParams(true, true, true), named, "C0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PaymentChoice::canSellDebit(c.params, c.document, c.walkInId, c.fnb), c.allowed);
    }
}

TEST(PaymentChoiceTest, PresetMethodsSkipThePickerOrAreRefused) {
    const SystemParams noDebt = payParams(false, true, true);
    // Debt is the one refusal with a flag of its own, which lets the caller explain it. Neither a
    // method nor the picker follows, so the sale does not slide into another way of paying.
    auto start = PaymentChoice::start(noDebt, true, false, M::loan);
    EXPECT_FALSE(start.method);
    EXPECT_FALSE(start.askPicker);
    EXPECT_TRUE(start.refusedDebt);

    // Prepaid is switched on in these params, so it is the return flag that refuses it, and the
    // debt flag must stay clear.
    start = PaymentChoice::start(noDebt, true, true, M::prepaid);  // never on a return
    EXPECT_FALSE(start.method);
    EXPECT_FALSE(start.refusedDebt);

    // An allowed preset goes straight to its method, although the same store would show the picker
    // without one.
    start = PaymentChoice::start(noDebt, true, false, M::bank);
    EXPECT_EQ(start.method, M::bank);
    EXPECT_FALSE(start.askPicker);

    start = PaymentChoice::start(noDebt, true, false, std::nullopt);
    EXPECT_TRUE(start.askPicker);
    // Without preset and without picker the start still has to name a method, or the dialog would
    // have nothing to open.
    start = PaymentChoice::start(payParams(false, true, true, "0"), false, false, std::nullopt);
    EXPECT_EQ(start.method, M::cash);  // a plain shop pays cash at once
}

}  // namespace
}  // namespace vyk
