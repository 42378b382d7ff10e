// The peripherals and shortcut pages and the sign-in language picker as
// widgets, with their pictures under build/<preset>/screens/settings/.
#include <gtest/gtest.h>

#include <QLabel>

#include <QAbstractButton>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/settings_providers.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "support/tab_walk.h"
#include "ui/screens/login/language_picker.h"
#include "ui/screens/settings/reference_screens.h"
#include "ui/widgets/pos_snack_bar.h"
#include "ui/widgets/v1_switch.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// Fixes the picture folder to "settings" for this suite. The result is returned rather than
// checked here, so that a failed save is reported at the calling test's own line.
bool saveReferenceScreen(QWidget* widget, const QString& name, const QString& language) {
    return test::saveWindowIn(widget, QStringLiteral("settings"), name, language);
}

// Runs one settings page at a time in a real window over a fresh SQLite file. The members are
// destroyed in reverse order, so the database pointer is released before the temporary directory
// under it is removed.
class ReferenceScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        // The override makes providers that read databaseProvider from this container work on the
        // test's own file, the same object the tests read and write directly through the database
        // member.
        std::vector<Override> overrides{databaseProvider.overrideWithValue(database)};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        window.resize(1000, 760);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.setStyleSheet(QStringLiteral("background: #151515;"));
        window.show();
    }
    void TearDown() override {
        // The page was built on *container, so it has to go before the container does. Left to the
        // window, its parent, it would only be deleted later, with the fixture's members. Deleting
        // null is harmless when a test showed nothing.
        delete std::exchange(shown, nullptr);
        container.reset();
    }
    // Starts the notifier and waits until its document has been read. Tests call this before
    // building a page, and after storing any text the notifier is meant to find.
    void ready() {
        settings().start();
        // A document that can't be read makes the wait throw. The exception is dropped because
        // such a test checks status() afterwards; a test that expects a good document fails at its
        // first look at the value instead.
        try {
            testing::waitForTask(settings().document());
        } catch (...) {
        }
    }
    PosSettingsNotifier& settings() { return container->read(posSettingsProvider); }
    // Puts a new page in the window in place of the last one. The earlier widget is deleted here,
    // so pointers a test kept to it are dead after the next call. Adding to the layout makes the
    // window the parent, while the shown pointer lets TearDown delete the page early.
    template <class W>
    W* show(W* widget) {
        delete std::exchange(shown, widget);
        window.layout()->addWidget(widget);
        pump(10);
        return widget;
    }

    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* shown = nullptr;
    QStringList pushed;
    int leaves = 0;
};

TEST_F(ReferenceScreensTest, DrawerSwitchWritesAtOnceAndEntriesOpenTheirPages) {
    test::LanguageScope language(QStringLiteral("en"));
    ready();
    auto* screen = show(new DeviceSettingsScreen(
        *container, DeviceSettingsScreen::Navigation{[this] { ++leaves; },
                                                     [this](const QString& to) { pushed << to; }}));
    EXPECT_TRUE(screen->drawerSwitch()->value());
    screen->drawerSwitch()->click();
    // The write is finished asynchronously, so the notifier's value is polled first. The extra
    // pump after it gives the page time to follow the change before its switch is read.
    ASSERT_TRUE(test::waitUntil([&] { return !settings().value()->openDrawer; }));
    pump();
    EXPECT_FALSE(screen->drawerSwitch()->value());
    screen->findChild<QAbstractButton*>(QStringLiteral("devicesPrinter"))->click();
    screen->findChild<QAbstractButton*>(QStringLiteral("devicesCustomerDisplay"))->click();
    EXPECT_EQ(pushed, (QStringList{"/settings/print", "/customer-display"}));
    test::press(screen, Qt::Key_Escape);
    EXPECT_EQ(leaves, 1);
}

