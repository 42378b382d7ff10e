// The shared number keypad: its layout, what each key reports, and the
// keyboard keys a dialog forwards to it.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QVBoxLayout>

#include "application/pay/dialogs/number_keypad_keys.h"
#include "pay_test_support.h"
#include "ui/widgets/number_keypad.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

// Collects the keypad's three callbacks in one list, with backspace as < and clear as C, so a test
// can compare the kinds of press and their order together. The callbacks hold a pointer to this
// recorder, so it must stay in place for as long as keys may be pressed. The parent passed to
// make() owns the keypad.
struct KeypadRecorder {
    QStringList presses;
    NumberKeypad* make(bool showDoubleZero, QWidget* parent) {
        return new NumberKeypad([this](const QString& text) { presses << text; },
                                [this] { presses << QStringLiteral("<"); },
                                [this] { presses << QStringLiteral("C"); }, showDoubleZero, parent);
    }
};

TEST(NumberKeypadKeysTest, RowsFollowTheFixedLayoutWithOptionalDoubleZero) {
    const auto withZero = numberKeypadRows(true);
    ASSERT_EQ(withZero.size(), 4);
    EXPECT_EQ(withZero[0], (QStringList{"7", "8", "9", "⌫"}));
    EXPECT_EQ(withZero[1], (QStringList{"4", "5", "6", "C"}));
    EXPECT_EQ(withZero[2], (QStringList{"1", "2", "3", "000"}));
    EXPECT_EQ(withZero[3], (QStringList{"0", "00", "."}));
    // Leaving out the double zero shortens the last row to two keys and moves nothing into the
    // gap.
    EXPECT_EQ(numberKeypadRows(false)[3], (QStringList{"0", "."}));
}

TEST(NumberKeypadKeysTest, KeyboardKeysMapToKeypadPresses) {
    using A = NumberKeypadAction;
    // The command flag stands for a held shortcut modifier and turns an ordinary digit into no
    // press at all.
    struct Case {
        int key;
        QString text;
        bool command;
        std::optional<NumberKeypadPress> expected;
    };
    // A comma is reported as a point, so both decimal keys give the same text. Enter and letters
    // give no press, which leaves them to the dialog; that is how Enter can confirm.
    const Case cases[] = {
        {Qt::Key_7, "7", false, NumberKeypadPress{A::digit, "7"}},
        {Qt::Key_0, "0", false, NumberKeypadPress{A::digit, "0"}},
        {Qt::Key_Period, ".", false, NumberKeypadPress{A::digit, "."}},
        {Qt::Key_Comma, ",", false, NumberKeypadPress{A::digit, "."}},
        {Qt::Key_Backspace, "", false, NumberKeypadPress{A::backspace, {}}},
        {Qt::Key_Delete, "", false, NumberKeypadPress{A::clear, {}}},
        {Qt::Key_A, "a", false, std::nullopt},
        {Qt::Key_Return, "\r", false, std::nullopt},
        {Qt::Key_5, "5", true, std::nullopt},  // Ctrl+5 is a shortcut, not a digit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.key));
        EXPECT_EQ(numberKeypadPressForKey(c.key, c.text, c.command), c.expected);
    }
}

TEST(NumberKeypadTest, EachKeyReportsItsOwnLabelOnce) {
    QWidget window;
    KeypadRecorder recorder;
    NumberKeypad* keypad = recorder.make(true, &window);
    for (const QString label : {"000", "00", "7", ".", "⌫", "C"}) {
        V1Button* key = keypad->keyButton(label);
        ASSERT_NE(key, nullptr) << label.toStdString();
        test::clickAt(key);
    }
    // The backspace key is found by its ⌫ label but arrives through its own callback, hence the <
    // in the list.
    EXPECT_EQ(recorder.presses, (QStringList{"000", "00", "7", ".", "<", "C"}));
}

TEST(NumberKeypadTest, WithoutDoubleZeroTheLastRowHasTwoHalfWidthKeys) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    KeypadRecorder recorder;
    NumberKeypad* keypad = recorder.make(false, &window);
    layout->addWidget(keypad);
    window.resize(320, 240);
    window.show();
    // The widths below come from the layout, so the window has to be shown and its events handled
    // before they are measured.
    test::pump();
    EXPECT_EQ(keypad->keyButton("00"), nullptr);
    V1Button* zero = keypad->keyButton("0");
    V1Button* point = keypad->keyButton(".");
    ASSERT_TRUE(zero && point);
    EXPECT_EQ(zero->width(), point->width());
    // Together the two keys must fill the row except for at most 10 pixels: on a keypad 300 wide,
    // each needs at least 145.
    EXPECT_GE(zero->width() * 2, keypad->width() - 10);
    EXPECT_EQ(zero->height(), 46);
    // A key that takes no focus leaves it where it was when clicked, so typing on the keyboard can
    // go on in the dialog.
    EXPECT_EQ(zero->focusPolicy(), Qt::NoFocus);
}

TEST(NumberKeypadTest, ForwardedKeyboardKeysActLikeTheOnScreenKeys) {
    QWidget window;
    KeypadRecorder recorder;
    NumberKeypad* keypad = recorder.make(true, &window);
    const std::pair<int, QString> keys[] = {
        {Qt::Key_1, "1"}, {Qt::Key_Comma, ","}, {Qt::Key_Backspace, ""}, {Qt::Key_Delete, ""}, {Qt::Key_X, "x"}};
    int handled = 0;
    for (const auto& [key, text] : keys) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        // The event is handed over directly, without any focus. The return value tells the dialog
        // whether the keypad used the key: four of the five are used, and X is left to the caller.
        if (keypad->handleKey(&event)) ++handled;
    }
    EXPECT_EQ(handled, 4);
    EXPECT_EQ(recorder.presses, (QStringList{"1", ".", "<", "C"}));
}

TEST(NumberKeypadTest, RendersWithAndWithoutDoubleZero) {
    for (const QString& language : vyk::test::pictureLanguages()) {
        test::LanguageScope scope(language);
        // Both layouts are drawn in each language, in a new window each time, and saved under
        // different names so that neither picture replaces the other.
        for (bool doubleZero : {true, false}) {
            QWidget window;
            window.setStyleSheet("background:#232323");
            auto* layout = new QVBoxLayout(&window);
            KeypadRecorder recorder;
            layout->addWidget(recorder.make(doubleZero, &window));
            window.resize(300, 230);
            window.show();
            EXPECT_TRUE(test::savePayScreen(&window, doubleZero ? "keypad_double_zero" : "keypad", language));
        }
    }
}

}  // namespace
}  // namespace vyk
