// The payment dialog in a real window: picker and method dialog by keyboard
// alone, a held Enter, a refused preset, the member's points, and its pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "pay_test_support.h"
#include "support/test_values.h"
#include "ui/widgets/kit_label.h"
#include "ui/widgets/pay_amount_widgets.h"
#include "ui/widgets/payment_dialog.h"
#include "ui/widgets/pos_palette.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using test::dec;
using test::pump;

// Total, pre-tax and payable amount are equal, so the sale has no reduction unless a test sets
// one. An empty customer leaves the sale without a named buyer; tests that need debt or member
// points pass an id.
SaleDocument payDialogSale(const char* amount, const char* customer = "") {
    SaleDocument document;
    document.id = QStringLiteral("D1");
    document.accountNo = QStringLiteral("1001");
    document.customerId = QString::fromLatin1(customer);
    document.amount = dec(amount);
    document.totalAmount = dec(amount);
    document.preTaxAmount = dec(amount);
    return document;
}

class PaymentDialogTest : public ::testing::Test {
protected:
    // The window is shown and the events are pumped because keys are sent to whichever widget has
    // the focus. The layout needs no delete: the window is its parent and owns it.
    void SetUp() override {
        window.resize(1280, 720);
        new QVBoxLayout(&window);
        window.show();
        pump();
        services.hasFnb = true;
        services.hasAccount = true;
    }

