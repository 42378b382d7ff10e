// The language of the whole application: the sign-in screen's picker writes
// the language, and the page on top is built again in it, keeping what was
// typed; the settings page keeps its held edits the same way.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/settings_providers.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/screens/login/language_picker.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;
using test::waitUntil;

// Starts the real application root on a fresh database and checks that a change of language
// replaces the page on top with a new one. SetUp waits until the root has started; each switching
// test then takes the current page, changes the language through the picker or the settings state,
// and waits until the router shows a different page object. After that the old page serves only as
// an address to compare with, and the checks run on the page fetched anew and on the stored
// settings.
class LanguageSwitchAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const AppRoot::Options options = test::rootOptionsOnFreshDatabase(dir);
        root = std::make_unique<AppRoot>(QStringList{}, options);
        root->resize(1280, 800);
        root->show();
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs against
        // a root that has not started.
        ASSERT_TRUE(waitUntil([&] { return root->started(); }));
        pump();
    }
    void TearDown() override {
        // The application goes before the language is set, so none of its pages is left to react
        // to the change.
        root.reset();
        test::LanguageScope restore(QStringLiteral("en"));
    }
    // Reads the provider anew on each call, so a check after the switch sees the new settings. It
    // needs loaded settings, which is why SetUp waits first; read one field at once rather than
    // keep the reference across a change.
    const PosSettings& stored() { return *root->container()->read(posSettingsProvider).value(); }

    // Declared before root, so the folder is removed after the application has been destroyed.
    QTemporaryDir dir;
    std::unique_ptr<AppRoot> root;
};

TEST_F(LanguageSwitchAppTest, EnglishFromTheSignInPickerKeepsTheAccessCode) {
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(stored().localeCode, "vi");
    EXPECT_EQ(login->loginButton()->text(), "Đăng nhập");
    test::typeText(login->accessCodeInput()->lineEdit(), QStringLiteral("quanpho"));
    LanguagePicker* picker = login->languagePicker();
    EXPECT_EQ(picker->button()->text().trimmed(), "Tiếng Việt");
    picker->button()->click();
    ASSERT_TRUE(picker->isOpen());
    // With Vietnamese in use the list begins with English and French, so entry 0 is English here
    // and in the key tests below.
    EXPECT_EQ(picker->entries().at(0)->text(), "English");
    EXPECT_EQ(picker->entries().at(1)->text(), "Français");
    picker->entries().at(0)->click();
    // The switch is recognised by the page object changing, since the page is replaced and not
    // relabelled. The pointers login and picker belong to the old page and are not followed after
    // this.
    ASSERT_TRUE(waitUntil([&] { return root->router()->currentPage() != login; }));
    pump();
    auto* english = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->loginButton()->text(), "Login");
    EXPECT_EQ(english->accessCodeInput()->text(), "quanpho") << "typed text survives the rebuild";
    EXPECT_EQ(english->languagePicker()->button()->text().trimmed(), "English");
    EXPECT_EQ(stored().localeCode, "en");
}

/// What the sign-in form holds when a language is picked, and the field
/// the next typed key must reach.
struct FormWhenPicked {
    const char* name;
    const char* contact;
    const char* password;
    const char* accessCode;
    const char* expected;  ///< "contact", "password" or "accessCode"
};

class LanguagePickKeysTest : public LanguageSwitchAppTest, public ::testing::WithParamInterface<FormWhenPicked> {};

