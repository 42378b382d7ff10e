#include "ui/app_routes.h"

#include "application/container/provider_container.h"
#include "application/providers/session_providers.h"
#include "core/session.h"
#include "l10n/app_localizations.h"
#include "ui/route_pages.h"
#include "ui/screens/print/print_settings_screen.h"
#include "ui/screens/shift/work_session_gate.h"
#include "ui/screens/location/location_select_screen.h"
#include "ui/screens/login/forgot_password_screen.h"
#include "ui/screens/login/login_screen.h"
#include "ui/screens/receipt_designer/receipt_designer_screen.h"
#include "ui/screens/table_layout/table_layout_screen.h"

namespace vyk {

std::vector<AppRouter::Route> appRoutes(ProviderContainer& container, std::function<AppRouter*()> router) {
    auto replace = [router](const QString& location) {
        if (AppRouter* r = router()) r->go(location);
    };
    auto push = [router](const QString& location) {
        if (AppRouter* r = router()) r->push(location);
    };
    auto back = [router] {
        AppRouter* r = router();
        if (!r) return;
        if (r->depth() > 1) {
            r->pop();
        } else {
            r->go(QStringLiteral("/location"));
        }
    };
    auto placeholder = [&container, back](QString title) {
        return [&container, back, title](const RouteLocation&) -> QWidget* {
            const auto& session = container.read(sessionProvider).state();
            const QString store = session ? session->locationName.value_or(QString()) : QString();
            return new PlaceholderPage(
                title, store, pickText(QStringLiteral("Quay lại"), QStringLiteral("Back"), QStringLiteral("Retour")),
                back);
        };
    };
    // The sale screens open in place of store selection: their way out is
    // choosing another store.
    auto gated = [&container, router, replace](QString title) {
        return [&container, router, replace, title](const RouteLocation&) -> QWidget* {
            auto page = [&container, router, title]() -> QWidget* {
                const auto& session = container.read(sessionProvider).state();
                const QString store = session ? session->locationName.value_or(QString()) : QString();
                return new PlaceholderPage(title, store,
                                           pickText(QStringLiteral("Đổi cửa hàng"), QStringLiteral("Change store"),
                                                    QStringLiteral("Changer de magasin")),
                                           [router] {
                                               if (AppRouter* r = router()) r->go(QStringLiteral("/location"));
                                           });
            };
            auto* shift = new WorkSessionGate(container, page, replace);
            return new PassThroughGate(QStringLiteral("CounterGate"), shift);
        };
    };
    auto settings = [placeholder](const RouteLocation& location) -> QWidget* {
        const QString section = location.query.value(QStringLiteral("section"));
        auto page =
            placeholder(pickText(QStringLiteral("Cài đặt"), QStringLiteral("Settings"), QStringLiteral("Paramètres")) +
                        (section.isEmpty() ? QString() : QStringLiteral(" · ") + section));
        return page(location);
    };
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
        {QStringLiteral("/pos"), gated(pickText(QStringLiteral("Bán hàng nhanh"), QStringLiteral("Quick sale"),
                                                QStringLiteral("Vente rapide")))},
        {QStringLiteral("/pos/normal"),
         gated(pickText(QStringLiteral("Bán hàng"), QStringLiteral("Sale"), QStringLiteral("Vente")))},
        {QStringLiteral("/pos/order"),
         gated(pickText(QStringLiteral("Đặt hàng"), QStringLiteral("Orders"), QStringLiteral("Commandes")))},
        {QStringLiteral("/orders"),
         placeholder(pickText(QStringLiteral("Hóa đơn"), QStringLiteral("Invoices"), QStringLiteral("Factures")))},
        {QStringLiteral("/orders/pending"),
         placeholder(pickText(QStringLiteral("Chờ đồng bộ"), QStringLiteral("Pending uploads"),
                              QStringLiteral("Envois en attente")))},
        {QStringLiteral("/settings"), settings},
        {QStringLiteral("/settings/print"),
         [&container, back](const RouteLocation&) -> QWidget* { return new PrintSettingsScreen(container, back); }},
        {QStringLiteral("/settings/template"),
         [&container, router](const RouteLocation&) -> QWidget* {
             return new ReceiptDesignerScreen(container, [router] {
                 if (AppRouter* r = router(); r && r->depth() > 1) r->pop();
             });
         },
         true},
        {QStringLiteral("/settings/tables"),
         [&container, back](const RouteLocation&) -> QWidget* { return new TableLayoutScreen(container, back); }},
        {QStringLiteral("/manage"),
         placeholder(pickText(QStringLiteral("Quản lý"), QStringLiteral("Manage"), QStringLiteral("Gestion")))},
        {QStringLiteral("/manage/products"),
         placeholder(pickText(QStringLiteral("Hàng hóa"), QStringLiteral("Products"), QStringLiteral("Produits")))},
        {QStringLiteral("/manage/customers"),
         placeholder(pickText(QStringLiteral("Khách hàng"), QStringLiteral("Customers"), QStringLiteral("Clients")))},
        {QStringLiteral("/manage/promotions"),
         placeholder(
             pickText(QStringLiteral("Khuyến mại"), QStringLiteral("Promotions"), QStringLiteral("Promotions")))},
        {QStringLiteral("/restaurant"),
         gated(pickText(QStringLiteral("Nhà hàng"), QStringLiteral("Restaurant"), QStringLiteral("Restaurant")))},
        {QStringLiteral("/favorites"), placeholder(pickText(QStringLiteral("Hàng yêu thích"),
                                                            QStringLiteral("Favourites"), QStringLiteral("Favoris")))},
        {QStringLiteral("/hotkeys"),
         placeholder(pickText(QStringLiteral("Phím tắt"), QStringLiteral("Hotkeys"), QStringLiteral("Raccourcis")))},
        {QStringLiteral("/devices"),
         placeholder(pickText(QStringLiteral("Thiết bị"), QStringLiteral("Devices"), QStringLiteral("Appareils")))},
        {QStringLiteral("/customer-display"),
         placeholder(pickText(QStringLiteral("Màn hình khách"), QStringLiteral("Customer display"),
                              QStringLiteral("Afficheur client")))},
    };
}

AppRouter::Redirect appRedirect(ProviderContainer& container) {
    return [&container](const RouteLocation& location) -> std::optional<QString> {
        if (location.path != QLatin1String("/restaurant")) return std::nullopt;
        return restaurantRouteRedirect(container.read(sessionProvider).state());
    };
}

}  // namespace vyk