    // Dialogs are overlays inside the window, not windows of their own, so the topmost one is
    // asked from the window's stack.
    QWidget* top() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* find(const QString& name) const {
        // Searches the top dialog only and gives null when none is open, so a null answer can mean
        // either a missing widget or a closed dialog.
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    // Starts the dialog and returns while it is still open; the pending result finishes when the
    // dialog closes. The services are handed over here, so a test changes them before it calls
    // this.
    test::Pending<std::optional<PaymentOutcome>> open(SaleDocument document,
                                                      std::optional<PaymentMethod> preset = std::nullopt) {
        auto pending = test::start(showPaymentDialogWith(&window, services, std::move(document), preset));
        pump();
        return pending;
    }
    // Each digit goes to the widget focused at that moment, so the amount field must have the
    // focus before the call.
    void typeKeys(const QString& digits) {
        for (QChar c : digits) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    }
    bool shoot(const QString& name, const QString& language) { return test::savePayScreen(&window, name, language); }

    QWidget window;
    PaymentDialogServices services;
};

TEST_F(PaymentDialogTest, PaysCashByKeyboardAlone) {
    auto pending = open(payDialogSale("85000"));
    ASSERT_NE(find<QWidget>("payTileRow"), nullptr) << "the picker opens first";
    test::pressFocused(Qt::Key_Return);  // the focus starts on Cash
    pump();
    ASSERT_NE(find<QWidget>("payAmountField"), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), find<QWidget>("payAmountField"));
    // The field opens with the amount due already in it; Delete takes that away so the digits form
    // a new amount.
    test::pressFocused(Qt::Key_Delete);
    typeKeys("100000");
    // 100000 given for a sale of 85000 leaves 15000, shown with the dot as thousands separator.
    EXPECT_EQ(find<PayAmountRow>("payChangeRow")->amountText(), QStringLiteral("15.000 đ"));
    test::pressFocused(Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    // Two layers: the outer value is there once the dialog has finished, the inner one only if the
    // user confirmed.
    ASSERT_TRUE(pending.value()->has_value());
    const PaymentOutcome outcome = **pending.value();
    // The outcome carries the money handed over, 100000, not the 85000 due. Confirming with Enter
    // in the field chooses no receipt.
    EXPECT_EQ(outcome.input.cash, dec("100000"));
    EXPECT_EQ(outcome.printChoice, ReceiptChoice::noPrint);
}

// No preset is given, so the keys first act on the picker: three steps to the right of Cash reach
// Bank, and Enter opens its dialog. Escape then finishes the whole payment with an empty answer
// rather than going back to the picker.
TEST_F(PaymentDialogTest, ArrowsPickAnotherMethodAndEscapeCloses) {
    auto pending = open(payDialogSale("85000", "C1"));
    test::pressFocused(Qt::Key_Right);
    test::pressFocused(Qt::Key_Right);
    test::pressFocused(Qt::Key_Right);  // cash, debit, prepaid, bank
    test::pressFocused(Qt::Key_Return);
    pump();
    ASSERT_NE(find<QWidget>("methodPaymentDialog"), nullptr);
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_FALSE(pending.value()->has_value());
}

TEST_F(PaymentDialogTest, AHeldEnterConfirmsNothingButAFreshPressDoes) {
    auto pending = open(payDialogSale("50000"), PaymentMethod::bank);
    ASSERT_NE(find<QWidget>("methodPaymentDialog"), nullptr);
    for (int i = 0; i < 3; ++i) {
        // Read anew for each repeat, so the key follows the focus should a repeat move it.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        // The last argument marks the press as an auto-repeat, which is what a key still held from
        // the step before sends. If repeats counted, one long Enter in the picker would also
        // confirm the payment.
        test::press(target, Qt::Key_Return, Qt::NoModifier, QString(), true);
    }
    pump();
    EXPECT_FALSE(pending.finished());
    test::pressFocused(Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    ASSERT_TRUE(pending.value()->has_value());
    // Bank takes the whole amount without any typing.
    EXPECT_EQ((*pending.value())->input.bank, dec("50000"));
}

// These two bodies have no amount field to show the focus, so the body itself takes it and must
// draw the ring.
TEST_F(PaymentDialogTest, TheDebtAndBankBodiesShowAFocusRingWhileTheyTakeTheKeys) {
    const QColor ring = QColor::fromRgba(kit_colors::kFocusRing);
    for (const PaymentMethod method : {PaymentMethod::loan, PaymentMethod::bank}) {
        SCOPED_TRACE(int(method));
        auto pending = open(payDialogSale("50000", "C1"), method);
        QWidget* body = find<QWidget>("methodPaymentBody");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), body);
        // One pixel in from the left edge, where the ring is drawn, and halfway down, away from
        // the corners.
        const QPoint edge(1, body->height() / 2);
        EXPECT_EQ(body->grab().toImage().pixelColor(edge), ring);
        // Moves the focus to a button of the same dialog, so the body is still visible and only
        // its ring should go.
        find<QWidget>("payConfirmPrint")->setFocus();
        pump();
        EXPECT_NE(body->grab().toImage().pixelColor(edge), ring) << "no ring once the keys go elsewhere";
        // Closes this dialog before the next method opens; otherwise both would lie on the stack
        // of the one window.
        test::pressFocused(Qt::Key_Escape);
        pump();
        ASSERT_TRUE(pending.finished());
    }
}

TEST_F(PaymentDialogTest, ARefusedPresetDebtExplainsItselfAndAnswersNothing) {
    // Fixes the language, because the message is compared word for word below.
    test::LanguageScope english(QStringLiteral("en"));
    services.params.sellDebit = false;
    auto pending = open(payDialogSale("50000", "C1"), PaymentMethod::loan);
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_FALSE(pending.value()->has_value());
    // The message may appear after the dialog's answer, so up to two seconds are allowed. The wait
    // itself decides nothing; the comparison after it fails if the text never came.
    test::waitUntil([&] { return !PosSnackBar::currentText(&window).isEmpty(); }, 2000);
    EXPECT_EQ(PosSnackBar::currentText(&window), QStringLiteral("Sell debit is not allowed by the owner"));
    // The refusal must not leave a dialog behind for the user to close.
    EXPECT_FALSE(V1OverlayStack::of(&window)->isDialogOpen());
}

