// Where the keys land on the restaurant screen of the running application:
// the new ticket popup however it opened, and the focus after each ending
// (a payment, a dialog closed by Escape, a table change).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "application/restaurant/restaurant_screen_state.h"
#include "application/sale/quick_access_groups.h"
#include "application/providers/sale_providers.h"
#include "domain/sale/order_calculator.h"
#include "restaurant_pair_fixture.h"
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"
#include "ui/screens/restaurant/new_ticket_dialog.h"
#include "ui/screens/restaurant/order_panel.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_screen_bars.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/widgets/fit_when_narrow.h"
#include "ui/widgets/pos_shortcuts.h"
#include "ui/widgets/v1_button.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/pos_snack_bar.h"
#include "support/tab_walk.h"
#include "ui/screens/restaurant/restaurant_menu_pages.h"
#include "ui/widgets/swipe_tabs.h"
#include "ui/widgets/v1_nav_strip.h"

namespace vyk::test {
namespace {

// The tests drive the running application through its window `a` with clicks and keys, then read
// back the focus widget, the top dialog and the screen's state. A test opens the screen first,
// finds its table on the shown map and seats it, by the popup or through seat(). What a click or
// key sets off may finish later, so the helpers pump events or wait for a visible result before
// the next step. The focus is shared by the whole process, which is why the tests activate `a`
// before they rely on it.
class RestaurantFocusAppTest : public RestaurantPairFixture {
protected:
    void SetUp() override {
        RestaurantPairFixture::SetUp();
        // As the application's start does: the menus' dialogs.
        installSaleScreenNeighbourDialogs();
    }

    // Gives nullptr when the login fails or no restaurant screen is visible. A map that stays
    // short of ten tables does not give nullptr: it shows up later, as an invalid index from
    // tableTile().
    RestaurantScreen* openTheScreen() {
        if (!openTheRestaurantAs(a, QStringLiteral("owner"), QPoint(0, 0))) return nullptr;
        RestaurantScreen* found = nullptr;
        for (auto* screen : a.root->findChildren<RestaurantScreen*>())
            if (screen->isVisible()) found = screen;
        if (!found) return nullptr;
        // The grid and its model may not be there yet when the screen appears, so each try asks
        // for the current grid again and tests both pointers before counting rows.
        waitUntil([&] {
            auto* grid = found->tablesWorkspace()->currentGrid();
            return grid && grid->model() && grid->model()->rowCount() >= 10;
        }, 10000);
        return found;
    }

    /// The map's row of the table named `name`, or an invalid index.
    static QModelIndex tableTile(RestaurantScreen* screen, const QString& name) {
        // Only the grid of the area now shown is searched, by exact display text, and the first
        // match wins. A table of another area gives an invalid index, so callers check isValid()
        // before they click.
        DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
        if (!grid || !grid->model()) return {};
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex index = grid->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == name) return index;
        }
        return {};
    }

    /// The popup shown in the window, once it is.
    NewTicketPanel* waitForTicketPopup() {
        // A panel with this name may still hang in the widget tree after it was closed, so only a
        // visible one counts. The result stays nullptr when none shows up in time.
        NewTicketPanel* shown = nullptr;
        waitUntil([&] {
            for (auto* panel : a.root->findChildren<NewTicketPanel*>(QStringLiteral("new-ticket-popup")))
                if (panel->isVisible()) shown = panel;
            return shown != nullptr;
        }, 10000);
        return shown;
    }

