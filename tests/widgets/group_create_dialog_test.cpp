// The group form: only the trimmed name comes back; "Required" only on save.
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/widgets/group_create_dialog.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_dropdown.h"
#include "ui/widgets/v1_form_row.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"

namespace vyk {
namespace {

using test::pump;

// Drives the group form shown over a real window through its overlay stack, from the opening focus
// to the value it returns. Each test starts the dialog as a pending result, finds the controls by
// object name in the topmost overlay, acts on them, and pumps the event loop before it looks at
// the outcome. The pending result is the proof of closing: it stays unfinished while a save is
// refused and finishes on an accepted save or on Escape.
class GroupCreateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts, such as "Required" and "(not set)", are the English ones, so the
        // language is fixed before any widget is built.
        applyAppLocale(QLocale(QStringLiteral("en")));
        window.resize(800, 520);
        window.show();
        pump();
    }
    void TearDown() override { applyAppLocale(QLocale(QStringLiteral("en"))); }

    QWidget* barrier() const { return V1OverlayStack::of(&window)->top(); }
    template <class T>
    T* field(const QString& name) const {
        // Gives null both when no overlay is open and when the name or type does not match, so a
        // lookup made after the dialog closed does not crash by itself.
        return barrier() ? barrier()->findChild<T*>(name) : nullptr;
    }
    // Unlike field(), this does not test barrier() for null, so it may be called only while a
    // dialog is open.
    V1FormActions* actions() const { return barrier()->findChild<V1FormActions*>(); }

    QWidget window;
};

TEST_F(GroupCreateDialogTest, ABlankNameIsRequiredAndTheResultIsTheTrimmedNameOnly) {
    auto pending = test::start(showGroupCreateDialog(&window, {QStringLiteral("Khách sỉ"), QStringLiteral("VIP")},
                                                     QStringLiteral("Add customer category")));
    auto* name = field<V1TextInput>(QStringLiteral("groupNameField"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), name->lineEdit());
    // Two spaces are text but trim to nothing, which separates the blank-name rule from a plain
    // empty check.
    test::typeText(name->lineEdit(), QStringLiteral("  "));
    EXPECT_TRUE(name->errorText().isEmpty()) << "never validated while typing";
    actions()->saveButton()->click();
    pump();
    EXPECT_EQ(name->errorText(), QStringLiteral("Required"));
    EXPECT_FALSE(pending.finished());
    test::typeText(name->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(name->errorText(), QStringLiteral("Required")) << "the message stays until the next save";

    // Reset clears the message, both fields and the parent.
    auto* parent = field<V1Dropdown>(QStringLiteral("groupParentField"));
    // The two parents passed in plus the "(not set)" entry at index 0 make three.
    ASSERT_EQ(parent->count(), 3);
    parent->setCurrentIndex(2);
    field<V1TextInput>(QStringLiteral("groupDescriptionField"))->setText(QStringLiteral("ghi chú"));
    actions()->resetButton()->click();
    pump();
    EXPECT_TRUE(name->errorText().isEmpty());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(field<V1TextInput>(QStringLiteral("groupDescriptionField"))->text().isEmpty());
    EXPECT_EQ(parent->currentIndex(), 0);
    EXPECT_EQ(parent->currentText(), QStringLiteral("(not set)"));

    parent->setCurrentIndex(1);
    // The spaces at both ends must go while the one inside the name stays. A parent is chosen as
    // well, to show that it does not reach the result.
    name->setText(QStringLiteral("  Khách quen "));
    test::press(name->lineEdit(), Qt::Key_Return);
    pump();
    ASSERT_TRUE(pending.finished());
    // A form closed without a result would give the empty string here and fail the comparison,
    // rather than throw.
    EXPECT_EQ(pending.value()->value_or(QString()), QStringLiteral("Khách quen"));
}

TEST_F(GroupCreateDialogTest, ClosingGivesNothingAndEmptyParentsOfferOnlyNotSet) {
    auto pending = test::start(showGroupCreateDialog(&window, {}, QStringLiteral("Add product category")));
    EXPECT_EQ(field<V1Dropdown>(QStringLiteral("groupParentField"))->count(), 1);
    test::pressFocused(Qt::Key_Escape);
    pump();
    ASSERT_TRUE(pending.finished());
    // Closing is told apart from saving by an empty optional, not by an empty name.
    EXPECT_FALSE(pending.value()->has_value());
}

TEST_F(GroupCreateDialogTest, PicturesInEachLanguage) {
    for (const QString& language : test::pictureLanguages()) {
        test::LanguageScope scope(language);
        auto pending = test::start(showGroupCreateDialog(
            &window, {QStringLiteral("Khách sỉ"), QStringLiteral("Khách hàng thân thiết lâu năm của cửa hàng")},
            pickText(QStringLiteral("Thêm nhóm khách hàng"), QStringLiteral("Add customer category"),
                     QStringLiteral("Ajouter une catégorie de clients"))));
        actions()->saveButton()->click();
        pump();
        EXPECT_TRUE(test::saveWindowIn(&window, QStringLiteral("tables"), QStringLiteral("group_create"), language));
        test::pressFocused(Qt::Key_Escape);
        pump();
        EXPECT_TRUE(pending.finished());
    }
}

}  // namespace
}  // namespace vyk