TEST_F(ReferenceScreensTest, ATapOnAnEntrysTextOpensItsPageAndInformationEntriesDoNothing) {
    test::LanguageScope language(QStringLiteral("en"));
    ready();
    auto* screen = show(new DeviceSettingsScreen(
        *container,
        DeviceSettingsScreen::Navigation{[this] { ++leaves; }, [this](const QString& to) { pushed << to; }}));
    // Finds a label by its exact text, which is why the tests fix the language first. It returns
    // null when nothing matches, and the caller asserts on that before clicking.
    const auto textNamed = [screen](const QString& text) -> QLabel* {
        for (auto* label : screen->findChildren<QLabel*>())
            if (label->text() == text) return label;
        return nullptr;
    };
    // Each row is a text to tap and the pages that tap must push. The printer entry appears twice,
    // by its title and by its second line, because both belong to one entry and must open the same
    // page.
    const struct {
        const char* text;
        QStringList pushed;
    } cases[] = {
        {"Receipt / kitchen printer", {"/settings/print"}},
        {"Paper size, templates, TCP/USB printer", {"/settings/print"}},
        {"Customer display", {"/customer-display"}},
        {"Barcode scanner", {}},
        {"Electronic scale", {}},
        {"Open cash drawer when printing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The list belongs to the fixture and would keep the pages pushed by earlier rows, so a
        // row such as the barcode scanner could not be compared with an empty list.
        pushed.clear();
        QLabel* label = textNamed(QString::fromUtf8(c.text));
        ASSERT_NE(label, nullptr);
        test::clickAt(label);
        pump();
        EXPECT_EQ(pushed, c.pushed);
    }
    EXPECT_TRUE(settings().value()->openDrawer) << "a tap on the drawer's text leaves the switch alone";
}

TEST_F(ReferenceScreensTest, DrawerSwitchOverAnUnreadableDocumentWritesNothing) {
    test::LanguageScope language(QStringLiteral("en"));
    // Stored before ready(), because the notifier has to meet this text when it first reads. It is
    // valid JSON, but an array, and the status check below confirms that it counts as a failed
    // read.
    database->setSetting(PosSettings::kSettingKey, QStringLiteral("[]"));
    ready();
    ASSERT_EQ(settings().status(), PosSettingsNotifier::Status::failed);
    auto* screen = show(new DeviceSettingsScreen(*container, {}));
    EXPECT_TRUE(screen->drawerSwitch()->value()) << "the default stands in";
    screen->drawerSwitch()->click();
    // The message is the sign that the attempt has ended. Only then does it mean anything that the
    // stored text is unchanged and the switch is still on.
    ASSERT_TRUE(test::waitUntil([&] { return PosSnackBar::currentText(screen).startsWith("Error: "); }));
    EXPECT_EQ(database->getSetting(PosSettings::kSettingKey), QStringLiteral("[]"));
    EXPECT_TRUE(screen->drawerSwitch()->value());
}

// At 800 px high the shortcut reference runs past the window: its frame
// holds only text, so Tab stops on it, it draws its ring and the arrows,
// Page keys, Home and End bring every part into sight. The devices page's
// frame holds switches and buttons of its own and is no stop.
TEST_F(ReferenceScreensTest, TheShortcutReferenceScrollsByKeys) {
    test::LanguageScope language(QStringLiteral("en"));
    ready();
    window.resize(1000, 800);
    auto* screen = show(new HotkeysScreen({}));
    // Focus and key presses depend on the window being active, which showing it alone does not
    // guarantee.
    QApplication::setActiveWindow(&window);
    auto* frame = screen->findChild<QScrollArea*>();
    ASSERT_NE(frame, nullptr);
    QScrollBar* bar = frame->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the reference fits: nothing to scroll";
    QWidget* back = screen->findChild<QAbstractButton*>();
    ASSERT_NE(back, nullptr);
    // Starts the walk from a known stop. The loop below gives up after ten Tabs, so a frame that
    // can't be reached fails the assertion instead of looping for ever.
    back->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 10 && test::keyHolder() != frame; ++i) test::pressFocused(Qt::Key_Tab);
    ASSERT_EQ(test::keyHolder(), frame) << "Tab never reaches the reference's text";
    EXPECT_TRUE(test::showsFocusRing(frame));
    test::pressFocused(Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);
    test::pressFocused(Qt::Key_PageDown);
    test::pressFocused(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum()) << "End brings the closing note into sight";
    test::pressFocused(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    test::pressFocused(Qt::Key_Tab);
    EXPECT_NE(test::keyHolder(), frame) << "Tab goes on";

    auto* devices = show(new DeviceSettingsScreen(*container, {}));
    // At 300 px high the page overflows, which the maximum check confirms. The focus policy is
    // therefore tested while there really is something to scroll, not on a frame that is idle
    // because its content fits.
    window.resize(1000, 300);
    pump(10);
    auto* devicesFrame = devices->findChild<QScrollArea*>();
    ASSERT_NE(devicesFrame, nullptr);
    ASSERT_GT(devicesFrame->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(devicesFrame->focusPolicy(), Qt::NoFocus) << "its entries are the stops";
}

TEST_F(ReferenceScreensTest, PicturesOfDevicesHotkeysAndThePicker) {
    ready();
    for (const QString& lang : test::pictureLanguages()) {
        test::LanguageScope language(lang);
        window.resize(1000, 760);
        show(new DeviceSettingsScreen(*container, {}));
        // Uses the fixture's shown pointer, which the show() call just before has set to the new
        // page.
        EXPECT_TRUE(saveReferenceScreen(shown, QStringLiteral("devices"), lang));
        show(new HotkeysScreen({}));
        EXPECT_TRUE(saveReferenceScreen(shown, QStringLiteral("hotkeys"), lang));

        // An empty widget takes the page's place and gives the picker a parent with room for its
        // open list. The picker is placed by hand because the holder has no layout.
        auto* holder = show(new QWidget);
        holder->setMinimumSize(400, 200);
        auto* picker = new LanguagePicker(*container, holder);
        picker->move(220, 50);
        // The holder is already visible at this point, and Qt does not show a child added to a
        // visible parent by itself.
        picker->show();
        pump();
        picker->button()->click();
        EXPECT_TRUE(picker->isOpen());
        EXPECT_TRUE(saveReferenceScreen(holder, QStringLiteral("picker_open"), lang));
        test::press(picker, Qt::Key_Escape);
        EXPECT_FALSE(picker->isOpen());
    }
}

}  // namespace
}  // namespace vyk
