/*
 * Drives the shift screens through their real widgets, by keys and clicks, in Vietnamese, English
 * and French, and saves pictures of the states on the way. The work session gate decides between
 * the start screen and the sale page, so most checks ask which of the two it holds. The close
 * dialog is run on a plain window without a gate. A shift opened in one round lives on in the
 * shared database and container, so rounds that open one must close it or come last.
 */
#include <QLineEdit>

#include "application/shift/close_session_state.h"
#include "application/shift/shift_texts.h"
#include "application/shift/start_shift_state.h"
#include "shift/shift_fixture.h"
#include "support/equal_digits.h"
#include "ui/screens/shift/close_session_dialog.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/screens/shift/work_session_gate.h"
#include "ui/widgets/v1_button.h"

namespace vyk {
namespace {

/// Renders `widget`'s window to screens/<folder>/<name>_<lang>.png.
void saveShiftPicture(QWidget* widget, const QString& folder, const QString& name, const QString& lang) {
    test::saveWindowIn(widget, folder, name, lang);
}

class ShiftScreensTest : public test::ShiftFixture {
protected:
    // Shown and given a turn of the event loop, so that focus and layout are settled before a test
    // looks at them. The callbacks write to this fixture, which outlives the gate.
    std::unique_ptr<WorkSessionGate> makeGate() {
        auto gate = std::make_unique<WorkSessionGate>(
            *container,
            [this] {
                // Counts over all the gates of a test, not for each gate.
                ++childBuilds;
                auto* page = new QWidget;
                page->setObjectName(QStringLiteral("SalePage"));
                return page;
            },
            [this](const QString& route) { routes << route; });
        gate->resize(1024, 720);
        gate->show();
        test::pump();
        return gate;
    }
    int childBuilds = 0;
    QStringList routes;
};

TEST_F(ShiftScreensTest, OpeningTheShiftByKeysShowsTheSalePage) {
    // English last: it opens the shift the other languages wait for.
    for (const char* lang : {"vi", "fr", "en"}) {
        test::LanguageScope language{QString::fromLatin1(lang)};
        auto gate = makeGate();
        StartShiftScreen* screen = gate->startShiftScreen();
        ASSERT_NE(screen, nullptr);
        // The sale page isn't even built while a shift is still missing.
        EXPECT_EQ(gate->child(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), screen->amountField());
        EXPECT_EQ(screen->startButton()->isEnabled(), false);
        saveShiftPicture(gate.get(), QStringLiteral("shift"), QStringLiteral("start_idle"), QString::fromLatin1(lang));

        test::typeText(screen->amountField(), QStringLiteral("500000"));
        // Digits are grouped as they are typed, by the number format and not by the language: the
        // point stays the same in all three rounds.
        EXPECT_EQ(screen->amountField()->text(), QStringLiteral("500.000"));
        EXPECT_TRUE(screen->startButton()->isEnabled());
        saveShiftPicture(gate.get(), QStringLiteral("shift"), QStringLiteral("start_typed"), QString::fromLatin1(lang));

        if (QString::fromLatin1(lang) == QLatin1String("en")) {
            test::press(screen->amountField(), Qt::Key_Return);
            ASSERT_TRUE(test::waitUntil([&] { return gate->child() != nullptr; }));
            EXPECT_EQ(gate->child()->objectName(), QStringLiteral("SalePage"));
            EXPECT_TRUE(gate->child()->isVisible());
            // Another turn of the event loop before the start screen is expected to be gone.
            test::pump();
            EXPECT_EQ(gate->startShiftScreen(), nullptr);
            // Fatal, as the next line reads through the value.
            ASSERT_TRUE(shifts().current());
            EXPECT_EQ(shifts().current()->openingCash, Decimal(500000));
        }
    }
    // The gates for vi and fr never got past the start screen, so only the last one built a page.
    EXPECT_EQ(childBuilds, 1);
}

// The opening amount is typed in digits of one width: the amount keeps its
// place at the field's right edge as it grows.
TEST_F(ShiftScreensTest, TheStartAmountHasDigitsOfOneWidth) {
    auto gate = makeGate();
    StartShiftScreen* screen = gate->startShiftScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(test::digitsOfOneWidth(screen->amountField()->font()))
        << screen->amountField()->font().family().toStdString();
}

TEST_F(ShiftScreensTest, TheKeypadTheErrorAndTheSalePageKeptWhenAShiftIsAskedAgain) {
    for (const char* lang : {"vi", "en", "fr"}) {
        test::LanguageScope language{QString::fromLatin1(lang)};
        auto gate = makeGate();
        StartShiftScreen* screen = gate->startShiftScreen();
        ASSERT_NE(screen, nullptr);
        // 1, 2, the decimal key, 5: "12,5" in the store's money format.
        for (const char* key : {"StartShiftKey_1", "StartShiftKey_2", "StartShiftKey_.", "StartShiftKey_5"}) {
            // The keys are found by object name, and the decimal key is named with a point
            // although the field shows a comma.
            auto* button = screen->findChild<V1Button*>(QString::fromLatin1(key));
            ASSERT_NE(button, nullptr) << key;
            button->click();
        }
        EXPECT_EQ(screen->amountField()->text(), QStringLiteral("12,5"));
        screen->findChild<V1Button*>(QStringLiteral("StartShiftBackspace"))->click();
        // The state keeps a point whatever the display: "12,5" on screen is "12.5" inside, and one
        // step back leaves "12." with its separator still pending.
        EXPECT_EQ(screen->state().raw(), QStringLiteral("12."));
        screen->state()._setRaw(QStringLiteral("1.500.000"));

        // Opening a shift also queues a row, so a missing queue table makes it fail. Renaming,
        // unlike dropping, can be undone for the next round.
        database->execute(QStringLiteral("ALTER TABLE sync_queue RENAME TO sync_queue_gone"));
        screen->startButton()->click();
        EXPECT_TRUE(screen->errorText().startsWith(ShiftTexts::openFailed())) << screen->errorText().toStdString();
        // The cashier reads a plain sentence; the database's words stay in the log.
        EXPECT_EQ(screen->errorText(), ShiftTexts::openFailedPlain());
        EXPECT_FALSE(screen->errorText().contains(QStringLiteral("sync_queue"))) << screen->errorText().toStdString();
        saveShiftPicture(gate.get(), QStringLiteral("shift"), QStringLiteral("start_error"), QString::fromLatin1(lang));
        // Needed by the next language and by the openings further down, which have to succeed.
        database->execute(QStringLiteral("ALTER TABLE sync_queue_gone RENAME TO sync_queue"));
    }

    // The sale page, once built, is only hidden when a shift is asked again.
    auto gate = makeGate();
    ASSERT_NE(gate->startShiftScreen(), nullptr);
    // Opened at the controller and not on the screen: the gate has to follow the shift's state,
    // wherever the change comes from.
    const WorkSession shift = shifts().open(Decimal(1));
    ASSERT_TRUE(test::waitUntil([&] { return gate->child() != nullptr; }));
    QWidget* page = gate->child();
    ASSERT_TRUE(shifts().close(shift, Decimal(1)));
    ASSERT_TRUE(test::waitUntil([&] { return gate->startShiftScreen() != nullptr; }));
    // The same pointer as before, so what the cashier had on the page is still there when it
    // returns.
    EXPECT_EQ(gate->child(), page);
    EXPECT_FALSE(page->isVisible());
    shifts().open(Decimal(2));
    ASSERT_TRUE(test::waitUntil([&] { return page->isVisible(); }));
    EXPECT_EQ(childBuilds, 1);  // built once, when first shown
}

TEST_F(ShiftScreensTest, ShiftModeOffShowsTheSalePageAtOnce) {
    params = test::shiftParams(true, QStringLiteral("0"));
    // SetUp has already loaded the old parameters, so changing the member alone would do nothing;
    // the provider must run again.
    container->invalidate(systemParamsProvider);
    // Waits on isLoading, because the earlier value may still be present during the reload and
    // hasValue would then be true too soon.
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(systemParamsProvider).isLoading; }));
    auto gate = makeGate();
    EXPECT_EQ(gate->startShiftScreen(), nullptr);
    ASSERT_NE(gate->child(), nullptr);
}

