// The settings screen as widgets: binding to its state, keys, layout by
// width, and the pictures under build/<preset>/screens/settings/.
#include <gtest/gtest.h>
#include <malloc.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "hardware/wait_for_task.h"
#include "ui/screens/settings/settings_kit.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_radio_row.h"
#include "ui/widgets/v1_segmented.h"
#include "ui/widgets/v1_switch.h"
#include "ui/widgets/v1_text_input.h"
#include "widgets/kit_test_support.h"

namespace vyk {
namespace {

using test::pump;

// Fixes the folder name, so a test passes just the picture's name and language.
bool saveSettingsScreen(QWidget* widget, const QString& name, const QString& language) {
    return test::saveWindowIn(widget, QStringLiteral("settings"), name, language);
}

// Gives a test its own database file, a container that reads it, and one window holding a single
// screen at a time. Tests act on the screen's widgets and then check either the screen or the
// settings the container holds, so a save is seen from both ends.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        database = std::make_shared<db::PosDatabase>(dir.filePath(QStringLiteral("pos.sqlite")));
        std::vector<Override> overrides{databaseProvider.overrideWithValue(database)};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        settings().start();
        // start() alone does not mean the document is there. Waiting for it here lets the tests
        // dereference settings().value() and open the screen on loaded settings.
        testing::waitForTask(settings().document());
        window.resize(1400, 860);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    void TearDown() override {
        // The screen was built on a reference to *container, so it has to go before
        // container.reset(). The exchange clears the pointer first, leaving no stale address in
        // shown.
        delete std::exchange(shown, nullptr);
        container.reset();
    }

    PosSettingsNotifier& settings() { return container->read(posSettingsProvider); }
    void store(const PosSettings& value) { testing::waitForTask(settings().save(value)); }
    void signIn(UserRole role) {
        Session session;
        session.accountId = QStringLiteral("A-1");
        session.locationId = QStringLiteral("L-1");
        session.locationName = QStringLiteral("Quán Phở Sài Gòn");
        session.role = role;
        container->read(sessionProvider).set(session);
    }

    // Builds the new screen, deletes the one before it and puts the new one in the window's
    // layout. A pointer returned by an earlier open() dangles after the next call. Calls to the
    // two navigation callbacks end up in leaves and went, where a test can count them.
    SettingsScreen* open(std::optional<QString> section = std::nullopt) {
        auto* screen = new SettingsScreen(*container, std::move(section),
                                          SettingsScreen::Navigation{[this] { ++leaves; },
                                                                     [this](const QString& to) { went << to; }});
        delete std::exchange(shown, screen);
        window.layout()->addWidget(screen);
        pump(10);
        return screen;
    }

