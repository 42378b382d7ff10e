// Tab rounds of the pages in front of the sale in the running application:
// the start-shift page and the switch-person lock. Tab from where the keys
// are visits each control once, each with its focus ring, and comes round;
// Backtab walks the same round back; Enter on a reached button presses it.
#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>

#include "minimart_sale_app.h"
#include "support/tab_walk.h"
#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/widgets/counter_operator_bar.h"
#include "ui/widgets/pin_pad.h"
#include "ui/widgets/v1_button.h"

namespace vyk::test {
namespace {

QString tabRoundNames(const QList<QPointer<QWidget>>& widgets) {
    QStringList names;
    for (const QPointer<QWidget>& w : widgets) names << (w ? w->objectName() : QStringLiteral("(gone)"));
    return names.join(QStringLiteral(", "));
}

class TabRoundApp : public MinimartSaleApp {
protected:
    TabRoundApp() : MinimartSaleApp(SaleMode::normal, QStringLiteral("/pos/normal")) {}

    /// From `start`, Tab visits each of `controls` once and comes round;
    /// Backtab walks the same round back. The forward round.
    QList<QPointer<QWidget>> expectRound(QWidget* start, const QList<QWidget*>& controls) {
        start->setFocus(Qt::OtherFocusReason);
        pump();
        const TabWalk forward = walkTab(true);
        EXPECT_TRUE(forward.cameRound) << tabRoundNames(forward.visited).toStdString();
        QSet<QWidget*> seen;
        for (const QPointer<QWidget>& w : forward.visited) {
            EXPECT_TRUE(w && !seen.contains(w)) << "visited twice: " << tabRoundNames({w}).toStdString();
            EXPECT_FALSE(qobject_cast<QScrollArea*>(w.data())) << "Tab stopped where nothing is drawn";
            seen.insert(w);
        }
        for (QWidget* control : controls) {
            if (control == start) continue;
            EXPECT_TRUE(seen.contains(control)) << "Tab never reaches " << control->objectName().toStdString();
        }
        start->setFocus(Qt::OtherFocusReason);
        pump();
        const TabWalk backward = walkTab(false);
        EXPECT_TRUE(backward.cameRound) << tabRoundNames(backward.visited).toStdString();
        const QList<QPointer<QWidget>> reversed(backward.visited.rbegin(), backward.visited.rend());
        EXPECT_EQ(tabRoundNames(reversed).toStdString(), tabRoundNames(forward.visited).toStdString());
        return forward.visited;
    }

    /// Tabs from where the keys are until `control` holds them.
    static bool tabTo(QWidget* control) {
        for (int i = 0; i < 100 && keyHolder() != control; ++i) pressFocused(Qt::Key_Tab);
        return keyHolder() == control;
    }
};

// The start-shift page: from the amount, Tab reaches every key of the
// keypad, Begin and Log out and comes back to the amount; Backtab the same
// way back; Enter on Log out, reached by Tab, signs out.
TEST_F(TabRoundApp, TheStartShiftPageGoesRoundToLogOutAndEnterSignsOut) {
    startApp();
    ASSERT_TRUE(signInToTheShop(QStringLiteral("quanly")));
    StartShiftScreen* screen = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        screen = root->findChild<StartShiftScreen*>();
        return screen && screen->isVisible();
    }));
    root->activateWindow();
    pump();
    QLineEdit* amount = screen->amountField();
    ASSERT_EQ(QApplication::focusWidget(), amount);
    typeText(amount, QStringLiteral("500"));
    pump();
    ASSERT_TRUE(screen->startButton()->isEnabled());
    QList<QWidget*> controls{amount, screen->startButton(), screen->logoutButton()};
    for (V1Button* key : screen->keys()) controls << key;
    expectRound(amount, controls);
    if (HasFatalFailure()) return;

    amount->setFocus(Qt::OtherFocusReason);
    pump();
    ASSERT_TRUE(tabTo(screen->logoutButton()));
    EXPECT_TRUE(showsFocusRing(screen->logoutButton()));
    pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(waitUntil([&] { return path() == QLatin1String("/login"); }, 15000)) << path().toStdString();
}

// The switch-person lock: the lock's body holds the keys for the card
// reader and draws no focus, so it is no Tab stop; Tab from there goes to
// the pad's first key, visits every key and text button once, each with its
// ring, and comes round to that first key; Backtab the same way back. Enter
// on a key reached by Tab types its digit: the manager's PIN so typed
// unlocks.
TEST_F(TabRoundApp, TheLockGoesRoundItsKeysAndEnterTypesThePin) {
    ASSERT_NE(openSaleScreenAs(QStringLiteral("quanly")), nullptr);
    CounterOperatorBar* bar = root->findChild<CounterOperatorBar*>();
    ASSERT_TRUE(bar && bar->switchButton()->isVisible());
    clickAt(bar->switchButton());
    CounterLockOverlay* overlay = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (overlay = CounterLockOverlay::openOver(root.get())) != nullptr; }));
    waitUntil([&] { return overlay->graphicsEffect() == nullptr; }, 2000);
    root->activateWindow();
    pump(5);
    CounterLockScreen* lock = overlay->screen();
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(lock));
    // Where the keys wait draws nothing: no Tab stop of the round.
    EXPECT_FALSE(showsFocusRing(lock));
    EXPECT_FALSE(lock->focusPolicy() & Qt::TabFocus) << "a Tab stop that Tab never comes back to";

    const QList<QWidget*> keys = lock->focusables();
    ASSERT_GE(keys.size(), 12);
    QWidget* first = keys.first();
    EXPECT_EQ(first, static_cast<QWidget*>(lock->pad()->key(QStringLiteral("1"))));
    pressFocused(Qt::Key_Tab);
    EXPECT_EQ(keyHolder(), first) << "Tab from the lock's body goes to its first key";
    const QList<QPointer<QWidget>> round = expectRound(first, keys);
    // Each stop draws its ring: its picture with the keys differs from the
    // one while the lock's body holds them (the lock keeps the keys inside).
    for (const QPointer<QWidget>& w : round) {
        if (!w) continue;
        w->setFocus(Qt::TabFocusReason);
        pump();
        const QImage focused = w->grab().toImage();
        lock->setFocus(Qt::OtherFocusReason);
        pump();
        EXPECT_NE(focused, w->grab().toImage()) << "no ring on " << w->objectName().toStdString();
    }
    if (HasFatalFailure()) return;

    first->setFocus(Qt::OtherFocusReason);
    pump();
    QPointer<QWidget> two = lock->pad()->key(QStringLiteral("2"));
    ASSERT_TRUE(tabTo(two));
    for (int i = 0; i < 4 && two; ++i) pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(waitUntil([&] { return CounterLockOverlay::openOver(root.get()) == nullptr; }, 15000))
        << "the PIN typed by Enter on the reached key did not unlock";
}

}  // namespace
}  // namespace vyk::test
