// A dark edit form worked with the keyboard alone: Tab order, typing, the
// switch, a radio option, a picker and Save.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_decimal_input_formatter.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_picker_field.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_switch.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

// Fills and saves a whole form by sending each key to whatever widget has the focus at that
// moment, so the layout's Tab order itself is under test. The controls write into local variables
// through their callbacks, and these are compared at the end. The focus checks along the way stop
// the test at the first wrong stop, before later keys land in the wrong control.
TEST(KeyboardWalkTest, FormFilledAndSavedWithoutAPointer) {
    applyAppLocale(QLocale(QStringLiteral("en")));
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    auto* name = new V1TextInput(V1TextInputOptions{.autofocus = true});
    auto* price = new V1TextInput(V1TextInputOptions{.inputRule = new V1DecimalInputFormatter(2, false)});
    bool visible = false;
    // Declared before it is built because its own callback captures it by reference and calls
    // setValue() on it to show the new state.
    V1Switch* toggle = nullptr;
    toggle = new V1Switch(false, [&](bool v) {
        visible = v;
        toggle->setValue(v);
    });
    // Starts equal to the radio row's selected value, so the final 2 can come from the callback
    // alone.
    QVariant kind = 1;
    auto* radio = new V1RadioRow(1, {{1, QStringLiteral("Retail")}, {2, QStringLiteral("Wholesale")}},
                                 [&](const QVariant& v) { kind = v; });
    int pickerOpened = 0;
    auto* picker = new V1PickerField(
        QStringLiteral("Pick a date"), [&] { ++pickerOpened; }, true);
    int saved = 0;
    auto* actions = new V1FormActions([&] { ++saved; }, [] {});
    column->addWidget(new V1FormRow(QStringLiteral("Name"), name, true));
    column->addWidget(new V1FormRow(QStringLiteral("Price"), price));
    column->addWidget(new V1FormRow(QStringLiteral("Visible"), toggle));
    column->addWidget(new V1FormRow(QStringLiteral("Kind"), radio));
    column->addWidget(new V1FormRow(QStringLiteral("Birthday"), picker));
    column->addWidget(actions);
    // The form has to be visible before setFocus() and the pump, because the first typed text goes
    // to the application's focus widget.
    form.show();
    name->setFocus();
    test::pump();

    test::typeText(QApplication::focusWidget(), QStringLiteral("Tea"));
    test::pressFocused(Qt::Key_Tab);
    // The price rule takes the comma as the decimal sign and refuses the letter, so "12,5x" ends
    // as "12.5".
    test::typeText(QApplication::focusWidget(), QStringLiteral("12,5x"));
    test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), toggle);
    test::pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Each radio option is a Tab stop of its own: the first Tab reaches Retail, the second
    // Wholesale, and Return then selects the value 2.
    test::pressFocused(Qt::Key_Tab);
    test::pressFocused(Qt::Key_Tab);  // second radio option
    test::pressFocused(Qt::Key_Return);
    test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), picker);
    test::pressFocused(Qt::Key_Return);
    test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(actions->saveButton()));
    test::pressFocused(Qt::Key_Return);

    EXPECT_EQ(name->text(), QStringLiteral("Tea"));
    EXPECT_EQ(price->text(), QStringLiteral("12.5"));
    EXPECT_TRUE(visible);
    EXPECT_TRUE(toggle->value());
    EXPECT_EQ(kind, QVariant(2));
    EXPECT_EQ(pickerOpened, 1);
    // Exactly one save also shows that the earlier Return presses, on the radio option and the
    // picker, did not submit the form.
    EXPECT_EQ(saved, 1);
}

}  // namespace
}  // namespace vyk
