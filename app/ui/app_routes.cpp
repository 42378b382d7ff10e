/*
 * Ties each path to a function that builds its screen, and supplies the redirect that is asked
 * before a page is built. Screens do not get the router itself but small callbacks for replacing,
 * pushing and going back, which look the router up when they run. The sale screens are wrapped in
 * two gates on the way. The builders and the redirect hold the container by reference, so it has
 * to outlive the router that keeps them.
 */
#include "ui/app_routes.h"

#include "application/container/provider_container.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "l10n/app_localizations.h"
#include "ui/route_pages.h"
#include "ui/screens/counter/counter_gate.h"
#include "ui/screens/pos/normal_sale_screen.h"
#include "ui/screens/pos/pos_quick_screen.h"
#include "ui/screens/print/print_settings_screen.h"
#include "ui/widgets/counter_operator_bar.h"
#include "ui/screens/settings/reference_screens.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/shift/work_session_gate.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/forgot_password_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/manage/customer_manage_screen.h"
#include "ui/screens/favorites/favorites_screen.h"
#include "ui/screens/manage/manage_hub_screen.h"
#include "ui/screens/manage/product_manage_screen.h"
#include "ui/screens/manage/promotion_manage_screen.h"
#include "ui/screens/orders/orders_screen.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"
#include "ui/screens/restaurant/restaurant_screen.h"
#include "ui/screens/status/customer_display_screen.h"
#include "ui/screens/status/local_pending_screen.h"
#include "ui/screens/table_layout/table_layout_screen.h"