    /// Whether the focus is where a waiter works: the search or the map.
    static bool focusAtWork(RestaurantScreen* screen) {
        // The current grid is asked for at the time of the call, because another area has another
        // grid. No focus at all counts as not at work.
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == screen->searchField() || focus == screen->tablesWorkspace()->currentGrid());
    }
    static QString focusName() {
        // Serves the failure messages: class name and object name together tell which widget held
        // the keys, even when the object name is empty.
        QWidget* focus = QApplication::focusWidget();
        if (!focus) return QStringLiteral("(none)");
        return QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ') + focus->objectName();
    }

    /// `name` opened on `screen` with a bowl of Phở bò tái, saved and shown.
    void seat(RestaurantScreen* screen, const QString& name) {
        seatWithPho(screen, name, 1);
        screen->refreshNow();
        pump();
    }

    /// A snack left by the ending before may lie over the bottom bar: a
    /// waiter taps it away before pressing what it covers.
    void tapAwayTheSnack() {
        // Returns at once when no snack is shown, so it can be called before any press on the
        // bottom bar. After the tap it waits until the snack's text is empty.
        auto* snack = a.root->findChild<QWidget*>(QStringLiteral("posSnackBar"));
        if (!snack || !snack->isVisible()) return;
        clickAt(snack);
        waitUntil([&] { return PosSnackBar::currentText(a.root.get()).isEmpty(); }, 2000);
    }

    // Gives nullptr when no dialog is open. The tests use it both ways: a value after a click
    // means a dialog opened, nullptr after Escape means the last one closed.
    QWidget* topDialog() const { return V1OverlayStack::of(a.root.get())->top(); }
};

// Both openings are followed by the same typed keys and the same checks, so a popup that takes the
// keys after a click but not after Enter fails in its own row.
TEST_F(RestaurantFocusAppTest, TheNewTicketPopupTakesTypedGuestsHoweverItOpened) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    // Each row has its own table because a row ends with its table seated: once Bàn 5 has an
    // order, it can no longer stand for a free table.
    const struct {
        const char* opening;
        QString table;
        bool byClick;
    } rows[] = {{"a click on the tile", QStringLiteral("Bàn 5"), true},
                {"Enter on the map", QStringLiteral("Bàn 6"), false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.opening);
        // QApplication::focusWidget() answers for the active window only, so the window has to be
        // active before any key is sent to the focus.
        a.activate();
        DelegateTileGrid* map = screen->tablesWorkspace()->currentGrid();
        ASSERT_NE(map, nullptr);
        const QModelIndex tile = tableTile(screen, row.table);
        ASSERT_TRUE(tile.isValid());
        if (row.byClick) {
            // visualRect() is in viewport coordinates and moves with the scrolling. The scroll and
            // its events therefore come first, and the centre to click is computed after them.
            map->scrollTo(tile);
            pump();
            clickAt(map->viewport(), map->visualRect(tile).center());
        } else {
            map->setFocus();
            map->setCurrentIndex(tile);
            pressFocused(Qt::Key_Return);
        }
        NewTicketPanel* popup = waitForTicketPopup();
        ASSERT_NE(popup, nullptr);
        pump();
        // The panel itself holds the focus, not a field inside it: it takes the digits, Backspace
        // and Enter directly.
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(popup)) << focusName().toStdString();
        // The typed keys: one guest becomes three, Enter seats them.
        pressFocused(Qt::Key_Backspace);
        pressFocused(Qt::Key_3, Qt::NoModifier, QStringLiteral("3"));
        EXPECT_EQ(popup->state().guests(), QStringLiteral("3"));
        pressFocused(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] {
            // An order alone would not prove anything in the second row, where the order of the
            // first may still be on the screen. The table's name ties the order to this row.
            return screen->state().order() && screen->state().table() &&
                   screen->state().table()->tableName == row.table;
        }, 10000)) << "Enter did not seat " << row.table.toStdString();
        EXPECT_EQ(screen->state().order()->numOfGuest, 3);
        // The next row clicks or focuses the map, so the popup must have left the overlay stack
        // first.
        ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
    }
}

