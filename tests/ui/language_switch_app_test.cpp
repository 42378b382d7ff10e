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

class LanguageSwitchAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        const AppRoot::Options options = test::rootOptionsOnFreshDatabase(dir);
        root = std::make_unique<AppRoot>(QStringList{}, options);
        root->resize(1280, 800);
        root->show();
        ASSERT_TRUE(waitUntil([&] { return root->started(); }));
        pump();
    }
    void TearDown() override {
        root.reset();
        test::LanguageScope restore(QStringLiteral("en"));
    }
    const PosSettings& stored() { return *root->container()->read(posSettingsProvider).value(); }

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
    EXPECT_EQ(picker->entries().at(0)->text(), "English");
    EXPECT_EQ(picker->entries().at(1)->text(), "Français");
    picker->entries().at(0)->click();
    ASSERT_TRUE(waitUntil([&] { return root->router()->currentPage() != login; }));
    pump();
    auto* english = qobject_cast<LoginScreen*>(root->router()->currentPage());
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->loginButton()->text(), "Login");
    EXPECT_EQ(english->accessCodeInput()->text(), "quanpho") << "typed text survives the rebuild";
    EXPECT_EQ(english->languagePicker()->button()->text().trimmed(), "English");
    EXPECT_EQ(stored().localeCode, "en");
}

TEST_F(LanguageSwitchAppTest, SavingFrenchOnTheSettingsPageRebuildsItInFrench) {
    root->router()->push(QStringLiteral("/settings"));
    pump();
    auto* settings = qobject_cast<SettingsScreen*>(root->router()->currentPage());
    ASSERT_NE(settings, nullptr);
    test::typeText(settings->field(SettingsField::storePhone)->lineEdit(), QStringLiteral("0901"));
    settings->state().setLocaleCode(QStringLiteral("fr"));
    settings->actionBar()->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return root->router()->currentPage() != settings; }));
    pump();
    auto* french = qobject_cast<SettingsScreen*>(root->router()->currentPage());
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->actionBar()->saveButton()->text(), "Sauvegarder la configuration");
    EXPECT_EQ(stored().storePhone, "0901");
    EXPECT_EQ(french->state().held().localeCode, "fr");
    EXPECT_FALSE(french->state().dirty());
}

}  // namespace
}  // namespace vyk
