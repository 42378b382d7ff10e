// The deposit picker in a real window, by keyboard alone, and its pictures.
#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "pay_test_support.h"
#include "support/test_values.h"
#include "ui/widgets/deposit_picker.h"
#include "ui/widgets/v1_overlay_stack.h"

namespace vyk {
namespace {

using test::dec;
using test::pump;

// Each test gets its own shown window, and the picker is driven by sending keys to whichever
// widget has the focus. The tests pump after a key that opens or closes a dialog, before they look
// for widgets or read the answer.
class DepositPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(1280, 720);
        new QVBoxLayout(&window);
        window.show();
        pump();
    }
    QWidget* top() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* find(const QString& name) const {
        // The top overlay is asked for on every call, so the same helper serves the tiles first
        // and the amount dialog later. With no overlay open the result is null. findChild searches
        // below the top widget and does not match the top widget itself.
        return top() ? top()->findChild<T*>(name) : nullptr;
    }
    test::Pending<std::optional<DepositResult>> open(std::optional<SystemParams> params = std::nullopt) {
        // The order total is fixed at 250000, the limit that the amounts typed in these tests are
        // measured against.
        auto pending = test::start(showDepositPicker(&window, dec("250000"), params));
        pump();
        return pending;
    }
    void typeKeys(const QString& digits) {
        // The character code doubles as the key code, which holds for digits because Qt::Key_0 to
        // Qt::Key_9 equal their ASCII values. A lower-case letter would not map this way.
        for (QChar c : digits) test::pressFocused(c.unicode(), Qt::NoModifier, QString(c));
    }
    QWidget window;
};

TEST_F(DepositPickerTest, NoDepositAnswersAtOnceAndPrints) {
    auto pending = open();
    test::pressFocused(Qt::Key_Right);  // cash → no deposit
    test::pressFocused(Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    // The outer value tells that the picker has answered, the inner optional whether a deposit was
    // chosen. Escape also finishes the picker, but with an empty inner optional.
    ASSERT_TRUE(pending.value()->has_value());
    EXPECT_EQ((*pending.value())->type, DepositType::none);
    EXPECT_TRUE((*pending.value())->print);
    EXPECT_EQ((*pending.value())->amount, dec("0"));
}

TEST_F(DepositPickerTest, BothOffOffersCashAndNoDepositOnly) {
    SystemParams params;
    params.paymentByPrepaid = false;
    params.paymentByBank = false;
    auto pending = open(params);
    ASSERT_NE(find<QWidget>("payTileRow"), nullptr);
    EXPECT_NE(find<QWidget>("payTile1"), nullptr);
    // Tiles are numbered from 0, so two offered types end at payTile1.
    EXPECT_EQ(find<QWidget>("payTile2"), nullptr);
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    EXPECT_FALSE(pending.value()->has_value());
}

TEST_F(DepositPickerTest, CashAmountByKeysAboveTheTotalIsRefusedThenEnterPrints) {
    test::LanguageScope english(QStringLiteral("en"));
    auto pending = open();
    test::pressFocused(Qt::Key_Return);  // cash
    pump();
    ASSERT_NE(find<QWidget>("depositAmountDialog"), nullptr);
    // 300000 is above the total of 250000, so the first Enter must leave the dialog open with the
    // message.
    typeKeys("300000");
    test::pressFocused(Qt::Key_Return);
    pump();
    EXPECT_FALSE(pending.finished());
    EXPECT_EQ(find<QLabel>("depositError")->text(), QStringLiteral("The deposit cannot exceed the order total"));
    // Backspace leaves 30000 and Delete then empties the field. Without the clear, the next digits
    // would be added to the old ones.
    test::pressFocused(Qt::Key_Backspace);
    test::pressFocused(Qt::Key_Delete);  // clears
    typeKeys("100000");
    // A held Enter does not confirm; a fresh press does, with printing.
    test::press(QApplication::focusWidget(), Qt::Key_Return, Qt::NoModifier, QString(), true);
    pump();
    EXPECT_FALSE(pending.finished());
    test::pressFocused(Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    ASSERT_TRUE(pending.value()->has_value());
    EXPECT_EQ((*pending.value())->type, DepositType::cash);
    EXPECT_EQ((*pending.value())->amount, dec("100000"));
    EXPECT_TRUE((*pending.value())->print);
}

TEST_F(DepositPickerTest, RendersTilesAndAmountInEachLanguage) {
    for (const QString& language : vyk::test::pictureLanguages()) {
        // The language is set before the picker opens, so that its texts are made in that
        // language.
        test::LanguageScope scope(language);
        auto pending = open();
        EXPECT_TRUE(test::savePayScreen(&window, "deposit_tiles", language));
        test::pressFocused(Qt::Key_Right);
        test::pressFocused(Qt::Key_Right);
        test::pressFocused(Qt::Key_Right);  // bank
        test::pressFocused(Qt::Key_Return);
        pump();
        typeKeys("50000");
        EXPECT_TRUE(test::savePayScreen(&window, "deposit_amount", language));
        // One Escape from the amount dialog ends the whole picker instead of going back to the
        // tiles, so each pass starts with nothing open.
        test::pressFocused(Qt::Key_Escape);
        pump();
        EXPECT_TRUE(pending.finished());
    }
}

}  // namespace
}  // namespace vyk