// A click on any control of the popup, then Enter: Enter seats the table with
// the guests shown, and never presses that control again.
TEST_F(RestaurantFocusAppTest, EnterSeatsAfterAnyClickInTheNewTicketPopup) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    // Builds a finder for a control by its object name. The inner function keeps only the pointer,
    // which stays valid because the names passed in are string literals.
    const auto named = [](const char* name) {
        return [name](NewTicketPanel* popup) { return popup->findChild<QWidget*>(QString::fromLatin1(name)); };
    };
    const struct {
        const char* control;
        QString table;
        // A function and not a widget, because the popup does not exist yet when the rows are
        // built. It is called with the fresh popup of each row.
        std::function<QWidget*(NewTicketPanel*)> find;
        bool opensAPicker;
    } rows[] = {
        {"+", QStringLiteral("Bàn 5"), named("new-ticket-plus"), false},
        {"the Arrange tab", QStringLiteral("Bàn 6"), named("new-ticket-arrange"), false},
        {"the on-screen 4", QStringLiteral("Bàn 7"), [](NewTicketPanel* popup) { return popup->key(QStringLiteral("4")); },
         false},
        {"the customer search, closed by Escape", QStringLiteral("Bàn 9"), named("new-ticket-find-customer"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        a.activate();
        DelegateTileGrid* map = screen->tablesWorkspace()->currentGrid();
        const QModelIndex tile = tableTile(screen, row.table);
        ASSERT_TRUE(map && tile.isValid());
        map->scrollTo(tile);
        pump();
        clickAt(map->viewport(), map->visualRect(tile).center());
        NewTicketPanel* popup = waitForTicketPopup();
        ASSERT_NE(popup, nullptr);
        // The popup is itself a dialog on the overlay stack. A picker above it is recognised by a
        // top that differs from this one, and its closing by this one being on top again; a test
        // against nullptr would miss both.
        QWidget* popupDialog = topDialog();
        QWidget* control = row.find(popup);
        ASSERT_TRUE(control && control->isVisible());
        clickAt(control);
        pump();
        if (row.opensAPicker) {
            ASSERT_TRUE(waitUntil([&] { return topDialog() != popupDialog; }, 10000)) << "no picker opened";
            pressFocused(Qt::Key_Escape);
            ASSERT_TRUE(waitUntil([&] { return topDialog() == popupDialog; }, 10000));
            pump();
        }
        // Read after the click, since "+" and the on-screen 4 change the guests. If Enter pressed
        // "+" once more, the order would be seated with another number than the one kept here, and
        // the comparison below would fail.
        const QString guests = popup->state().guests();
        // The text "\r" goes with the key as it does on a real keyboard, so a widget that looks at
        // the text of the key and not at its code is tested too.
        pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        ASSERT_TRUE(waitUntil([&] {
            return screen->state().order() && screen->state().table() &&
                   screen->state().table()->tableName == row.table;
        }, 10000)) << "Enter did not seat " << row.table.toStdString() << "; focus: " << focusName().toStdString();
        EXPECT_EQ(screen->state().order()->numOfGuest, guests.toInt()) << "Enter pressed the control again";
        ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
    }
}

// After a click on the order panel's Print or on a menu view button, the
// keys stay where the waiter types: the search keeps the focus, takes the
// typed text, and its Enter presses nothing again.
TEST_F(RestaurantFocusAppTest, AClickOnPrintOrAViewButtonLeavesTheKeysInTheSearch) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    a.activate();
    seat(screen, QStringLiteral("Bàn 3"));
    const struct {
        const char* control;
        const char* tab;  ///< the tab that shows it
    } rows[] = {{"order-panel-print", "tab-tables"}, {"view-as-list", "tab-products"}, {"view-by-group", "tab-products"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.control);
        ASSERT_NE(a.shown(QString::fromLatin1(row.tab)), nullptr);
        clickAt(a.shown(QString::fromLatin1(row.tab)));
        pump(10);
        // The search is taken from the focus after the click on the tab and not by name, so each
        // row works with the field that its own tab offers. The cast gives nullptr when the focus
        // is on anything but a line edit.
        auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(search, nullptr) << "each tab puts the cursor in its search: " << focusName().toStdString();
        search->clear();
        auto* button = qobject_cast<QAbstractButton*>(a.shown(QString::fromLatin1(row.control)));
        ASSERT_NE(button, nullptr);
        // Counts the button's clicked signals: 1 after the mouse click, and still 1 after Enter. A
        // 2 at the end means that Enter reached the button.
        int presses = 0;
        const QMetaObject::Connection counting =
            QObject::connect(button, &QAbstractButton::clicked, button, [&presses] { ++presses; });
        clickAt(button);
        pump(10);
        EXPECT_EQ(presses, 1);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search)) << focusName().toStdString();
        typeText(QApplication::focusWidget(), QStringLiteral("pho"));
        EXPECT_EQ(search->text(), QStringLiteral("pho"));
        // The typed text goes before Enter, so that Enter meets an empty search and does not act
        // on "pho".
        search->clear();
        pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        pump(10);
        EXPECT_EQ(presses, 1) << "Enter pressed it again";
        // The connected function writes to `presses`, which ends with this turn of the loop while
        // the button lives on. Without the disconnect, a later click would write to a variable
        // that is gone.
        QObject::disconnect(counting);
        // The click may have opened a dialog, which would lie over the tab that the next row
        // clicks.
        waitUntil([&] { return topDialog() == nullptr; }, 5000);
    }
}

