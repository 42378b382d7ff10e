// The money and line dialogs driven by keys alone under the offscreen
// platform; their pictures go to build/<preset>/screens/sale-dialogs/.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/money_format.h"
#include "domain/sale/sale_line.h"
#include "ui/widgets/sale_dialogs/line_dialogs.h"
#include "ui/widgets/sale_dialogs/money_dialogs.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_text_input.h"
#include "support/equal_digits.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// Takes text, so fractions such as 2.5 are written as they stand, without passing through a
// floating point number.
Decimal saleDialogDec(const char* text) { return Decimal::parse(std::string_view(text)); }

// One window carries the dialogs of a test. A test starts a dialog as a task, pumps until it is
// drawn, sends keys to the widget that has the focus and collects the answer with finish(). Since
// the keys follow the focus, a dialog that opens with the focus in the wrong place fails here too.
class SaleDialogWidgets : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1024, 720);
        // Owned by the window, its parent.
        new QVBoxLayout(&window);
        window.show();
        pump();
    }
    QWidget* top() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* find(const QString& name) const {
        // Looks only in the topmost dialog, so with one dialog over another the lower one is not
        // searched. With none open the result is null.
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    void type(const QString& text) { test::typeText(QApplication::focusWidget(), text); }
    void key(int k) { test::pressFocused(k); }
    void shoot(const QString& name, const QString& language) {
        test::saveWindowIn(&window, QStringLiteral("sale-dialogs"), name, language);
    }
    // Pumps once and unwraps the task's value, leaving the dialog's own optional, where none means
    // that it was dismissed. A dialog that is still open also gives none, but with a failed
    // expectation.
    template <class T>
    std::optional<T> finish(test::Pending<std::optional<T>>& pending) {
        pump();
        EXPECT_TRUE(pending.finished());
        if (!pending.finished()) return std::nullopt;
        return *pending.value();
    }
    QWidget window;
};