    // Members are destroyed from the last to the first, so the folder, declared first, is removed
    // after the window, the container and the database are done with the file in it.
    QTemporaryDir dir;
    std::shared_ptr<db::PosDatabase> database;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    QWidget* shown = nullptr;
    int leaves = 0;
    QStringList went;
};

TEST_F(SettingsScreenTest, TypingShowsUnsavedAndSaveWritesTheDocument) {
    test::LanguageScope language(QStringLiteral("en"));
    signIn(UserRole::admin);
    SettingsScreen* screen = open();
    QLabel* unsaved = screen->actionBar()->unsavedLabel();
    EXPECT_FALSE(unsaved->isVisible()) << "opening is no edit";
    // The text lands after the stored name: "VYK POS" plus " Phở" gives the "VYK POS Phở" awaited
    // below. The leading space is part of what is typed.
    test::typeText(screen->field(SettingsField::storeName)->lineEdit(), QStringLiteral(" Phở"));
    pump();
    EXPECT_TRUE(unsaved->isVisible());
    EXPECT_EQ(unsaved->text(), "Unsaved changes");
    EXPECT_EQ(settings().value()->storeName, "VYK POS") << "nothing written before Save";

    screen->actionBar()->saveButton()->click();
    // The click returns before the write is known to be done, so the test polls the stored value
    // instead of reading it once.
    ASSERT_TRUE(test::waitUntil([&] { return settings().value()->storeName == "VYK POS Phở"; }));
    pump();
    EXPECT_FALSE(unsaved->isVisible());
    // The test never types this id. It is the location that signIn() put in the session, recorded
    // with the store's details by the save.
    EXPECT_EQ(settings().value()->storeInfoLocationId, "L-1");

    test::press(screen, Qt::Key_Escape);
    EXPECT_EQ(leaves, 1);
}

// Follows one keyboard jump from the rail to the scrolled list, then narrows the window. Section
// numbers count from 0: starting at row 0, two Downs reach row 2 and Return makes it the active
// section.
TEST_F(SettingsScreenTest, RailByWidthAndKeys) {
    test::LanguageScope language(QStringLiteral("en"));
    signIn(UserRole::admin);
    SettingsScreen* screen = open();
    EXPECT_TRUE(screen->rail()->isVisible());
    EXPECT_EQ(screen->rail()->count(), 8);
    screen->rail()->setFocus();
    screen->rail()->setCurrentRow(0);
    test::press(screen->rail(), Qt::Key_Down);
    test::press(screen->rail(), Qt::Key_Down);
    test::press(screen->rail(), Qt::Key_Return);
    pump();
    EXPECT_EQ(screen->state().activeSection(), 2);
    // The rail's jump glides for 250 ms, easing out, and ends on the card.
    ASSERT_NE(screen->jumpAnimation(), nullptr);
    EXPECT_EQ(screen->jumpAnimation()->duration(), SettingsScreen::kJumpMs);
    EXPECT_EQ(screen->jumpAnimation()->easingCurve().type(), QEasingCurve::OutCubic);
    // The scroll position is read once the glide has stopped, since a value taken on the way would
    // be an in-between one. The 2000 ms limit leaves a slow machine room beyond the glide's own
    // length.
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->jumpAnimation()->state() != QAbstractAnimation::Running; }, 2000));
    EXPECT_GT(screen->sectionList()->verticalScrollBar()->value(), 0);
    // Mapped to the viewport, the card's y changes as the list scrolls. It is 20 when the jump
    // could put the card at its resting place; with too little page below the card, the bar stops
    // at its maximum first and the card stays lower. Both count as arrived.
    const int storeTop =
        screen->card(SettingsSection::store)->mapTo(screen->sectionList()->viewport(), QPoint(0, 0)).y();
    QScrollBar* bar = screen->sectionList()->verticalScrollBar();
    EXPECT_TRUE(storeTop == 20 || bar->value() == bar->maximum()) << storeTop;

    window.resize(900, 860);
    pump();
    EXPECT_FALSE(screen->rail()->isVisible()) << "under 980 wide the rail gives way";
}

// Qt appends a new widget to the end of the window's focus chain, so cards made after the first
// paint would be visited after Save unless the screen puts them back in page order. The test walks
// the chain and compares positions.
TEST_F(SettingsScreenTest, CardsBuiltAfterTheFirstPaintKeepTabBeforeSave) {
    test::LanguageScope language(QStringLiteral("en"));
    signIn(UserRole::admin);
    SettingsScreen* screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->sectionsBuilt(); }));
    // What Tab visits, in order, from the rail on.
    QList<QWidget*> visits;
    QWidget* rail = screen->rail();
    // The focus chain is a ring. The isEmpty() test lets the walk take its first step at the rail,
    // and coming back to the rail ends it.
    for (QWidget* w = rail; w && (visits.isEmpty() || w != rail); w = w->nextInFocusChain()) {
        // The ring runs through the whole window, including labels, hidden widgets and disabled
        // ones. What remains after this filter is what a user would stop at with Tab.
        if (screen->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) visits << w;
    }
    const qsizetype save = visits.indexOf(screen->actionBar()->saveButton());
    ASSERT_GE(save, 0);
    QList<QWidget*> lateControls{screen->v3Switch(), screen->lanChoice()->optionButtons().first(),
                                 screen->field(SettingsField::pointValue)->lineEdit()};
    for (QWidget* control : lateControls) {
        const qsizetype at = visits.indexOf(control);
        // Index 0 is the rail itself, and indexOf() gives -1 for a control that Tab never reaches,
        // so being above 0 rules out both.
        EXPECT_GT(at, 0) << "after the rail";
        EXPECT_LT(at, save) << "before Save";
    }
    EXPECT_LT(visits.indexOf(screen->languageChoice()->optionButtons().first()),
              visits.indexOf(screen->v3Switch()))
        << "cards in page order";
}