// After a click on Change Table, its dialog closed by Escape, clicks on the
// bottom bar beside its buttons (the store code) leave the keys in the
// search: the typed text lands there and its Enter pays nothing.
TEST_F(RestaurantFocusAppTest, AClickBesideTheBarButtonsAfterOneOfThemLeavesTheKeysInTheSearch) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    a.activate();
    seat(screen, QStringLiteral("Bàn 3"));
    tapAwayTheSnack();
    clickAt(a.shown(QStringLiteral("tab-tables")));
    pump(10);
    auto* search = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(search, nullptr) << focusName().toStdString();
    QWidget* change = nullptr;
    QWidget* storeCode = nullptr;
    // Goes through the widgets of the whole process and not only the children of the window's
    // root. Only visible ones with a FitWhenNarrow host count, so a widget of the same name
    // elsewhere is not taken by mistake.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!FitWhenNarrow::hosting(widget) || !widget->isVisible()) continue;
        if (widget->objectName() == QLatin1String("change-table")) change = widget;
        if (widget->objectName() == QLatin1String("store-code")) storeCode = widget;
    }
    ASSERT_TRUE(change && storeCode);
    clickAt(change);
    ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }));
    pump(10);
    pressFocused(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
    pump(10);
    // The clicks below check that the focus stays in the search, which says something only if it
    // is there to begin with. Hence an assertion that ends the test, not an expectation.
    ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search)) << focusName().toStdString();
    // The second click finds what the first one left behind: a focus that moves only after an
    // earlier click would pass a single try.
    for (int click = 0; click < 2; ++click) {
        clickAt(storeCode);
        pump(10);
        EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(search))
            << "after click " << click << ": " << focusName().toStdString();
    }
    // The focus policy is a set of bits. Qt::TabFocus is 1 and Qt::ClickFocus is 2, so a host with
    // Qt::StrongFocus (11) gives 11 & 2 = 2 and fails, while one with Qt::TabFocus gives 1 & 2 = 0
    // and passes.
    EXPECT_FALSE(FitWhenNarrow::hosting(storeCode)->focusPolicy() & Qt::ClickFocus);
    search->clear();
    typeText(QApplication::focusWidget(), QStringLiteral("pho"));
    EXPECT_EQ(search->text(), QStringLiteral("pho"));
    search->clear();
}

