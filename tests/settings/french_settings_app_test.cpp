// The whole application in French, by keys: the owner of Quán Phở Sài Gòn
// opens the settings from the restaurant's gear menu, picks Français, saves,
// and every page from then on speaks French, the restaurant's included.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>

#include "application/providers/database_providers.h"
#include "application/providers/product_image_providers.h"
#include "application/providers/settings_providers.h"
#include "core/app_log.h"
#include "core/log_test_support.h"
#include "data/local/pos_database.h"
#include "domain/json.h"
#include "l10n/app_localizations.h"
#include "support/demo/demo_store.h"
#include "support/fake_web_service.h"
#include "ui/app_root.h"
#include "ui/app_router.h"
#include "ui/minimart_sale_app.h"
#include "ui/screens/location/location_card.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/shell_test_support.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_segmented.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::press;
using test::pump;
using test::waitUntil;

// Drives a complete AppRoot against a demo store, so a language change is checked from the saved
// setting through to the text on rebuilt pages. SetUp starts the application; the test then signs
// in, reaches the restaurant and goes to the settings through the gear menu. Saving a language
// replaces the page objects, so after each change the test fetches the page or button again from
// the router or the widget tree. Nearly every step polls with waitUntil, because pages and stored
// settings change only as events are processed.
class FrenchSettingsAppTest : public ::testing::Test {
protected:
    // The store must exist before the root, whose command line carries the store's base URL. The
    // sink goes in first, so it is already installed while the application starts.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppLog::install(sink);
        store = std::make_unique<test::DemoStore>(service, test::DemoStore::builtInSeed());
        AppRoot::Options options;
        options.installLog = false;
        // The database lives in the temporary directory, so each test starts with a new file, and
        // the image root resolves to no directory at all.
        options.overrides = {databaseProvider.overrideWithValue(
                                 std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")))),
                             productImageRootProvider.overrideWithValue(
                                 []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; })};
        root = std::make_unique<AppRoot>(QStringList{QStringLiteral("--api-base=") + store->baseUrl()}, options);
        root->resize(1280, 800);
        root->show();
        root->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return root->started(); }));
    }
    // The root is destroyed by hand because members outlive TearDown: left to its unique_ptr, it
    // would still be running after the log was reset.
    void TearDown() override {
        root.reset();
        AppLog::reset();
    }

    // Empty while there is no router, so it can be polled at any moment without a null check.
    QString path() const { return root->router() ? root->router()->currentPath() : QString(); }
    // Reads the provider afresh on each call, which lets a wait see a save arrive. The settings
    // must already have a value, since the result is dereferenced unchecked.
    const PosSettings& stored() { return *root->container()->read(posSettingsProvider).value(); }

    /// The owner signs in by keys and picks Quán Phở Sài Gòn, opening the shift.
    void openRestaurantByKeys() {
        auto* login = qobject_cast<LoginScreen*>(root->router()->currentPage());
        ASSERT_NE(login, nullptr);
        const auto signIn = store->signIn();
        test::typeText(login->contactInput()->lineEdit(), signIn.userName);
        test::typeText(login->passwordInput()->lineEdit(), signIn.password);
        test::typeText(login->accessCodeInput()->lineEdit(), signIn.domain);
        // Return in the last field submits the form, so no button is pressed.
        press(login->accessCodeInput()->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return path() == QLatin1String("/location"); }, 15000));
        auto* location = qobject_cast<LocationSelectScreen*>(root->router()->currentPage());
        // The route changes before the list is filled; the cards are read only once it is loaded.
        ASSERT_TRUE(waitUntil([&] { return location->listState() == LocationSelectScreen::ListState::loaded; }));
        LocationCard* restaurant = nullptr;
        for (auto* card : location->cards()) {
            if (card->location().locationName == QStringLiteral("Quán Phở Sài Gòn")) restaurant = card;
        }
        ASSERT_NE(restaurant, nullptr);
        restaurant->setFocus();
        press(restaurant, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return path() == QLatin1String("/restaurant"); }, 15000));
        // The shift dialog is optional: if none appears within 3 seconds the helper carries on
        // without opening a shift.
        if (waitUntil([&] { return root->findChild<StartShiftScreen*>() != nullptr; }, 3000)) {
            ASSERT_NE(test::openShiftByKeys(root.get()), nullptr);
        }
    }

    /// Opens the gear menu by Space and walks down to `value` by arrows; Enter.
    void chooseFromGearMenu(const QString& value) {
        test::pressShownButton(root.get(), QStringLiteral("restaurant-gear"));
        QMenu* menu = nullptr;
        // An open menu is a popup window of its own, so it is looked up through QApplication
        // rather than among the root's children.
        ASSERT_TRUE(waitUntil([&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr;
        }));
        // Entries are matched by their data, not their label, so the same value works in every
        // language. The step count is capped at the number of actions, because Down wraps around
        // at the end and an absent value would otherwise loop forever.
        for (int step = 0; step < menu->actions().size() && menu->activeAction() &&
                           menu->activeAction()->data().toString() != value;
             ++step) {
            press(menu, Qt::Key_Down);
        }
        ASSERT_TRUE(menu->activeAction());
        ASSERT_EQ(menu->activeAction()->data().toString(), value);
        press(menu, Qt::Key_Return);
    }

    QTemporaryDir dir;
    std::shared_ptr<testing::CapturingLogSink> sink = std::make_shared<testing::CapturingLogSink>();
    // Declared before the store that is built on it, and therefore destroyed after it.
    test::FakeWebService service;
    std::unique_ptr<test::DemoStore> store;
    std::unique_ptr<AppRoot> root;
    // Constructed with the fixture, so it is in place before SetUp builds the root; the first
    // checks rely on Vietnamese.
    test::LanguageScope vietnamese{QStringLiteral("vi")};
};