TEST_F(SettingsScreenTest, ServerSectionOpensExpandedAndTheSwitchAsksFirst) {
    test::LanguageScope language(QStringLiteral("en"));
    signIn(UserRole::manager);
    SettingsScreen* screen = open(QStringLiteral("server"));
    EXPECT_EQ(screen->rail()->count(), 7) << "no API section for a manager";
    EXPECT_TRUE(screen->field(SettingsField::v3BaseUrl)->isVisible());
    // The name "server" resolves to index 5, counted from 0, although a manager's rail has one
    // entry fewer than an admin's.
    EXPECT_EQ(screen->state().activeSection(), 5);
    EXPECT_GT(screen->sectionList()->verticalScrollBar()->value(), 0) << "opened scrolled to the server section";
    const int serverTop =
        screen->card(SettingsSection::server)->mapTo(screen->sectionList()->viewport(), QPoint(0, 0)).y();
    QScrollBar* bar = screen->sectionList()->verticalScrollBar();
    EXPECT_GE(serverTop, 0);
    EXPECT_TRUE(serverTop < 120 || bar->value() == bar->maximum())
        << "the server card meets the top of the list, or the list is at its end";

    screen->v3Switch()->click();
    pump();
    QWidget* dialog = V1OverlayStack::of(&window)->top();
    ASSERT_NE(dialog, nullptr) << "the switch asks before it moves";
    // The switch still reads true while the dialog is open, so the click asks for a change without
    // making it. Declining then needs no turning back and leaves the page without an edit.
    EXPECT_TRUE(screen->v3Switch()->value());
    // The key goes to the widget holding the focus, as a real key press would, and to the dialog
    // itself when nothing has it.
    test::press(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
    pump();
    EXPECT_TRUE(screen->v3Switch()->value()) << "closing the question is no";
    EXPECT_FALSE(screen->actionBar()->unsavedLabel()->isVisible());
}

TEST_F(SettingsScreenTest, AQuestionShowsLabelsMadeAtRunTimeWholeAndLeavesThemWhole) {
    // Labels made at run time own their text (unlike literals): were their
    // holder destroyed twice, the text would be freed under the dialog and
    // overwritten at once, as freed memory is here.
    struct Perturbed {
        // Tying the setting to a constructor and destructor resets it even when a failed ASSERT
        // leaves the test early. As the first local it is also destroyed last, so the other locals
        // are still freed with the fill on.
        Perturbed() { mallopt(M_PERTURB, 0x5a); }
        ~Perturbed() { mallopt(M_PERTURB, 0); }
    } perturbed;
    test::LanguageScope language(QStringLiteral("en"));
    signIn(UserRole::admin);
    SettingsScreen* screen = open();
    // went is empty here, so n is 40 and the labels read "Switch to server 40 now" and "Keep
    // server 41 for later". Filling in the number makes strings with their own heap memory.
    const int n = 40 + int(went.size());
    const QString yes = QStringLiteral("Switch to server %1 now").arg(n);
    const QString no = QStringLiteral("Keep server %1 for later").arg(n + 1);
    bool done = false;
    std::optional<bool> answer;
    // The coroutine reaches its captures through the lambda object, so the lambda is kept in a
    // named local that is still there when confirm() resumes. Called as a temporary, it would be
    // gone by then.
    auto ask = [&]() -> QCoro::Task<> {
        answer =
            co_await screen->confirm(QStringLiteral("Server %1").arg(n), QStringLiteral("Switch %1?").arg(n), yes, no);
        done = true;
    };
    auto asking = ask();
    ASSERT_TRUE(test::waitUntil([&] { return V1OverlayStack::of(&window)->top() != nullptr; }));
    QStringList shown;
    V1Button* yesButton = nullptr;
    for (V1Button* button : V1OverlayStack::of(&window)->top()->findChildren<V1Button*>()) {
        shown << button->text();
        if (button->text() == yes) yesButton = button;
    }
    EXPECT_TRUE(shown.contains(no)) << shown.join(" | ").toStdString();
    ASSERT_NE(yesButton, nullptr) << shown.join(" | ").toStdString();
    yesButton->click();
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(answer, std::optional<bool>(true));
    // The expected text is built afresh, because comparing yes with another copy sharing its
    // buffer would pass even on overwritten memory.
    EXPECT_EQ(yes, QStringLiteral("Switch to server %1 now").arg(n)) << "the caller's text is whole";
    EXPECT_EQ(no, QStringLiteral("Keep server %1 for later").arg(n + 1));
}

TEST_F(SettingsScreenTest, TappingASwitchLabelTogglesItAndStoreFieldsFollowTheWidth) {
    test::LanguageScope language(QStringLiteral("en"));
    signIn(UserRole::admin);
    SettingsScreen* screen = open();
    // Builds the remaining cards at once, so that findChild() below can find a switch in a card
    // that is otherwise made later.
    screen->finishSections();
    pump();
    auto* drawer = screen->findChild<V1Switch*>(QStringLiteral("settingsOpenDrawer"));
    ASSERT_NE(drawer, nullptr);
    const bool before = drawer->value();
    SettingsControlRow* row = nullptr;
    // Climbs from the switch through its parents to the row that holds it. Without such a row the
    // climb ends at a null parent and the ASSERT stops the test.
    for (QWidget* w = drawer; w && !row; w = w->parentWidget()) row = qobject_cast<SettingsControlRow*>(w);
    ASSERT_NE(row, nullptr);
    // Scrolls first, so that the click by position meets a row that is in view.
    screen->jumpTo(3);
    pump();
    test::clickAt(row->label(), row->label()->rect().center());
    pump();
    EXPECT_EQ(drawer->value(), !before) << "the label's tap turns the switch";
    EXPECT_TRUE(screen->state().dirty());

    // Name and phone stand abreast on a wide page and stack on a narrow one.
    QWidget* name = screen->field(SettingsField::storeName);
    QWidget* phone = screen->field(SettingsField::storePhone);
    // Tops are measured in the screen's own coordinates, so two fields with different parents can
    // be compared: equal tops mean side by side, a smaller one means higher up.
    const auto topIn = [&](QWidget* w) { return w->mapTo(screen, QPoint(0, 0)).y(); };
    EXPECT_EQ(topIn(name), topIn(phone));
    window.resize(540, 860);
    pump(20);
    EXPECT_LT(topIn(name), topIn(phone));
    EXPECT_TRUE(row->stacked());
}

// Draws the same set of pictures for each language. A failed picture is an EXPECT, so the
// remaining ones are still drawn.
TEST_F(SettingsScreenTest, Pictures) {
    PosSettings value;
    value.storeName = QStringLiteral("Quán Phở Sài Gòn");
    value.storeAddress = QStringLiteral("12 Lý Thường Kiệt, Hà Nội");
    value.printerHost = QStringLiteral("192.168.1.40");
    value.paperSize = PaperSize::a4;
    value.lanMode = LanMode::client;
    value.lanServerHost = QStringLiteral("192.168.1.10");
    for (const QString& lang : test::pictureLanguages()) {
        // The stored language is the one drawn: its segment shows chosen.
        value.localeCode = lang;
        // Stored before open(), so the screen starts from these values and shows no unsaved edit
        // until the phone number is typed further down.
        store(value);
        test::LanguageScope language(lang);
        signIn(UserRole::admin);
        window.resize(1400, 860);
        SettingsScreen* screen = open();
        EXPECT_TRUE(saveSettingsScreen(screen, QStringLiteral("wide"), lang));
        // Under 560 the rows stack their control under the label; the store
        // fields take the full width.
        window.resize(540, 900);
        screen = open(QStringLiteral("store"));
        window.resize(540, 900);  // the wide page held the window wider
        pump(20);
        EXPECT_TRUE(saveSettingsScreen(screen, QStringLiteral("phone_store_stacked"), lang));
        window.resize(540, 900);
        screen = open(QStringLiteral("printer"));
        EXPECT_TRUE(saveSettingsScreen(screen, QStringLiteral("phone_printer_stacked"), lang));
        window.resize(1400, 860);
        screen = open();
        test::typeText(screen->field(SettingsField::storePhone)->lineEdit(), QStringLiteral("0901 234 567"));
        screen->jumpTo(3);
        EXPECT_TRUE(saveSettingsScreen(screen, QStringLiteral("unsaved_printer"), lang));
        window.resize(900, 860);
        screen = open(QStringLiteral("server"));
        EXPECT_TRUE(saveSettingsScreen(screen, QStringLiteral("narrow_server_expanded"), lang));
        // Clears the session for the signed-out picture. The next language signs in again at the
        // top of the loop, so the order of pictures within a turn matters.
        container->read(sessionProvider).set(std::nullopt);
        window.resize(1200, 800);
        screen = open(QStringLiteral("lan"));
        EXPECT_TRUE(saveSettingsScreen(screen, QStringLiteral("signed_out_lan"), lang));
    }
}

}  // namespace
}  // namespace vyk
