/*
 * Drives a running SweptApp into chosen mid-work states through its router, its providers and
 * simulated clicks and keys, answering false when an awaited step does not come about. The sale
 * and restaurant states start from showPage, which waits until the page stands inside its gate;
 * the sign-in, store and shift states go to their routes directly and wait for their own screens.
 * Richer states build on simpler ones: a pushed page, the lock and the sale's gear dialogs all
 * need the filled cart first. The app's container and store outlive a page, so helpers clear or
 * reuse what earlier presses left there.
 */
#include "sweep/believable_states.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>

#include "application/favorites/favorite_groups_notifier.h"
#include "application/favorites/favorite_groups_provider.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/session_providers.h"
#include "core/current_sale.h"
#include "domain/repository/customer_repository.h"
#include "domain/repository/product_repository.h"
#include "sweep/swept_app.h"
#include "ui/app_router.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "ui/screens/restaurant/new_ticket_dialog.h"
#include "ui/screens/restaurant/restaurant_menu_pages.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/restaurant/restaurant_tables_workspace.h"
#include "ui/screens/counter/counter_lock_overlay.h"
#include "ui/screens/counter/counter_lock_screen.h"
#include "ui/widgets/pin_pad.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/shift/start_shift_screen.h"
#include "ui/screens/shift/work_session_gate.h"
#include "ui/widgets/v1_overlay_stack.h"
#include "ui/widgets/v1_text_input.h"
#include "ui/widgets/delegate_tile_grid.h"
#include "ui/shell_test_support.h"
#include "widgets/kit_test_support.h"
#include "widgets/tile_clicks.h"