TEST_F(FrenchSettingsAppTest, OwnerSavesFrancaisAndThePagesSpeakFrench) {
    openRestaurantByKeys();
    // A failed ASSERT inside the helper returns only from the helper, so the test has to stop
    // itself here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] {
        QWidget* pay = test::shownChild(root.get(), QStringLiteral("order-panel-pay"));
        return pay && pay->property("text").toString() == QStringLiteral("Thanh toán");
    })) << "the restaurant page in Vietnamese first";

    chooseFromGearMenu(QStringLiteral("settings"));
    SettingsScreen* settings = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        settings = qobject_cast<SettingsScreen*>(root->router()->currentPage());
        // The page can be current before its settings have loaded, hence the second condition.
        return settings && settings->state().populated();
    })) << path().toStdString();
    EXPECT_EQ(path(), "/settings");
    EXPECT_EQ(settings->actionBar()->saveButton()->text(), "Lưu cài đặt");

    // Language segments: focus the first, arrows along, Enter chooses.
    QList<QAbstractButton*> languages = settings->languageChoice()->optionButtons();
    ASSERT_EQ(languages.size(), 3);
    languages[0]->setFocus();
    press(languages[0], Qt::Key_Right);
    ASSERT_NE(root->focusWidget(), nullptr);
    // Focus has moved from segment 0 to 1, so the second press goes to the focused widget, not to
    // languages[0]; it lands on 2, French.
    press(root->focusWidget(), Qt::Key_Right);
    ASSERT_EQ(root->focusWidget(), languages[2]);
    press(root->focusWidget(), Qt::Key_Return);
    pump();
    // The choice changes only what the page holds; the provider keeps the old code until the save.
    EXPECT_EQ(settings->state().held().localeCode, "fr");
    EXPECT_EQ(stored().localeCode, "vi") << "nothing written before the save";
    EXPECT_TRUE(settings->actionBar()->unsavedLabel()->isVisible());

    test::pressShownButton(settings, settings->actionBar()->saveButton()->objectName());
    ASSERT_TRUE(waitUntil([&] { return stored().localeCode == QLatin1String("fr"); }));
    // From here `settings` serves only as an address to compare with, as the save replaces that
    // page.
    ASSERT_TRUE(waitUntil([&] { return root->router()->currentPage() != settings; }));
    pump();
    auto* french = qobject_cast<SettingsScreen*>(root->router()->currentPage());
    ASSERT_NE(french, nullptr) << "the settings page stays on top, rebuilt";
    EXPECT_EQ(appL10n().language(), AppLanguage::Fr);
    EXPECT_EQ(french->actionBar()->saveButton()->text(), "Sauvegarder la configuration");
    EXPECT_FALSE(french->actionBar()->unsavedLabel()->isVisible());
    ASSERT_NE(french->rail(), nullptr);
    EXPECT_EQ(french->rail()->item(0)->text(), "Langue");
    EXPECT_EQ(french->rail()->item(2)->text(), "Magasin");
    test::saveScreenIn(root.get(), QStringLiteral("settings"), QStringLiteral("app_settings_saved"), QStringLiteral("fr"));
    // The same page saved in the two other languages, then French again,
    // each chosen on the page and saved as the owner does.
    const std::pair<int, QString> choices[] = {
        {1, QStringLiteral("en")}, {0, QStringLiteral("vi")}, {2, QStringLiteral("fr")}};
    // Each pair is a segment index and the code it stores. Going from French to en, vi and fr,
    // every save is a real change and so causes a rebuild.
    for (const auto& choice : choices) {
        french->languageChoice()->optionButtons()[choice.first]->click();
        pump();
        test::pressShownButton(french, french->actionBar()->saveButton()->objectName());
        ASSERT_TRUE(waitUntil([&] { return stored().localeCode == choice.second; }));
        ASSERT_TRUE(waitUntil([&] {
            auto* page = qobject_cast<SettingsScreen*>(root->router()->currentPage());
            // Without the comparison the old page, already populated, would end the wait at once.
            return page && page != french && page->state().populated();
        }));
        french = qobject_cast<SettingsScreen*>(root->router()->currentPage());
        EXPECT_FALSE(french->actionBar()->unsavedLabel()->isVisible());
        // The French picture was already taken after the first save.
        if (choice.second != QLatin1String("fr"))
            test::saveScreenIn(root.get(), QStringLiteral("settings"), QStringLiteral("app_settings_saved"),
                               choice.second);
    }

    // Escape leaves for the restaurant, built again in French.
    french->setFocus();
    press(french, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return path() == QLatin1String("/restaurant"); }));
    // The path alone is not enough: it can already be right while the old button is still shown,
    // so the wait is for the new text.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* pay = test::shownChild(root.get(), QStringLiteral("order-panel-pay"));
        return pay && pay->property("text").toString() == QLatin1String("Payer");
    })) << "the restaurant page in French, built again as it came back on top";
    EXPECT_EQ(test::shownChild(root.get(), QStringLiteral("order-panel-kitchen"))->property("text").toString(),
              QStringLiteral("Cuisine"));
    EXPECT_EQ(test::shownChild(root.get(), QStringLiteral("restaurant-gear"))->toolTip(), "Configuration");
    test::saveScreenIn(root.get(), QStringLiteral("settings"), QStringLiteral("app_restaurant_after"), QStringLiteral("fr"));
    // The restaurant in the two other languages, then French again: each
    // time the page is built again, its pay button with it.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("fr")}) {
        // A QPointer turns null when the old button is deleted, so a new button allocated at the
        // same address still counts as different.
        const QPointer<QWidget> before = test::shownChild(root.get(), QStringLiteral("order-panel-pay"));
        // Stores the language directly, with the restaurant on top, so this covers rebuilding the
        // visible page rather than one returned to.
        ASSERT_TRUE(test::storeDeviceLanguage(*root->container(), language));
        ASSERT_TRUE(waitUntil([&] {
            QWidget* pay = test::shownChild(root.get(), QStringLiteral("order-panel-pay"));
            return pay && pay != before.data();
        })) << language.toStdString();
        if (language != QLatin1String("fr"))
            test::saveScreenIn(root.get(), QStringLiteral("settings"), QStringLiteral("app_restaurant_after"), language);
    }
    EXPECT_EQ(test::shownChild(root.get(), QStringLiteral("order-panel-pay"))->property("text").toString(),
              QLatin1String("Payer"));

    // The gear menu, built now, offers its entries in French too.
    chooseFromGearMenu(QStringLiteral("settings"));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<SettingsScreen*>(root->router()->currentPage()) != nullptr; }));
    auto* again = qobject_cast<SettingsScreen*>(root->router()->currentPage());
    EXPECT_EQ(again->actionBar()->saveButton()->text(), "Sauvegarder la configuration");
    EXPECT_EQ(again->state().held().localeCode, "fr");
}

}  // namespace
}  // namespace vyk