TEST_P(LanguagePickKeysTest, TypingGoesOnInTheFormsFirstEmptyField) {
    const FormWhenPicked& form = GetParam();
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    // The fields are filled directly, without focus or keys, so the field that has the focus
    // afterwards was not chosen by typing here.
    login->contactInput()->setText(QString::fromUtf8(form.contact));
    login->passwordInput()->setText(QString::fromUtf8(form.password));
    login->accessCodeInput()->setText(QString::fromUtf8(form.accessCode));
    // The language chosen with the mouse: the globe, then English.
    LanguagePicker* picker = login->languagePicker();
    test::clickAt(picker->button());
    ASSERT_TRUE(waitUntil([&] { return picker->isOpen(); }));
    test::clickAt(picker->entries().at(0));
    ASSERT_TRUE(waitUntil([&] { return root->router()->currentPage() != login; }));
    pump(10);
    auto* english = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(english, nullptr);
    ASSERT_EQ(stored().localeCode, "en");
    const QString expected = QString::fromLatin1(form.expected);
    // Whatever is neither "contact" nor "password" selects the access code field, so the table
    // must spell these names exactly.
    V1TextInput* field = expected == u"contact"    ? english->contactInput()
                         : expected == u"password" ? english->passwordInput()
                                                   : english->accessCodeInput();
    const QString before = field->text();
    // The key is sent to the focused widget, not to field. An unchanged field therefore means that
    // the focus is elsewhere, and the message names where.
    test::pressFocused(Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    EXPECT_EQ(field->text(), before + u'7') << "the key went to " << test::focusedName().toStdString();
    EXPECT_FALSE(english->languagePicker()->isOpen());
}

// The last case shows that the form's order decides: the access code is already filled, yet the
// empty password before it must get the key, so its text goes from "" to "7".
INSTANTIATE_TEST_SUITE_P(
    Forms, LanguagePickKeysTest,
    ::testing::Values(FormWhenPicked{"empty", "", "", "", "contact"},
                      FormWhenPicked{"contactTyped", "quanly@example.com", "", "", "password"},
                      FormWhenPicked{"onlyTheCodeLeft", "quanly@example.com", "secret", "", "accessCode"},
                      FormWhenPicked{"passwordLeft", "quanly@example.com", "", "quanpho", "password"}),
    [](const ::testing::TestParamInfo<FormWhenPicked>& info) { return std::string(info.param.name); });

TEST_F(LanguageSwitchAppTest, TheListOpenedWithTheMouseLeavesTheKeysInTheFormAndByKeysTakesThem) {
    auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(login, nullptr);
    QLineEdit* contact = login->contactInput()->lineEdit();
    test::clickAt(contact);
    ASSERT_EQ(QApplication::focusWidget(), contact);
    LanguagePicker* picker = login->languagePicker();
    test::clickAt(picker->button());
    ASSERT_TRUE(waitUntil([&] { return picker->isOpen(); }));
    // The list is open at this point, and the letter must still land in the contact field: a mouse
    // click on the globe may not take the focus.
    test::pressFocused(Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_EQ(contact->text(), QStringLiteral("q")) << "the key went to " << test::focusedName().toStdString();
    // A second click on the globe closes the list, again without moving the focus.
    test::clickAt(picker->button());
    ASSERT_TRUE(waitUntil([&] { return !picker->isOpen(); }));
    EXPECT_EQ(QApplication::focusWidget(), contact);

    // Reached by Tab and opened by Space, the list takes the keys: the
    // arrows walk it and Escape gives them back to the globe.
    picker->button()->setFocus(Qt::TabFocusReason);
    test::pressFocused(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    ASSERT_TRUE(waitUntil([&] { return picker->isOpen(); }));
    EXPECT_EQ(QApplication::focusWidget(), picker->entries().at(0));
    test::pressFocused(Qt::Key_Escape);
    // Checked without a wait, so Escape has to close the list while the key itself is being
    // handled.
    EXPECT_FALSE(picker->isOpen());
    EXPECT_EQ(QApplication::focusWidget(), picker->button());
}

TEST_F(LanguageSwitchAppTest, SavingFrenchOnTheSettingsPageRebuildsItInFrench) {
    root->router()->push(QStringLiteral("/settings"));
    pump();
    auto* settings = qobject_cast<SettingsScreen*>(root->router()->currentPage());
    ASSERT_NE(settings, nullptr);
    test::typeText(settings->field(SettingsField::storePhone)->lineEdit(), QStringLiteral("0901"));
    // This changes only the state held by the page; nothing is stored, and the page is not
    // replaced, until the save button is clicked.
    settings->state().setLocaleCode(QStringLiteral("fr"));
    settings->actionBar()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return root->router()->currentPage() != settings; }));
    pump();
    auto* french = qobject_cast<SettingsScreen*>(root->router()->currentPage());
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->actionBar()->saveButton()->text(), "Sauvegarder la configuration");
    EXPECT_EQ(stored().storePhone, "0901");
    EXPECT_EQ(french->state().held().localeCode, "fr");
    // One save stored both the phone and the language, so the new page must start with nothing
    // left unsaved.
    EXPECT_FALSE(french->state().dirty());
}

}  // namespace
}  // namespace vyk