// Each ending starts from the same state, Bàn 3 seated with one dish, and is followed by the same
// checks. A new ending needs only a row: it may leave the order open or not, but must leave no
// dialog behind.
TEST_F(RestaurantFocusAppTest, AfterEachEndingTheFocusIsBackWhereAWaiterWorks) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    const auto shownIn = [&](const QString& name) { return a.shown(name); };
    // Tells by its result whether the control was there, and leaves the assertion to the caller:
    // the ASSERT macros return without a value and so cannot stand in a function that returns
    // bool.
    const auto clickShown = [&](const QString& name) {
        QWidget* button = shownIn(name);
        if (!button) return false;
        clickAt(button);
        pump();
        return true;
    };
    // `run` returns nothing so that the endings can use the ASSERT macros. Such a failure leaves
    // only the ending's own function, not the test.
    struct Ending {
        const char* name;
        std::function<void()> run;
    };
    const Ending endings[] = {
        {"a payment by the Pay button",
         [&] {
             ASSERT_TRUE(clickShown(QStringLiteral("order-panel-pay")));
             // Pay leads either to a choice of payment tiles or straight to the confirmation, and
             // both are accepted here. The first tile is pressed only when the confirmation is not
             // shown yet.
             ASSERT_TRUE(waitUntil([&] {
                 return shownIn(QStringLiteral("payTile0")) || shownIn(QStringLiteral("payConfirm"));
             }, 10000));
             if (!shownIn(QStringLiteral("payConfirm"))) {
                 ASSERT_TRUE(clickShown(QStringLiteral("payTile0")));
             }
             ASSERT_TRUE(waitUntil([&] { return shownIn(QStringLiteral("payConfirm")) != nullptr; }, 10000));
             ASSERT_TRUE(clickShown(QStringLiteral("payConfirm")));
             ASSERT_TRUE(waitUntil([&] { return !screen->state().order(); }, 15000)) << "not paid";
         }},
        {"a payment by keys: Space on the Pay button, Enter in each payment dialog",
         [&] {
             QWidget* pay = screen->orderPanel()->payButton();
             ASSERT_TRUE(pay && pay->isVisible());
             // The focus is put on the button by hand, because the case starts from a waiter who
             // has already reached it. Space then presses it, as with any Qt button.
             pay->setFocus();
             pressFocused(Qt::Key_Space);
             ASSERT_TRUE(waitUntil([&] {
                 return shownIn(QStringLiteral("payTile0")) || shownIn(QStringLiteral("payConfirm"));
             }, 10000));
             if (!shownIn(QStringLiteral("payConfirm"))) {
                 EXPECT_EQ(QApplication::focusWidget(), shownIn(QStringLiteral("payTile0"))) << focusName().toStdString();
                 pressFocused(Qt::Key_Return);
             }
             ASSERT_TRUE(waitUntil([&] { return shownIn(QStringLiteral("payConfirm")) != nullptr; }, 10000));
             pump();
             // Noted before Enter, since the dialog and its focus may be gone by the time the
             // message is written.
             const QString before = focusName();
             pressFocused(Qt::Key_Return);
             ASSERT_TRUE(waitUntil([&] { return !screen->state().order(); }, 15000))
                 << "Enter in the payment dialog did not pay; the focus was on " << before.toStdString();
         }},
        {"the close-shift dialog opened from End session by keys, closed by Escape",
         [&] {
             QWidget* end = screen->bottomBar()->endSessionButton();
             ASSERT_TRUE(end && end->isVisible());
             end->setFocus();
             pressFocused(Qt::Key_Space);
             ASSERT_TRUE(waitUntil([&] { return shownIn(QStringLiteral("CloseSessionPanel")) != nullptr; }, 10000));
             pressFocused(Qt::Key_Escape);
             ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
         }},
        {"the order discount opened by a click, its first key typed, closed by Escape",
         [&] {
             ASSERT_TRUE(clickShown(QStringLiteral("order-panel-discount")));
             ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }, 10000));
             pump();
             // The focus right after the opening is kept for the message; the check itself looks
             // at where the 5 ended up, which must be a line edit inside the top dialog.
             const QString opened = focusName();
             pressFocused(Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
             auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             EXPECT_TRUE(field && topDialog()->isAncestorOf(field) && field->text().contains(QLatin1Char('5')))
                 << "the first key went to " << opened.toStdString();
             pressFocused(Qt::Key_Escape);
             ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
         }},
        {"the order discount opened by Alt+R, closed by Escape",
         [&] {
             // The binding is run directly from the screen's shortcuts, not by a key event, so
             // this row tests what the shortcut opens and not how the key reaches it.
             ASSERT_TRUE(screen->shortcuts()->runBinding(Qt::Key_R, true, false, false));
             ASSERT_TRUE(waitUntil([&] { return topDialog() != nullptr; }, 10000));
             pump();
             EXPECT_TRUE(topDialog()->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
             pressFocused(Qt::Key_Escape);
             ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
         }},
        {"a table change by the Change Table button",
         [&] {
             tapAwayTheSnack();
             clickAt(screen->bottomBar()->changeButton());
             ASSERT_TRUE(waitUntil([&] { return shownIn(QStringLiteral("table-picker-grid")) != nullptr; }, 10000));
             auto* grid = qobject_cast<DelegateTileGrid*>(shownIn(QStringLiteral("table-picker-grid")));
             ASSERT_NE(grid, nullptr);
             pump();
             // The arrows and Enter pick a table from the first key on.
             EXPECT_EQ(QApplication::focusWidget(), static_cast<QWidget*>(grid)) << focusName().toStdString();
             // Stays -1 when the picker does not offer Bàn 8, and the assertion below then stops
             // before an invalid index is used. The loop ends at the first match.
             int target = -1;
             for (int row = 0; row < grid->model()->rowCount() && target < 0; ++row)
                 if (grid->model()->index(row, 0).data(Qt::DisplayRole).toString() == QStringLiteral("Bàn 8"))
                     target = row;
             ASSERT_GE(target, 0);
             const QModelIndex tile = grid->model()->index(target, 0);
             grid->scrollTo(tile);
             pump();
             clickAt(grid->viewport(), grid->visualRect(tile).center());
             ASSERT_TRUE(clickShown(QStringLiteral("table-picker-confirm")));
             ASSERT_TRUE(waitUntil([&] {
                 return screen->state().table() && screen->state().table()->tableName == QStringLiteral("Bàn 8") &&
                        topDialog() == nullptr;
             }, 15000)) << "the order did not move";
             // The new table may be on the screen before its saves are through. The loop refreshes
             // the screen and seats Bàn 3 again next, so the saves have to end first.
             ASSERT_TRUE(awaitTask(screen->state().waitForSaves()).finished);
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        a.activate();
        seat(screen, QStringLiteral("Bàn 3"));
        ending.run();
        // A failed assertion inside run() only left that function. Without this line the checks
        // below would run on a half-finished ending and report misleading failures.
        if (HasFatalFailure()) return;
        screen->refreshNow();
        pump(10);
        // The focus may come back a little after the dialog has closed, so it gets some time and
        // is not read just once.
        EXPECT_TRUE(waitUntil([&] { return focusAtWork(screen); }, 2000)) << focusName().toStdString();
        EXPECT_NE(QApplication::focusWidget(), static_cast<QWidget*>(screen->bottomBar()->endSessionButton()));
        // The next Enter opens nothing of the shift.
        pressFocused(Qt::Key_Return);
        pump(10);
        EXPECT_EQ(shownIn(QStringLiteral("CloseSessionPanel")), nullptr);
        // Enter on the map can rightly open a dialog, such as the new ticket popup. Only the
        // close-shift dialog is forbidden; another one is closed here before the next row.
        if (topDialog()) pressFocused(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
        // The next row seats Bàn 3 again.
        if (screen->state().order()) {
            // The endings closed by Escape and the table change leave an order open, while the
            // payments do not. Clearing the selection lets the next row start from the map in
            // either case.
            screen->state().clearSelection();
            pump();
        }
    }
}

/// The page of swipe row `pages` that holds `widget`, or -1.
int restaurantPageOf(SwipeTabs* pages, const QWidget* widget) {
    // clamped(1000) serves as the index of the last page, so with three pages the loop runs over
    // 0, 1 and 2. The page widget itself counts as lying on its page. A null `pages` gives -1,
    // just as a widget outside the row does.
    for (int i = 0; pages && i <= pages->clamped(1000); ++i) {
        if (QWidget* page = pages->page(i); page && (page == widget || page->isAncestorOf(widget))) return i;
    }
    return -1;
}

QString restaurantTabNames(const QList<QPointer<QWidget>>& widgets) {
    QStringList names;
    // A QPointer turns null when its widget is deleted, so a widget that vanished during the walk
    // is named as gone and not read.
    for (const QPointer<QWidget>& w : widgets) names << (w ? w->objectName() : QStringLiteral("(gone)"));
    return names.join(QStringLiteral(", "));
}

// From the search, Tab walks the shown pages of the table map and the menu
// and never the pages beside them nor the swipe rows themselves, in reading
// order (the areas, the tables, the menu tabs, the dishes), without swiping;
// Backtab walks the same round back; Enter on an area reached by Tab shows
// that area, and Tab then walks its page.
TEST_F(RestaurantFocusAppTest, TabWalksTheShownPagesOnlyInReadingOrder) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    a.activate();
    seat(screen, QStringLiteral("Bàn 5"));
    RestaurantTablesWorkspace* tables = screen->tablesWorkspace();
    RestaurantMenuPages* menu = tables->menu();
    ASSERT_TRUE(waitUntil([&] { return menu->isVisible() && menu->activeGrid() && menu->activeGrid()->isVisible(); }));
    SwipeTabs* tablePages = tables->pages();
    SwipeTabs* menuPages = menu->pages();
    ASSERT_TRUE(tablePages && menuPages);
    // With a single page nothing could lie beside the shown one, and the checks on hidden pages
    // would pass without testing anything. The same holds for the menu below.
    ASSERT_GE(tablePages->clamped(1000), 1) << "one area only: no page beside the shown one";
    ASSERT_GE(menuPages->clamped(1000), 1) << "one menu tab only: no page beside the shown one";

    // Walks one full round forward and one back from the search, with `areaPage` as the area
    // expected to be shown throughout. An assertion that fails in here leaves only this function,
    // so a caller with more steps to come must check HasFatalFailure().
    const auto walkFromTheSearch = [&](int areaPage) {
        SCOPED_TRACE(areaPage);
        screen->searchField()->setFocus(Qt::OtherFocusReason);
        pump();
        // The exact scroll positions are kept because a row could be pushed a little sideways by
        // Tab while its shown page stays the same.
        const int tablesAt = tablePages->horizontalScrollBar()->value();
        const int menuAt = menuPages->horizontalScrollBar()->value();
        const TabWalk forward = walkTab(true);
        EXPECT_TRUE(forward.cameRound) << restaurantTabNames(forward.visited).toStdString();
        QStringList order;
        for (const QPointer<QWidget>& w : forward.visited) {
            ASSERT_TRUE(w);
            EXPECT_FALSE(qobject_cast<SwipeTabs*>(w.data())) << "Tab stopped on a swipe row";
            EXPECT_FALSE(qobject_cast<QScrollArea*>(w.data())) << "Tab stopped on a scroll area: " << w->objectName().toStdString();
            for (SwipeTabs* pages : {tablePages, menuPages}) {
                // -1 means that the widget is outside this row, as the search is, and passes. A
                // widget on a page must be on the shown one, or Tab has reached something the
                // waiter cannot see.
                const int page = restaurantPageOf(pages, w);
                EXPECT_TRUE(page < 0 || page == pages->shownPage())
                    << w->objectName().toStdString() << " lies on page " << page << ", not the shown "
                    << pages->shownPage();
            }
            order << w->objectName();
        }
        EXPECT_EQ(tablePages->horizontalScrollBar()->value(), tablesAt) << "Tab swiped the table map";
        EXPECT_EQ(menuPages->horizontalScrollBar()->value(), menuAt) << "Tab swiped the menu";
        EXPECT_EQ(tablePages->shownPage(), areaPage);
        // Reading order: the areas, the shown tables, the menu tabs, the shown dishes.
        const auto at = [&](const QString& name) { return order.indexOf(name); };
        const QString tableGrid = QStringLiteral("table-grid-%1").arg(areaPage);
        const QString dishGrid = QStringLiteral("dish-grid-%1").arg(menuPages->shownPage());
        // indexOf() gives -1 for a name that Tab never reached. This first check and the chain
        // below therefore also prove that the four stops exist: with the dish grid missing, the
        // last comparison would ask for a menu tab position below -1 and fail.
        EXPECT_GE(at(QStringLiteral("area-pill-0")), 0) << order.join(u',').toStdString();
        EXPECT_LT(at(QStringLiteral("area-pill-0")), at(tableGrid)) << order.join(u',').toStdString();
        EXPECT_LT(at(tableGrid), at(QStringLiteral("menu-tab-0"))) << order.join(u',').toStdString();
        EXPECT_LT(at(QStringLiteral("menu-tab-0")), at(dishGrid)) << order.join(u',').toStdString();
        // Both walks have to start from the same widget, or the two rounds would not be mirror
        // images.
        screen->searchField()->setFocus(Qt::OtherFocusReason);
        pump();
        const TabWalk backward = walkTab(false);
        EXPECT_TRUE(backward.cameRound) << restaurantTabNames(backward.visited).toStdString();
        // If Tab visits A, B, C, Backtab must visit C, B, A; turned round, that is A, B, C again.
        // The names are compared as one text so that a failure prints both orders.
        const QList<QPointer<QWidget>> reversed(backward.visited.rbegin(), backward.visited.rend());
        EXPECT_EQ(restaurantTabNames(reversed).toStdString(), restaurantTabNames(forward.visited).toStdString());
    };
    walkFromTheSearch(tablePages->shownPage());
    if (HasFatalFailure()) return;

    // Enter on the second area, reached by Tab, slides the map to its page.
    auto* area = qobject_cast<QAbstractButton*>(a.shown(QStringLiteral("area-pill-1")));
    ASSERT_NE(area, nullptr);
    screen->searchField()->setFocus(Qt::OtherFocusReason);
    pump();
    // The limit keeps the test from running forever when Tab never gets to the area; the assertion
    // below then reports it.
    for (int i = 0; i < 100 && keyHolder() != area; ++i) pressFocused(Qt::Key_Tab);
    ASSERT_EQ(keyHolder(), static_cast<QWidget*>(area));
    EXPECT_TRUE(showsFocusRing(area));
    pressFocused(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    // Page 1 rests at a scroll position of one viewport width. Waiting for the shown page alone
    // could end in the middle of the slide, and the walk below would then take the rest of the
    // slide for a swipe made by Tab.
    ASSERT_TRUE(waitUntil([&] {
        return tablePages->shownPage() == 1 && tablePages->horizontalScrollBar()->value() == tablePages->viewport()->width();
    }));
    pump(10);
    walkFromTheSearch(1);
}

TEST_F(RestaurantFocusAppTest, TheBookingFormsCustomerPickerOffersAddNewAsEveryOtherPicker) {
    RestaurantScreen* screen = openTheScreen();
    ASSERT_NE(screen, nullptr);
    a.activate();
    // Quick access, "Book table", the customer search: all by clicks.
    ASSERT_TRUE(a.shown(QStringLiteral("quick-access")));
    clickAt(a.shown(QStringLiteral("quick-access")));
    // The tile's object name ends in the number of its action. Taking that from the enum keeps the
    // test right if the actions are renumbered.
    const QString bookTile = QStringLiteral("quick-%1").arg(static_cast<int>(QuickAccessAction::bookTable));
    ASSERT_TRUE(waitUntil([&] { return a.shown(bookTile) != nullptr; }));
    pump();
    EXPECT_TRUE(topDialog() && topDialog()->isAncestorOf(QApplication::focusWidget())) << focusName().toStdString();
    clickAt(a.shown(bookTile));
    // If the booking form does not open, the snack's text is added to the failure, as it may say
    // why.
    ASSERT_TRUE(waitUntil([&] { return a.shown(QStringLiteral("bookFindCustomer")) != nullptr; }))
        << PosSnackBar::currentText(screen).toStdString();
    clickAt(a.shown(QStringLiteral("bookFindCustomer")));
    ASSERT_TRUE(waitUntil([&] { return a.shown(QStringLiteral("customerPickerAdd")) != nullptr; }));
    pump();
    EXPECT_TRUE(a.shown(QStringLiteral("customerPickerAdd"))->isEnabled());
    // The first typed key goes to the picker's search.
    EXPECT_EQ(QApplication::focusWidget(), a.shown(QStringLiteral("customerPickerSearch"))) << focusName().toStdString();
    // "Add new" opens the customer editor for the owner.
    clickAt(a.shown(QStringLiteral("customerPickerAdd")));
    EXPECT_TRUE(waitUntil([&] { return a.shown(QStringLiteral("customerName")) != nullptr; }))
        << "no customer editor";
    // Several dialogs can lie on top of each other by now, the customer editor above the picker
    // above the booking form. Escapes are sent until none is left, at most four, so a dialog that
    // ignores Escape fails the check below and does not hang the test.
    for (int i = 0; i < 4 && topDialog(); ++i) {
        pressFocused(Qt::Key_Escape);
        pump(5);
    }
    EXPECT_TRUE(waitUntil([&] { return topDialog() == nullptr; }));
}

}  // namespace
}  // namespace vyk::test