TEST_F(PaymentDialogTest, RefusalKeepsTheDialogOpenWithTheMessage) {
    test::LanguageScope english(QStringLiteral("en"));
    services.params.sellDebit = false;  // so an underpayment cannot go on debt
    auto pending = open(payDialogSale("50000", "C1"), PaymentMethod::cash);
    test::pressFocused(Qt::Key_Delete);
    // 20000 against 50000 leaves 30000 unpaid, which could only go on debt, and that is switched
    // off above.
    typeKeys("20000");
    test::pressFocused(Qt::Key_Return);
    pump();
    // Still pending: the refusal is shown in the dialog, so the cashier can correct the amount or
    // leave with Escape.
    EXPECT_FALSE(pending.finished());
    auto* error = find<QLabel>("payError");
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->text().isEmpty());
    test::pressFocused(Qt::Key_Escape);
    pump();
    EXPECT_TRUE(pending.finished());
}

TEST_F(PaymentDialogTest, PointsLoadLateAndOnlyWhileOpen) {
    test::LanguageScope english(QStringLiteral("en"));
    int loads = 0;
    // Counts its calls, so the test sees that one opening asks for the points once. The counter is
    // captured by reference and is declared before the dialog's result, so it outlives it.
    services.memberPoints = [&loads](QString, QString) -> QCoro::Task<MemberPoints> {
        ++loads;
        co_return MemberPoints{40, false};
    };
    auto pending = open(payDialogSale("50000", "C1"), PaymentMethod::cash);
    pump();
    EXPECT_EQ(loads, 1);
    auto* line = find<KitElidedLabel>("payPointsLine");
    ASSERT_NE(line, nullptr);
    // The loader's false makes the line ask for a connection, yet the 40 points are shown all the
    // same.
    EXPECT_EQ(line->text(), QStringLiteral("Current points: 40  Please connect Internet to get points"));
    test::pressFocused(Qt::Key_Escape);
    pump();
}

TEST_F(PaymentDialogTest, TheBodyShowsItsAmountsAndPointsToAReaderOutside) {
    services.memberPoints = [](QString, QString) -> QCoro::Task<MemberPoints> { co_return MemberPoints{40, true}; };
    auto pending = open(payDialogSale("85000", "C1"), PaymentMethod::cash);
    pump();
    QWidget* body = find<QWidget>("methodPaymentBody");
    ASSERT_NE(body, nullptr);
    // The properties hold plain digits, 85000 rather than the formatted text on screen, so a
    // reader need not know the language's number format.
    EXPECT_EQ(body->property("amount").toString(), "85000");
    EXPECT_EQ(body->property("due").toString(), "85000");
    EXPECT_FALSE(body->property("pointsActive").toBool());
    test::pressFocused(Qt::Key_Delete);
    typeKeys("100000");
    EXPECT_EQ(body->property("cashText").toString(), "100000");
    // Follows the typing at once, before any confirmation: 100000 less 85000.
    EXPECT_EQ(body->property("change").toString(), "15000");
    EXPECT_EQ(body->property("error").toString(), "");
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
}

TEST_F(PaymentDialogTest, RendersEachDialogInEachLanguage) {
    services.memberPoints = [](QString, QString) -> QCoro::Task<MemberPoints> { co_return MemberPoints{40, false}; };
    // Every dialog is opened anew in each language, because the scope must be in place before its
    // texts are made.
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        {
            // Each picture has a block of its own and ends with Escape, so the next dialog opens
            // on an empty stack and the picture shows one dialog only.
            auto pending = open(payDialogSale("85000", "C1"));
            EXPECT_TRUE(shoot("picker", language));
            test::pressFocused(Qt::Key_Escape);
            pump();
        }
        {
            SaleDocument sale = payDialogSale("85000");
            // The figures must agree with each other: 90000 less the reduction of 5000 gives the
            // 85000 to pay.
            sale.totalAmount = dec("90000");
            sale.reductionAmount = dec("5000");
            sale.preTaxAmount = dec("85000");
            auto pending = open(sale, PaymentMethod::cash);
            test::pressFocused(Qt::Key_Delete);
            typeKeys("100000");
            EXPECT_TRUE(shoot("cash_change", language));
            test::pressFocused(Qt::Key_Escape);
            pump();
        }
        const std::pair<PaymentMethod, const char*> others[] = {{PaymentMethod::loan, "debt"},
                                                                 {PaymentMethod::bank, "bank"}};
        // Both take the body without an amount field, so they are pictured as they open; the loan
        // method's picture is named debt.
        for (const auto& [method, name] : others) {
            auto pending = open(payDialogSale("85000", "C1"), method);
            EXPECT_TRUE(shoot(name, language));
            test::pressFocused(Qt::Key_Escape);
            pump();
        }
        {
            // A negative amount turns the dialog round: the shop owes the customer 30000.
            auto pending = open(payDialogSale("-30000", "C1"), PaymentMethod::cash);
            EXPECT_TRUE(shoot("refund", language));
            test::pressFocused(Qt::Key_Escape);
            pump();
        }
        {
            auto pending = open(payDialogSale("85000", "C1"), PaymentMethod::cash);
            // The focus starts in the amount field, so it has to be moved or the 10 would be typed
            // as cash.
            find<QWidget>("payPointsField")->setFocus();
            typeKeys("10");
            EXPECT_TRUE(shoot("points_offline", language));
            test::pressFocused(Qt::Key_Escape);
            pump();
        }
    }
}