namespace vyk::test::sweep {
namespace {

/// Shows `path` (built anew when another page is on top) and waits for the
/// page inside the gates.
bool showPage(SweptApp& app, const QString& path) {
    // Built anew each time: what the last press chose on the page (an area,
    // a tab, a view) does not carry over into the next fresh state.
    AppRouter* router = app.root().router();
    router->go(path);
    return waitUntil([&] {
        // Looked up anew on each poll, as the current page can be null or replaced meanwhile. The
        // gate existing is not enough: its child must be visible, or later clicks would find no
        // page to land on.
        auto* gate = router->currentPage() ? router->currentPage()->findChild<WorkSessionGate*>() : nullptr;
        return gate && gate->child() && gate->child()->isVisible();
    });
}

/// Opens the shown gear menu of the page and runs its entry `entry` by keys,
/// then waits for the dialog it opens to stand.
bool runGearEntry(SweptApp& app, const QString& entry) {
    QAbstractButton* gear = nullptr;
    for (QAbstractButton* button : app.root().router()->currentPage()->findChildren<QAbstractButton*>()) {
        // Without a break, the last visible gear wins; hidden buttons with the same text are
        // passed over.
        if (button->isVisible() && button->text() == QStringLiteral("⚙")) gear = button;
    }
    if (!gear) return false;
    clickAt(gear);
    QMenu* menu = nullptr;
    // The popup is polled for because the click may return before the menu is up; a popup that is
    // not a QMenu does not count.
    if (!waitUntil([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
        return false;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
        // Entries are matched by the action's data, not its label, so the choice does not depend
        // on the shown language. A disabled entry counts as missing, and the run ends in false.
        if (action->data().toString() == entry && action->isEnabled()) chosen = action;
    }
    if (!chosen) return false;
    // Return triggers the menu's active action, so the wanted one must be made active first.
    menu->setActiveAction(chosen);
    test::press(menu, Qt::Key_Return);
    V1OverlayStack* stack = nullptr;
    // Asked with false, the stack may come back null, hence the null test before its depth is
    // read. Any depth above zero passes, so no dialog should be standing before this call.
    if (!waitUntil([&] { return (stack = V1OverlayStack::of(&app.root(), false)) && stack->depth() > 0; }))
        return false;
    // Its rows load and its opening fade ends before the presses start.
    processEventsWaiting(300);
    pump(5);
    return true;
}

}  // namespace

bool saleWithACart(SweptApp& app, const QString& path) {
    if (!showPage(app, path)) return false;
    ProviderContainer& c = app.container();
    CurrentSale& sale = c.read(currentSaleProvider);
    // The sale belongs to the container, not to the page, so building the page anew does not empty
    // it. Lines left from an earlier press would break the count of two checked at the end.
    sale.clear();
    const QString locationId = c.read(sessionProvider).state()->locationId;
    int added = 0;
    for (const Product& product : c.read(productRepositoryProvider)->activeProducts(locationId)) {
        if (product.productCode == QLatin1String("SP00001") || product.productCode == QLatin1String("SP00002")) {
            // The first match is added with 1 and the second with 2, so the two lines differ;
            // which product comes first depends on the repository's order.
            sale.addProduct(product, false, Decimal(added + 1));
            ++added;
        }
    }
    // The first customer whose name holds the text is taken. Finding none is not a failure: the
    // result below judges the products alone.
    for (const Customer& customer : c.read(customerRepositoryProvider)->activeCustomers()) {
        if (!customer.customerName.contains(QStringLiteral("Quốc Hà"))) continue;
        CurrentSale::CustomerChoice choice;
        choice.customerId = customer.customerId;
        choice.customerName = customer.customerName;
        choice.customerCategoryId = customer.customerCategoryId.value_or(QString());
        sale.setCustomer(choice);
        break;
    }
    pump(5);
    // Both counts matter: added tells that the two products were found, the details that they
    // became two separate lines of the sale.
    return added == 2 && sale.state().details.size() == 2;
}

bool pageOverTheSale(SweptApp& app, const QString& route) {
    if (!saleWithACart(app, QStringLiteral("/pos"))) return false;
    AppRouter* router = app.root().router();
    // Pushed rather than gone to, so the sale page set up above stays underneath.
    router->push(route);
    if (!waitUntil([&] { return router->currentPath() == route && router->currentPage(); })) return false;
    pump(10);
    return true;
}

bool favoritesWithAList(SweptApp& app) {
    if (!pageOverTheSale(app, QStringLiteral("/favorites"))) return false;
    FavoriteGroupsNotifier& favorites = app.container().read(favoriteGroupsProvider);
    // Gives -1 while the lists load or have no value, so that 0 means loaded and empty. A test for
    // at least 0 therefore waits for loading, and one for more than 0 also guards the calls to
    // front().
    const auto lists = [&] {
        const FavoriteGroupsState& state = favorites.state();
        return state.isLoading || !state.value ? -1 : int(state.value->size());
    };
    if (!waitUntil([&] { return lists() >= 0; })) return false;
    // A press may have removed the list: it is made again, named in the
    // prompt the add button opens.
    if (lists() == 0) {
        QWidget* page = app.root().router()->currentPage();
        auto* add = page ? page->findChild<QWidget*>(QStringLiteral("favoritesAddFirst")) : nullptr;
        if (!add || !add->isVisible()) return false;
        clickAt(add);
        // The name is typed into whatever holds the focus, so the prompt's field must have it
        // first.
        if (!waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; })) return false;
        typeText(QApplication::focusWidget(), QStringLiteral("Đồ uống"));
        pressFocused(Qt::Key_Return);
        // Both are awaited: the list exists and the prompt is gone. With the prompt still on the
        // stack, later presses would meet it instead of the page.
        if (!waitUntil([&] {
                V1OverlayStack* stack = V1OverlayStack::of(&app.root(), false);
                return lists() > 0 && (!stack || stack->depth() == 0);
            }, 10000))
            return false;
    }
    // A press may have filled the list: it is emptied, so its first tile is
    // the one that opens the picker again.
    while (lists() > 0 && !favorites.state().value->front().productIds.isEmpty()) {
        // A copy, not a reference: the toggle below changes the very list this id is read from.
        const QString product = favorites.state().value->front().productIds.front();
        auto removed = test::start(asDone(favorites.toggleProduct(0, product)));
        if (!waitUntil([&] { return removed.finished(); }, 10000)) return false;
        // A toggle that finishes without removing the product would repeat this loop forever, so
        // it ends in false. With three products the loop runs three times, taking the front one
        // each time.
        if (lists() > 0 && favorites.state().value->front().productIds.contains(product)) return false;
    }
    pump(10);
    return true;
}

bool restaurantTableWithDishes(SweptApp& app) {
    if (!showPage(app, QStringLiteral("/restaurant"))) return false;
    // The page just built: the one it replaced may not be deleted yet.
    RestaurantScreen* screen = app.root().router()->currentPage()->findChild<RestaurantScreen*>();
    if (!screen) return false;
    // The grid is fetched on each poll and must hold at least 10 tiles, so a table is not clicked
    // while the map is still filling.
    const bool mapped = waitUntil([&] {
        DelegateTileGrid* grid = screen->tablesWorkspace()->currentGrid();
        return grid && grid->model() && grid->model()->rowCount() >= 10 && grid->isVisible();
    }, 10000);
    if (!mapped || !clickTileNamed(screen->tablesWorkspace()->currentGrid(), QStringLiteral("Bàn 1"))) return false;
    // A free table asks for its guests first: the default count seats it.
    const auto opened = [&] { return screen->state().table().has_value() && screen->state().order().has_value(); };
    NewTicketPanel* ticket = nullptr;
    // The result is left unread on purpose: either the guest panel shows or the table opens
    // directly, and if neither happens the wait for opened() below fails.
    waitUntil([&] {
        for (auto* panel : app.root().findChildren<NewTicketPanel*>()) {
            if (panel->isVisible()) ticket = panel;
        }
        return ticket != nullptr || opened();
    });
    if (ticket) {
        ticket->setFocus();
        test::press(ticket, Qt::Key_Return);
    }
    if (!waitUntil(opened)) return false;
    // An order that already has dishes is kept as it is, so coming back to the table does not add
    // one more each time.
    if (screen->state().order()->details.empty()) {
        DelegateTileGrid* dishes = screen->tablesWorkspace()->menu()->activeGrid();
        if (!dishes || !dishes->model() || dishes->model()->rowCount() == 0) return false;
        // visualRect answers in viewport coordinates, so the click goes to the viewport and not to
        // the grid itself.
        clickAt(dishes->viewport(), dishes->visualRect(dishes->model()->index(0, 0)).center());
        if (!waitUntil([&] { return !screen->state().order()->details.empty(); })) return false;
        // The dish shows in the order before its save need be done; waiting here keeps the next
        // press from running into a pending save.
        auto saved = test::start(asDone(screen->state().waitForSaves()));
        if (!waitUntil([&] { return saved.finished(); })) return false;
    }
    pump(10);
    return true;
}

bool signInFormHalfFilled(SweptApp& app) {
    AppRouter* router = app.root().router();
    router->go(QStringLiteral("/login"));
    LoginScreen* login = nullptr;
    if (!waitUntil([&] {
            // The login screen is the router's page itself, not a child of a gate, so showPage
            // would not find it.
            login = qobject_cast<LoginScreen*>(router->currentPage());
            return login && login->isVisible();
        }))
        return false;
    typeText(login->contactInput()->lineEdit(), QStringLiteral("quanly"));
    typeText(login->accessCodeInput()->lineEdit(), app.store().signIn().domain);
    pump(5);
    return true;
}

bool storePickerListed(SweptApp& app) {
    AppRouter* router = app.root().router();
    router->go(QStringLiteral("/location"));
    return waitUntil([&] {
        auto* picker = qobject_cast<LocationSelectScreen*>(router->currentPage());
        // The picker can stand before its stores are listed; it counts only once it has a card.
        return picker && picker->isVisible() && !picker->cards().empty();
    });
}

bool startShiftAsked(SweptApp& app) {
    AppRouter* router = app.root().router();
    // Nothing here ends a shift: the app must already be in a state where this route asks for one,
    // or the wait below runs out.
    router->go(QStringLiteral("/pos"));
    StartShiftScreen* screen = nullptr;
    if (!waitUntil([&] {
            screen = router->currentPage() ? router->currentPage()->findChild<StartShiftScreen*>() : nullptr;
            return screen && screen->isVisible();
        }))
        return false;
    // Part of the opening cash typed.
    typeText(screen->amountField(), QStringLiteral("500"));
    pump(5);
    return true;
}

bool lockOverTheSale(SweptApp& app) {
    if (!saleWithACart(app, QStringLiteral("/pos"))) return false;
    QWidget* page = app.root().router()->currentPage();
    QWidget* button = nullptr;
    for (QWidget* candidate : page->findChildren<QWidget*>(QStringLiteral("counter-switch-button"))) {
        // Several widgets may carry this name; only a visible one can be clicked.
        if (candidate->isVisible()) button = candidate;
    }
    if (!button) return false;
    clickAt(button);
    if (!waitUntil([&] { return CounterLockOverlay::openOver(&app.root()) != nullptr; })) return false;
    // The lock fades in; its keys are pressed once it stands. One digit of
    // the PIN is in.
    processEventsWaiting(CounterLockOverlay::kFadeMs + 50);
    pump(5);
    CounterLockScreen* screen = CounterLockOverlay::openOver(&app.root())->screen();
    clickAt(screen->pad()->key(QStringLiteral("1")));
    // One filled dot proves the digit reached the lock's pad.
    return waitUntil([&] { return screen->dots()->filled() == 1; });
}

bool designerWithALineChosen(SweptApp& app) {
    if (!pageOverTheSale(app, QStringLiteral("/settings/template"))) return false;
    // A line of the template chosen in the editor, as the format buttons want.
    QWidget* line = nullptr;
    if (!waitUntil([&] {
            for (QWidget* box : app.root().router()->currentPage()->findChildren<QWidget*>()) {
                // Template lines are known by a non-empty designerLine property; the first visible
                // one is taken, and line is set whenever the wait succeeds.
                if (box->isVisible() && !box->property("designerLine").toString().isEmpty()) {
                    line = box;
                    return true;
                }
            }
            return false;
        }))
        return false;
    clickAt(line);
    pump(5);
    return true;
}

bool pageOverTheRestaurant(SweptApp& app, const QString& route) {
    if (!showPage(app, QStringLiteral("/restaurant"))) return false;
    AppRouter* router = app.root().router();
    router->push(route);
    if (!waitUntil([&] { return router->currentPath() == route && router->currentPage(); })) return false;
    pump(10);
    return true;
}

bool gearDialogOverTheSale(SweptApp& app, const QString& entry) {
    // The order counts: the gear is looked for on the current page, which is the sale page only
    // after the first call succeeds.
    return saleWithACart(app, QStringLiteral("/pos")) && runGearEntry(app, entry);
}

bool gearDialogOverTheRestaurant(SweptApp& app, const QString& entry) {
    if (!restaurantTableWithDishes(app)) return false;
    if (entry == QLatin1String("statistic")) {
        // A busy hour: the table is paid in cash while the store holds what
        // the terminal sends until its next check, which the dialog makes
        // once open; so its Refresh counts the invoice sent.
        app.store().holdDocumentsUntilNextCheck();
        // Each button may appear only after the previous click has taken effect, so every click
        // first waits up to ten seconds for its target to show.
        const auto click = [&](const QString& name) {
            QWidget* target = nullptr;
            if (!waitUntil([&] { return (target = shownChild(&app.root(), name)) != nullptr; }, 10000)) return false;
            clickAt(target);
            return true;
        };
        // Counted before paying, to compare afterwards: with 5 invoices here, a 6th after payment
        // means the store did not hold the new one.
        const int paidBefore = int(app.store().invoices().size());
        if (!click(QStringLiteral("order-panel-pay")) || !click(QStringLiteral("payTile0")) ||
            !click(QStringLiteral("payConfirm")))
            return false;
        RestaurantScreen* screen = app.root().router()->currentPage()->findChild<RestaurantScreen*>();
        // The order leaving the screen's state is the sign that the payment went through.
        if (!screen || !waitUntil([&] { return !screen->state().order().has_value(); }, 20000)) return false;
        if (int(app.store().invoices().size()) != paidBefore) return false;  // not held: nothing would change
    }
    return runGearEntry(app, entry);
}

}  // namespace vyk::test::sweep