TEST_F(SaleDialogWidgets, AdjustmentDialogTypedCases) {
    struct Case {
        const char* typed;
        bool switchToPercent;
        std::optional<AdjustmentValue> result;  // none: still open after Enter
    };
    // In these cases a comma is a decimal mark for percents, "2,5" giving 2.5, and a grouping mark
    // for amounts, "1,500" giving 1500. Text that is no number, like "1.2.3", and empty text both
    // count as 0. 100 percent is still accepted, 100.5 is not.
    const Case cases[] = {
        {"2,5", true, AdjustmentValue{saleDialogDec("2.5"), true}},
        {"100", true, AdjustmentValue{Decimal(100), true}},
        {"100.5", true, std::nullopt},
        {"1,500", false, AdjustmentValue{Decimal(1500), false}},
        {"1.2.3", false, AdjustmentValue{Decimal(0), false}},
        {"200001", false, std::nullopt},  // above the invoice total
        {"", true, AdjustmentValue{Decimal(0), true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The last argument is the invoice total and bounds a discount given as an amount: 200001
        // is one above it.
        auto pending = test::start(showDiscountDialog(&window, Decimal(0), Decimal(0), Decimal(200000)));
        pump();
        ASSERT_TRUE(find<QWidget>("adjustmentDialog"));
        if (c.switchToPercent) {
            // The typed text stays when the segment changes.
            type(QStringLiteral("9"));
            // Option 1 is the percent segment.
            top()->findChild<V1RadioRow*>()->optionButtons().at(1)->click();
            pump();
            // Removes the 9 again, so that c.typed is entered into an empty field.
            key(Qt::Key_Backspace);
        }
        type(QString::fromUtf8(c.typed));
        key(Qt::Key_Return);
        pump();
        if (!c.result) {
            // Refused input leaves the dialog open. Escape then closes it without a value, so the
            // next case does not open over it.
            EXPECT_FALSE(pending.finished());
            key(Qt::Key_Escape);
            EXPECT_EQ(finish(pending), std::nullopt);
            continue;
        }
        EXPECT_EQ(finish(pending), c.result);
    }
}

TEST_F(SaleDialogWidgets, AdjustmentClearAndLineBound) {
    auto cleared = test::start(showDiscountDialog(&window, Decimal(5000), Decimal(0)));
    pump();
    // The field is filled with bare digits, without grouping marks.
    EXPECT_EQ(find<V1TextInput>("adjustmentField")->text(), QStringLiteral("5000"));
    find<QAbstractButton>("adjustmentClear")->click();
    // Clearing answers at once with an amount of 0. That is a value for the caller to apply,
    // unlike the empty result of Escape.
    EXPECT_EQ(finish(cleared), (AdjustmentValue{Decimal(0), false}));

    // The last argument is the unit price, 12000, which bounds the reduction: 13000 is refused and
    // 2000 accepted.
    auto line = test::start(showLineDiscountDialog(&window, Decimal(0), Decimal(0), QStringLiteral("Cola"), Decimal(12000)));
    pump();
    type(QStringLiteral("13000"));
    key(Qt::Key_Return);
    pump();
    EXPECT_FALSE(line.finished()) << "a per-unit reduction above the unit price";
    // One Backspace for each digit of 13000.
    for (int i = 0; i < 5; ++i) key(Qt::Key_Backspace);
    type(QStringLiteral("2000"));
    key(Qt::Key_Return);
    EXPECT_EQ(finish(line), (AdjustmentValue{Decimal(2000), false}));
}

TEST_F(SaleDialogWidgets, KeypadDiscountByKeys) {
    // Opened with 15000: a first digit replaces it, a first Backspace edits it.
    auto replaced = test::start(showKeypadDiscountDialog(&window, QStringLiteral("Giảm"),
                                                         {.currentAmount = Decimal(15000)}));
    pump();
    // The keypad shows the amount grouped, while the value behind it stays plain 15000.
    EXPECT_EQ(find<QLabel>("keypadValue")->text(), QStringLiteral("15.000"));
    type(QStringLiteral("2"));
    key(Qt::Key_Return);
    // The 2 has replaced the 15000 rather than extending it to 150002.
    EXPECT_EQ(finish(replaced), (AdjustmentValue{Decimal(2), false}));

    auto edited = test::start(showKeypadDiscountDialog(&window, QStringLiteral("Giảm"),
                                                       {.currentAmount = Decimal(15000)}));
    pump();
    key(Qt::Key_Backspace);
    key(Qt::Key_Return);
    // Backspace dropped the last digit: 15000 became 1500.
    EXPECT_EQ(finish(edited), (AdjustmentValue{Decimal(1500), false}));

    // A discount of 150 % stays open; the same on a surcharge is returned.
    for (const bool discount : {true, false}) {
        // Both runs get the same input; only isDiscount differs, and only a discount is held to
        // 100 percent.
        auto pending = test::start(showKeypadDiscountDialog(&window, QStringLiteral("x"), {.isDiscount = discount}));
        pump();
        find<QCheckBox>("keypadDiscountPercent")->setChecked(true);
        type(QStringLiteral("150"));
        key(Qt::Key_Return);
        pump();
        EXPECT_EQ(pending.finished(), !discount);
        if (!discount) {
            EXPECT_EQ(finish(pending), (AdjustmentValue{Decimal(150), true}));
        } else {
            // The refused entry stays on display so that it can be corrected.
            EXPECT_EQ(find<QLabel>("keypadValue")->text(), QStringLiteral("150"));
            key(Qt::Key_Escape);
            EXPECT_EQ(finish(pending), std::nullopt);
        }
    }
}

TEST_F(SaleDialogWidgets, PriceDialogTakesKeysAndPastedText) {
    auto pending = test::start(showPriceDialog(&window, Decimal(12000), QStringLiteral("Cola")));
    pump();
    // The panel itself takes the keys: no hidden field holds them.
    QWidget* body = find<QWidget>("priceBody");
    ASSERT_TRUE(body);
    EXPECT_EQ(QApplication::focusWidget(), body);
    EXPECT_EQ(find<QLineEdit>("priceTextInput"), nullptr);
    type(QStringLiteral("1,"));
    QGuiApplication::clipboard()->setText(QStringLiteral("2a.5,9"));
    key(Qt::Key_Backspace);  // 1.
    // The value is 1 at this point. Of the pasted "2a.5,9" the 2, the point and the 5 and 9 are
    // taken; the letter is dropped, and so is the comma, as there is already a decimal mark. That
    // makes 12.59. The text is the control character that goes with Ctrl+V.
    test::press(body, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    pump();
    EXPECT_EQ(find<QLabel>("keypadValue")->text(), fmtMoney(saleDialogDec("12.59")));
    // Key_Enter is the key on the numeric pad, a different code from Key_Return, and has to save
    // as well.
    key(Qt::Key_Enter);
    EXPECT_EQ(finish(pending), saleDialogDec("12.59"));

    auto empty = test::start(showPriceDialog(&window, Decimal(0), QStringLiteral("Cola")));
    pump();
    find<QAbstractButton>("priceSave")->click();
    // Saving untouched gives a price of 0, not an empty result.
    EXPECT_EQ(finish(empty), Decimal(0));
}

TEST_F(SaleDialogWidgets, SurchargePresetsAndOther) {
    // The labels below use the Vietnamese decimal comma, so the language is fixed for this test.
    test::LanguageScope vietnamese(QStringLiteral("vi"));
    // A percent is shown with two decimals, so 2.5 reads "2,50%". With neither amount nor percent
    // the label is a plain "0".
    EXPECT_EQ(surchargeCurrentLabel(Decimal(0), saleDialogDec("2.5")), QStringLiteral("2,50%"));
    EXPECT_EQ(surchargeCurrentLabel(Decimal(0), Decimal(0)), QStringLiteral("0"));

    auto preset = test::start(showSurchargeDialog(&window, Decimal(0), Decimal(0)));
    pump();
    // A preset answers by itself; no confirming key follows.
    find<QAbstractButton>("surchargeAmount_50000")->click();
    EXPECT_EQ(finish(preset), (AdjustmentValue{Decimal(50000), false}));

    // "Other" in the percent row answers a percent though the box is unticked.
    auto other = test::start(showSurchargeDialog(&window, Decimal(0), Decimal(0)));
    pump();
    find<QAbstractButton>("surchargeOtherPercent")->click();
    pump();
    // The keypad has opened as the topmost dialog, so from here on find() and the keys work on it.
    // Its answer becomes the answer of the surcharge dialog that opened it.
    ASSERT_TRUE(find<QWidget>("keypadDiscountDialog"));
    type(QStringLiteral("7"));
    key(Qt::Key_Return);
    pump();
    EXPECT_EQ(finish(other), (AdjustmentValue{Decimal(7), true}));
}

TEST_F(SaleDialogWidgets, LineQuantityKeypadByKeys) {
    // Opened on -3, the keypad shows 3 without the sign and puts the sign back on the answer,
    // which is why typing 2 returns -2 below.
    auto pending = test::start(showLineQuantityDialog(&window, Decimal(-3), QStringLiteral("Cola"), true));
    pump();
    EXPECT_EQ(find<QLabel>("lineQuantityValue")->text(), QStringLiteral("3"));
    // The first digit replaces the 3, leaving 0, which is refused with an error.
    type(QStringLiteral("0"));
    key(Qt::Key_Return);
    pump();
    EXPECT_FALSE(pending.finished());
    EXPECT_FALSE(find<QLabel>("lineQuantityError")->text().isEmpty());
    type(QStringLiteral(",2"));  // the comma is not the keypad's
    // Further typing takes the error away at once, before the next Return.
    EXPECT_TRUE(find<QLabel>("lineQuantityError")->text().isEmpty());
    key(Qt::Key_Return);
    EXPECT_EQ(finish(pending), Decimal(-2));
}

TEST_F(SaleDialogWidgets, LineEditQuantityAndNote) {
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productName = QStringLiteral("Cola");
    line.quantity = saleDialogDec("0.5");
    // With note tags the dialog opens on the quantity, selected whole.
    auto pending = test::start(showLineEditDialog(&window, line, {.noteTags = {QStringLiteral("Ít đá")}}));
    pump();
    QLineEdit* qty = find<QLineEdit>("lineQtyField");
    ASSERT_EQ(QApplication::focusWidget(), qty);
    EXPECT_EQ(qty->selectedText(), qty->text());
    find<QAbstractButton>("lineQtyMinus")->click();
    // Minus stops at zero: 0.5 less one is 0, not -0.5.
    EXPECT_EQ(qty->text(), QStringLiteral("0"));
    find<QAbstractButton>("lineQtyPlus")->click();
    find<QAbstractButton>("lineQtyPlus")->click();
    qty->setFocus();
    // Selected whole again, so that the typed text replaces what the plus button left there.
    qty->selectAll();
    type(QStringLiteral("1.5.2"));  // the second point is refused
    EXPECT_EQ(qty->text(), QStringLiteral("1.52"));
    // The spaces around the note are trimmed in the answer.
    find<V1TextInput>("lineNoteField")->setText(QStringLiteral("  ít đá  "));
    // Return is pressed in the quantity field, showing that it accepts the whole dialog, note
    // included.
    qty->setFocus();
    key(Qt::Key_Return);
    const auto edit = finish(pending);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->quantity, saleDialogDec("1.52"));
    EXPECT_EQ(edit->note, QStringLiteral("ít đá"));
    // No custom fields were set up for this dialog, so the answer carries none.
    EXPECT_FALSE(edit->customFields);
}

// The quantity row reads "−", the field, "+": Tab and Backtab walk it so,
// each press reaching the next control as drawn.
TEST_F(SaleDialogWidgets, LineEditQuantityRowIsWalkedInReadingOrder) {
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productName = QStringLiteral("Cola");
    line.quantity = Decimal(2);
    auto pending = test::start(showLineEditDialog(&window, line, {.noteTags = {QStringLiteral("Ít đá")}}));
    pump();
    QWidget* minus = find<QWidget>("lineQtyMinus");
    QWidget* field = find<QWidget>("lineQtyField");
    QWidget* plus = find<QWidget>("lineQtyPlus");
    ASSERT_TRUE(minus && field && plus);
    ASSERT_EQ(QApplication::focusWidget(), field);
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), minus) << "Backtab from the quantity leaves its row";
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field);
    key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), plus);
    // Two steps back from plus: over the field to minus.
    key(Qt::Key_Backtab);
    key(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), minus);
    key(Qt::Key_Escape);
    EXPECT_FALSE(finish(pending));
}