// A table's transfer already received: the dialog shows it as paid and asks
// only for the rest; one above the bill shows the change, whatever the
// method.
TEST_F(PaymentDialogTest, ATransferReceivedShowsAsPaidWithTheRestOrTheChange) {
    struct Case {
        const char* name;
        PaymentMethod method;
        const char* transfer;
        const char* due;
        const char* change;
        const char* bank;
        const char* cash;
    };
    // The bill is 30000. A transfer of 20000 leaves 10000 due: paid in cash, the outcome is bank
    // 20000 and cash 10000; paid by bank, the two add up to bank 30000. A transfer of 40000 leaves
    // nothing due and 10000 change, and bank stays at the full 40000 received rather than being
    // cut to the bill.
    const Case cases[] = {
        {"transfer_rest_cash", PaymentMethod::cash, "20000", "10000", "0", "20000", "10000"},
        {"transfer_rest_bank", PaymentMethod::bank, "20000", "10000", "0", "30000", "0"},
        {"transfer_above_bill", PaymentMethod::cash, "40000", "0", "10000", "40000", "0"},
        {"transfer_above_bill_bank", PaymentMethod::bank, "40000", "0", "10000", "40000", "0"},
    };
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language.toStdString());
            SaleDocument sale = payDialogSale("30000");
            // The received transfer travels on the sale document itself, with its intent id, so
            // the dialog needs no extra argument.
            sale.keptTransfer = SaleDocument::KeptTransfer{QStringLiteral("intent-1"), dec(c.transfer)};
            auto pending = open(sale, c.method);
            QWidget* body = find<QWidget>("methodPaymentBody");
            ASSERT_NE(body, nullptr);
            EXPECT_EQ(body->property("transferReceived").toString(), QString::fromLatin1(c.transfer));
            EXPECT_EQ(body->property("due").toString(), QString::fromLatin1(c.due));
            EXPECT_EQ(body->property("change").toString(), QString::fromLatin1(c.change));
            // Cash has a change row even at zero, while bank gets one only when the transfer is
            // above the bill.
            const bool changeShown = find<PayAmountRow>("payChangeRow") != nullptr;
            EXPECT_EQ(changeShown, c.method == PaymentMethod::cash || dec(c.change) > Decimal());
            EXPECT_TRUE(shoot(QString::fromLatin1(c.name), language));
            // Enter alone must do, since the rest due is already filled in; with nothing due it
            // confirms without further money.
            test::pressFocused(Qt::Key_Return);
            pump();
            ASSERT_TRUE(pending.finished());
            ASSERT_TRUE(pending.value()->has_value()) << body->property("error").toString().toStdString();
            EXPECT_EQ((*pending.value())->input.bank, dec(c.bank));
            EXPECT_EQ((*pending.value())->input.cash, dec(c.cash));
        }
    }
}

}  // namespace
}  // namespace vyk