TEST_F(ShiftScreensTest, LogOutFromTheStartShiftScreen) {
    auto gate = makeGate();
    ASSERT_NE(gate->startShiftScreen(), nullptr);
    // Logging out needs no open shift; it signs the user out and goes to the login route.
    gate->startShiftScreen()->logoutButton()->click();
    EXPECT_EQ(routes, QStringList{QStringLiteral("/login")});
    EXPECT_FALSE(container->read(sessionProvider).state().has_value());
}

TEST_F(ShiftScreensTest, TheCloseDialogByKeys) {
    for (const char* lang : {"vi", "en", "fr"}) {
        test::LanguageScope language{QString::fromLatin1(lang)};
        // Each round ends with the user signed out, so the next has to sign in again before it can
        // open a shift.
        container->read(sessionProvider).set(test::shiftManagerSession());
        QWidget screen;
        screen.resize(1024, 760);
        screen.show();
        const WorkSession shift = shifts().open(Decimal(500000));
        // Declared before pending, as the navigate callback writes to it for as long as the dialog
        // runs.
        QStringList went;
        // Finishes only when the dialog is done, so it also tells when the close is complete.
        auto pending = test::start(test::asDone(showCloseSessionDialog(
            &screen, *container, [&went](const QString& route) { went << route; }, shift, shifts().summary(shift))));
        test::pump();
        auto* panel = screen.findChild<CloseSessionPanel*>();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), panel->countedField());
        saveShiftPicture(&screen, QStringLiteral("shift"), QStringLiteral("close_empty"), QString::fromLatin1(lang));
        // Return in the empty field tries to close and is refused; the dialog stays open with its
        // error.
        test::press(panel->countedField(), Qt::Key_Return);
        EXPECT_FALSE(panel->errorText().isEmpty());
        saveShiftPicture(&screen, QStringLiteral("shift"), QStringLiteral("close_error"), QString::fromLatin1(lang));
        // The error line pushes nothing out of view: the rows scroll, the actions stay whole.
        for (const char* name : {"CloseSessionEnd", "CloseSessionEndPrint"}) {
            auto* action = panel->findChild<V1Button*>(QString::fromLatin1(name));
            ASSERT_NE(action, nullptr) << name;
            // The visible part equals the whole button only if no parent clips it, so a button
            // pushed even partly out of the panel fails here.
            EXPECT_EQ(action->visibleRegion().boundingRect(), action->rect()) << lang << ' ' << name;
        }
        test::typeText(panel->countedField(), QStringLiteral("1.500.000"));
        // Typing is enough to clear the error; no second try is needed.
        EXPECT_TRUE(panel->errorText().isEmpty());
        // No sales were made, so the drawer should hold the opening 500000, and 1500000 - 500000
        // gives 1.000.000. The label follows the round's language, the number doesn't.
        EXPECT_TRUE(panel->rowTexts().contains(QStringLiteral("%1=1.000.000").arg(appL10n().pick(
            QStringLiteral("Chênh lệch"), QStringLiteral("Difference"), QStringLiteral("Différence")))));
        saveShiftPicture(&screen, QStringLiteral("shift"), QStringLiteral("close_typed"), QString::fromLatin1(lang));
        test::press(panel->countedField(), Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return pending.finished(); }));
        EXPECT_EQ(went, QStringList{QStringLiteral("/login")});
        // Also what lets the next round open a shift of its own.
        EXPECT_FALSE(shifts().current());
    }
}

}  // namespace
}  // namespace vyk