// The quantity keypad's value box shows its digits in one width.
TEST_F(SaleDialogWidgets, LineQuantityValueHasDigitsOfOneWidth) {
    auto pending = test::start(showLineQuantityDialog(&window, Decimal(11), QStringLiteral("Cola")));
    pump();
    auto* value = find<QLabel>("lineQuantityValue");
    ASSERT_NE(value, nullptr);
    // The label's font is examined, not the text it shows, so the 11 is just a sample.
    EXPECT_TRUE(test::digitsOfOneWidth(value->font())) << value->font().family().toStdString();
    key(Qt::Key_Escape);
    EXPECT_FALSE(finish(pending));
}

TEST_F(SaleDialogWidgets, LineEditWithoutNoteTagsOpensOnTheNote) {
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productName = QStringLiteral("Trà đá");
    line.quantity = Decimal(1);
    // The description is the note the line already has; the dialog opens with it filled in.
    line.description = QStringLiteral("Ít đá");
    auto pending = test::start(showLineEditDialog(&window, line));
    pump();
    auto* note = find<V1TextInput>("lineNoteField");
    ASSERT_TRUE(QApplication::focusWidget() && note->isAncestorOf(QApplication::focusWidget()));
    // Typing adds to the note the line had.
    type(QStringLiteral(", 2 ly"));
    // The typed text contains a 2; an unchanged 1 shows that none of it went into the quantity.
    EXPECT_EQ(find<QLineEdit>("lineQtyField")->text(), QStringLiteral("1"));
    EXPECT_EQ(note->text(), QStringLiteral("Ít đá, 2 ly"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(finish(pending));
}

TEST_F(SaleDialogWidgets, LineFieldsEditedClearedOrKept) {
    CustomFieldDef code{.customFieldId = QStringLiteral("code"), .fieldName = QStringLiteral("Mã vận đơn")};
    CustomFieldDef weight{.customFieldId = QStringLiteral("kg"), .fieldName = QStringLiteral("Cân nặng"),
                          .fieldType = QStringLiteral("number")};
    // The values the line has before the edit. Each case edits one field, and the other must come
    // through unchanged.
    const OrderedTextMap current{{QStringLiteral("code"), QStringLiteral("A1")}, {QStringLiteral("kg"), QStringLiteral("2")}};
    struct Case {
        const char* field;
        const char* text;
        // The expected values after the edit; none means that the field was removed.
        std::optional<QString> code, kg;
    };
    // Empty text removes the field. "abc" is no number, so the weight keeps its 2, while "1,5" is
    // stored with a point as "1.5". The field "other" has no definition, and editing it leaves
    // both known values alone.
    const Case cases[] = {
        {"code", "", std::nullopt, QStringLiteral("2")},
        {"kg", "abc", QStringLiteral("A1"), QStringLiteral("2")},
        {"kg", "1,5", QStringLiteral("A1"), QStringLiteral("1.5")},
        {"other", "x", QStringLiteral("A1"), QStringLiteral("2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const OrderedTextMap result = lineFieldsResult(
            current, OrderedTextMap{{QString::fromUtf8(c.field), QString::fromUtf8(c.text)}}, {code, weight});
        EXPECT_EQ(result.value(QStringLiteral("code")), c.code);
        EXPECT_EQ(result.value(QStringLiteral("kg")), c.kg);
    }
}

TEST_F(SaleDialogWidgets, RendersInEachLanguage) {
    SaleLine line;
    line.id = QStringLiteral("L1");
    line.productName = QStringLiteral("Bánh mì thịt");
    line.quantity = Decimal(2);
    line.description = QStringLiteral("Không hành");
    const LineEditFieldSetup fields{{CustomFieldDef{.customFieldId = QStringLiteral("code"),
                                                    .fieldName = QStringLiteral("Mã vận đơn")}},
                                    [](const QString&) { return true; }};
    for (const QString& language : test::pictureLanguages()) {
        // Set before the dialogs are created, because their texts, and the title picked for the
        // keypad below, depend on the language at that time.
        test::LanguageScope scope(language);
        // Opens one dialog, lets after() bring it into the wanted condition, takes the picture and
        // closes the dialog. The window is shared, so each dialog must be gone before the next one
        // opens.
        auto shot = [&](auto task, const char* name, auto after) {
            auto pending = test::start(std::move(task));
            pump();
            after();
            shoot(QString::fromLatin1(name), language);
            // Sent only to a dialog that is still open, since the key goes to whatever has the
            // focus.
            if (!pending.finished()) key(Qt::Key_Escape);
            // Lets the closing run through the event loop before the task is checked.
            pump();
            EXPECT_TRUE(pending.finished()) << name;
        };
        auto nothing = [] {};
        shot(showDiscountDialog(&window, Decimal(0), saleDialogDec("10")), "discount", nothing);
        shot(showKeypadDiscountDialog(&window, appL10n().pick(QStringLiteral("Giảm giá"), QStringLiteral("Discount"), QStringLiteral("Remise")), {.currentAmount = Decimal(15000)}),
             "keypad_discount", nothing);
        shot(showSurchargeDialog(&window, Decimal(0), saleDialogDec("2.5")), "surcharge", nothing);
        shot(showPriceDialog(&window, Decimal(25000), line.productName), "price", nothing);
        shot(showLineDiscountDialog(&window, Decimal(2000), Decimal(0), line.productName, Decimal(25000)),
             "line_discount", nothing);
        shot(showLineQuantityDialog(&window, Decimal(2), line.productName), "line_quantity", nothing);
        // Entering 0 is refused, so this picture shows the keypad with its error text.
        shot(showLineQuantityDialog(&window, Decimal(-3), line.productName, true), "line_quantity_error", [&] {
            type(QStringLiteral("0"));
            key(Qt::Key_Return);
        });
        shot(showLineNoteDialog(&window, line), "line_note", nothing);
        shot(showLineEditDialog(&window, line, fields), "line_edit", nothing);
    }
}

}  // namespace
}  // namespace vyk