namespace vyk {

// The router is constructed from this table, so it cannot exist yet when the table is made. That
// is why `router` is a function asked at each call; while it returns null, the callbacks do
// nothing. `actions` is taken by value and its function moved into the "/customer-display" route.
std::vector<AppRouter::Route> appRoutes(ProviderContainer& container, std::function<AppRouter*()> router,
                                        RouteActions actions) {
    // Despite its name this calls `go`, not `AppRouter::replace`: the whole stack is cleared, not
    // just the top page.
    auto replace = [router](const QString& location) {
        if (AppRouter* r = router()) r->go(location);
    };
    auto push = [router](const QString& location) {
        if (AppRouter* r = router()) r->push(location);
    };
    // A screen opened with `replace` has no page under it, and `pop` would then do nothing. Going
    // to "/location" instead keeps the back button from being a dead end.
    auto back = [router] {
        AppRouter* r = router();
        if (!r) return;
        if (r->depth() > 1) {
            r->pop();
        } else {
            r->go(QStringLiteral("/location"));
        }
    };
    // Every sale route sits in the counter lock's gate and the shift gate.
    auto inGates = [&container, replace](std::function<QWidget*()> page) -> QWidget* {
        // Each gate gets a function, not a finished widget, so the shift gate and the sale screen
        // do not exist until the gate around them asks for them. The nesting sets the order: the
        // counter gate is outermost, then the shift gate, then the screen. The outer function
        // keeps its own `page`, so it can be called more than once.
        return new CounterGate(container, [&container, page = std::move(page), replace]() -> QWidget* {
            return new WorkSessionGate(container, page, replace);
        });
    };
    // Returns a page builder, not a page. `orderMode` is fixed when the table is made:
    // "/pos/normal" gets false and "/pos/order" gets true, and the two share everything else.
    auto normalSale = [&container, replace, push, inGates](bool orderMode) {
        return [&container, replace, push, inGates, orderMode](const RouteLocation&) -> QWidget* {
            return inGates([&container, replace, push, orderMode]() -> QWidget* {
                return new NormalSaleScreen(container, orderMode, NormalSaleScreen::Navigation{replace, push});
            });
        };
    };
    auto settings = [&container, back, replace](const RouteLocation& location) -> QWidget* {
        // A missing key reads as an empty string, so "/settings" and "/settings?section=" both
        // open with no section chosen, while "/settings?section=print" passes "print" on.
        const QString section = location.query.value(QStringLiteral("section"));
        return makeSettingsScreen(container, section.isEmpty() ? std::nullopt : std::optional<QString>(section),
                                  SettingsScreen::Navigation{back, replace});
    };
    // Each row gives path, builder, overlay flag and action; the last two are left out where the
    // defaults, false and none, will do. Paths match exactly, so "/settings/print" is never taken
    // for "/settings" and the order of the rows does not affect the lookup.
    return {
        {QStringLiteral("/login"),
         [&container, replace, push](const RouteLocation&) -> QWidget* {
             return new LoginScreen(container, LoginScreen::Navigation{replace, push});
         }},
        {QStringLiteral("/forgot-password"),
         [&container, replace](const RouteLocation&) -> QWidget* {
             return new ForgotPasswordScreen(container, replace);
         }},
        {QStringLiteral("/location"),
         [&container, replace](const RouteLocation&) -> QWidget* {
             return new LocationSelectScreen(container, replace);
         }},
        {QStringLiteral("/pos"),
         [&container, replace, push, inGates](const RouteLocation&) -> QWidget* {
             return inGates([&container, replace, push]() -> QWidget* {
                 return new PosQuickScreen(container, PosQuickScreen::Navigation{replace, push});
             });
         }},
        {QStringLiteral("/pos/normal"), normalSale(false)},
        {QStringLiteral("/pos/order"), normalSale(true)},
        {QStringLiteral("/orders"),
         [&container, push, replace, back](const RouteLocation&) -> QWidget* {
             // The order here is push, replace, back, while the sale screens take replace before
             // push. Both callbacks accept a location, so check the order against the struct when
             // adding a route.
             return new OrdersScreen(container, OrdersScreenNavigation{push, replace, back});
         }},
        {QStringLiteral("/orders/pending"),
         [&container, back](const RouteLocation&) -> QWidget* { return new LocalPendingScreen(container, back); }},
        {QStringLiteral("/settings"), settings},
        {QStringLiteral("/settings/print"),
         [&container, back](const RouteLocation&) -> QWidget* { return new PrintSettingsScreen(container, back); }},
        {QStringLiteral("/settings/template"),
         [&container, router](const RouteLocation&) -> QWidget* {
             // Does not use `back`: closing this page when it is the only one leaves it in place
             // and does not lead to "/location". As an overlay it normally has the page that
             // opened it underneath.
             return new ReceiptDesignerScreen(container, [router] {
                 if (AppRouter* r = router(); r && r->depth() > 1) r->pop();
             });
         },
         true},
        {QStringLiteral("/settings/tables"),
         [&container, back](const RouteLocation&) -> QWidget* { return new TableLayoutScreen(container, back); }},
        {QStringLiteral("/manage"),
         [&container, push, back](const RouteLocation&) -> QWidget* {
             return new ManageHubScreen(container, push, back);
         }},
        {QStringLiteral("/manage/products"),
         [&container, back](const RouteLocation&) -> QWidget* { return new ProductManageScreen(container, back); }},
        {QStringLiteral("/manage/customers"),
         [&container, back](const RouteLocation&) -> QWidget* { return new CustomerManageScreen(container, back); }},
        {QStringLiteral("/manage/promotions"),
         [&container, back](const RouteLocation&) -> QWidget* { return new PromotionManageScreen(container, back); }},
        {QStringLiteral("/restaurant"),
         [&container, replace, push, inGates](const RouteLocation&) -> QWidget* {
             // The redirect runs before the builder, so a session sent elsewhere by `appRedirect`
             // never gets these gates built.
             return inGates([&container, replace, push]() -> QWidget* {
                 return new RestaurantScreen(container, RestaurantScreen::Navigation{replace, push});
             });
         }},
        {QStringLiteral("/favorites"),
         [&container, back](const RouteLocation&) -> QWidget* { return new FavoritesScreen(container, back); }},
        {QStringLiteral("/hotkeys"), [back](const RouteLocation&) -> QWidget* { return new HotkeysScreen(back); }},
        {QStringLiteral("/devices"),
         [&container, back, push](const RouteLocation&) -> QWidget* {
             return new DeviceSettingsScreen(container, DeviceSettingsScreen::Navigation{back, push});
         }},
        // With a second screen the display opens there as a window, and the
        // sale screen stays in front of the cashier.
        {QStringLiteral("/customer-display"),
         [&container, back](const RouteLocation&) -> QWidget* { return new CustomerDisplayScreen(container, back); },
         false,
         [window = std::move(actions.customerDisplayWindow)](const RouteLocation&) { return window && window(); }},
    };
}

AppRouter::Redirect appRedirect(ProviderContainer& container) {
    return [&container](const RouteLocation& location) -> std::optional<QString> {
        // Looks at the path alone, so "/restaurant" with a query is covered as well. Every other
        // path stays where it is without the session being read.
        if (location.path != QLatin1String("/restaurant")) return std::nullopt;
        // The session is read at each navigation, not when the redirect is made, so a later
        // sign-in or change of store counts from the next navigation on.
        return restaurantRouteRedirect(container.read(sessionProvider).state());
    };
}

}  // namespace vyk
