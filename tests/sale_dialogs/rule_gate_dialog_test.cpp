/*
 * Drives the rule gate dialog and the confirmation dialog by keys in Vietnamese, English and
 * French, and saves pictures along the way. In the first test a dialog state is tied to a local
 * sale document by callbacks: picking and typing write into the document, the rules are evaluated
 * on it again, and Continue is enabled once nothing is unmet. The second test answers a
 * confirmation with Escape and then with Return. The dialogs run as tasks that are pumped until
 * they finish, so the locals their callbacks refer to must live until then.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

#include "application/invoice_rules/rule_gate_dialog_state.h"
#include "domain/rules/invoice_rules.h"
#include "sale_dialogs/rule_gate_fixtures.h"
#include "ui/widgets/invoice_rules/custom_field_input.h"
#include "ui/widgets/invoice_rules/rule_gate_dialog.h"
#include "ui/widgets/v1_button.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

/// Renders `widget`'s window to screens/sale-dialogs/<name>_<lang>.png.
void saveSaleDialogPicture(QWidget* widget, const QString& name, const QString& lang) {
    test::saveWindowIn(widget, QStringLiteral("sale-dialogs"), name, lang);
}

// Relies on the fixture's order: rules[0] is r1, the rule that asks for a customer.
RuleBundle namedDeliveryAndGift() {
    RuleBundle bundle = test::deliveryAndGift();
    bundle.rules[0].ruleName = QStringLiteral("Giao hàng cần khách");
    return bundle;
}

TEST(RuleGateDialogTest, PickTypeAndContinueByKeys) {
    for (const char* lang : {"vi", "en", "fr"}) {
        // A language gets its own window and document, because a run leaves the document filled in
        // and nothing would be unmet for the next one.
        test::LanguageScope language{QString::fromLatin1(lang)};
        QWidget screen;
        screen.resize(1024, 720);
        screen.show();
        SaleDocument document;
        document.customerId = QStringLiteral("walk");
        document.isDefaultCustomer = true;
        document.details = {test::gateLine("Phí giao hàng", "1"), test::gateLine("Gói quà", "2")};
        const RuleBundle bundle = namedDeliveryAndGift();
        // Captures by reference, so a run judges the document as it stands at that moment: with
        // customerId "walk" the walk-in fact is true, after the pick sets "c7" it is false.
        RuleGateEvaluation evaluate = [&]() -> QCoro::Task<std::vector<UnmetCondition>> {
            co_return evaluateInvoiceRules(bundle, document, {},
                                           {document.customerId == QLatin1String("walk"), {}, QStringLiteral("walk")});
        };
        // The first unmet conditions are computed here and handed over, so the dialog has its rows
        // without waiting for a re-check. The last callback plays the customer picker: it writes
        // the customer into the document and returns true for a completed pick.
        auto state = std::make_shared<RuleGateDialogState>(
            bundle, [&]() -> SaleDocument& { return document; }, evaluate,
            evaluateInvoiceRules(bundle, document, {}, {true, {}, QStringLiteral("walk")}), [] {}, [&]() -> QCoro::Task<bool> {
                document.customerId = QStringLiteral("c7");
                document.customerName = QStringLiteral("Nguyễn Quốc Hà");
                document.isDefaultCustomer = false;
                co_return true;
            });
        auto pending = test::start(showRuleGateDialog(&screen, state));
        test::pump();
        auto* panel = screen.findChild<RuleGatePanel*>();
        ASSERT_NE(panel, nullptr);
        auto* next = screen.findChild<V1Button*>(QStringLiteral("ruleGateContinue"));
        ASSERT_NE(next, nullptr);
        // Three things are unmet at this point: the walk-in customer and the waybill code of both
        // lines.
        EXPECT_FALSE(next->isEnabled());
        // It opens on the first thing to fill in, not on the header's close button.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(qobject_cast<QLineEdit*>(focused)) << focused->metaObject()->className();
        EXPECT_TRUE(panel->isAncestorOf(focused));
        saveSaleDialogPicture(&screen, QStringLiteral("rule_gate_open"), QString::fromLatin1(lang));

        auto* pick = screen.findChild<V1Button*>(QStringLiteral("ruleGatePickCustomer:r1:button"));
        ASSERT_NE(pick, nullptr);
        // The button sits under its own text, right of the mark column.
        QWidget* pickRow = panel->row(QStringLiteral("ruleGatePickCustomer:r1"));
        ASSERT_NE(pickRow, nullptr);
        // mapTo() gives the button's left edge in the row's own coordinates, so the check does not
        // depend on where the row lies in the window.
        EXPECT_GE(pick->mapTo(pickRow, QPoint(0, 0)).x(), 26);
        pick->setFocus();
        test::press(pick, Qt::Key_Return);
        // The pick and the re-check after it are both asynchronous. The birthday row looked up
        // next carries the new customer's id, c7, in its key, so it must not be searched for
        // earlier.
        ASSERT_TRUE(test::waitUntil([&] { return !state->picking() && !state->checking(); }));
        test::pump();
        auto* birthday = panel->row(QStringLiteral("ruleGateCustomer:birthday:c7"));
        ASSERT_NE(birthday, nullptr) << panel->rowKeys().join(' ').toStdString();
        auto* birthdayInput = birthday->findChild<CustomFieldInput*>();
        ASSERT_NE(birthdayInput, nullptr);
        birthdayInput->lineEdit()->setFocus();
        // 31 February has the right shape but is no date: the input shows an error and the
        // document must not receive a birthday.
        test::typeText(birthdayInput->lineEdit(), QStringLiteral("31/02/1990"));
        test::press(birthdayInput->lineEdit(), Qt::Key_Return);
        EXPECT_FALSE(birthdayInput->errorText().isEmpty());
        EXPECT_FALSE(document.customerFields.contains(QStringLiteral("birthday")));
        saveSaleDialogPicture(&screen, QStringLiteral("rule_gate_customer"), QString::fromLatin1(lang));

        birthdayInput->lineEdit()->clear();
        // Typed day first; the document holds it as 1990-04-30, as checked at the end.
        test::typeText(birthdayInput->lineEdit(), QStringLiteral("30/04/1990"));
        // The input survives the re-checks of every keystroke: it keeps the focus.
        EXPECT_EQ(QApplication::focusWidget(), birthdayInput->lineEdit());
        // Both lines need their waybill code: one heading, an input per line.
        for (const char* key : {"ruleGateLine:0:waybill", "ruleGateLine:1:waybill"}) {
            // The number in the key is the index into document.details: 0 is the delivery fee, 1
            // the gift wrapping.
            auto* row = panel->row(QString::fromLatin1(key));
            ASSERT_NE(row, nullptr) << key;
            auto* input = row->findChild<CustomFieldInput*>();
            input->lineEdit()->setFocus();
            test::typeText(input->lineEdit(), QStringLiteral("GHN123"));
        }
        // Typing the last code only starts a re-check; Continue is enabled when its answer comes
        // through the event loop.
        ASSERT_TRUE(test::waitUntil([&] { return next->isEnabled(); }));
        saveSaleDialogPicture(&screen, QStringLiteral("rule_gate_ready"), QString::fromLatin1(lang));
        next->setFocus();
        test::press(next, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        EXPECT_EQ(pending.value(), true);
        EXPECT_EQ(document.customerFields.value(QStringLiteral("birthday")), QStringLiteral("1990-04-30"));
        EXPECT_EQ(document.details[0].customFields.value(QStringLiteral("waybill")), QStringLiteral("GHN123"));
    }
}

TEST(RuleGateDialogTest, ConfirmationListsTheLinesAndEscapeIsNoConfirmation) {
    for (const char* lang : {"vi", "en", "fr"}) {
        test::LanguageScope language{QString::fromLatin1(lang)};
        QWidget screen;
        screen.resize(1024, 720);
        screen.show();
        InvoiceRuleDef rule = test::gateRule("r4", "confirm", "", "Đã gói quà và kèm thiệp chưa?");
        // The product lines arrive already formatted; the dialog gets texts, not sale lines.
        auto pending = test::start(
            showRuleConfirmDialog(&screen, {QStringLiteral("Gói quà × 2"), QStringLiteral("Thiệp × 1")}, rule));
        test::pump();
        EXPECT_NE(screen.findChild<QWidget*>(QStringLiteral("ruleConfirmQuestion:r4")), nullptr);
        saveSaleDialogPicture(&screen, QStringLiteral("rule_confirm"), QString::fromLatin1(lang));
        test::pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        // Escape ends the task with the value false, so the caller gets a plain "not confirmed".
        EXPECT_EQ(pending.value(), false);

        // The same rule again with no product lines, which is how a question about the whole sale
        // is shown.
        auto yes = test::start(showRuleConfirmDialog(&screen, {}, rule));
        test::pump();
        test::pressFocused(Qt::Key_Return);  // Confirm has the focus
        ASSERT_TRUE(test::waitUntil([&] { return yes.finished(); }));
        EXPECT_EQ(yes.value(), true);
    }
}

}  // namespace
}  // namespace vyk
