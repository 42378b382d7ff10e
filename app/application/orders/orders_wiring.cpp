/*
 * Builds the bundles of callables through which the orders screens, the order actions and the
 * back-office link reach the container's providers. The callables read a provider when they are
 * called, not when the bundle is made, so they follow a later sign-in or settings change. They
 * hold a plain pointer to the container. The orders bundle pairs it with a token that tells when
 * the container has gone, because its loads can still be suspended at that moment.
 */
#include "application/orders/orders_wiring.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/orders/order_page_source.h"
#include "application/providers/cart_providers.h"
#include "application/providers/counter_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/http_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "core/counter/counter_operator_notifier.h"
#include "core/current_sale.h"
#include "core/pos_settings_notifier.h"
#include "data/local/pos_database.h"
#include "data/remote/auth_token_notifier.h"
#include "data/repositories/customer_category_name.h"
#include "domain/exception_text.h"
#include "domain/gateway/auth_gateway.h"
#include "domain/kept_closure.h"
#include "domain/log.h"
#include "domain/repository/customer_repository.h"
#include "hardware/printer/escpos_output.h"
#include "hardware/printer/printer_settings.h"
#include "hardware/printer/sheet_printer.h"
#include "l10n/app_localizations.h"

namespace vyk {

// The weak token does not keep the container alive; it only lets each callable notice that it has
// gone. Any new callable that reads a provider needs the same check, repeated after each co_await.
OrdersServices ordersServicesOf(ProviderContainer& container, QString logTag) {
    ProviderContainer* c = &container;
    std::weak_ptr<void> alive = container.aliveToken();
    // A load still running when the container goes (the window closed under
    // its dialog) is woken by it going, mid-teardown: from then on every
    // service answers empty instead of reading cells already released.
    const auto gone = [alive] { return alive.expired(); };
    OrdersServices services;
    services.session = [c, gone]() -> std::optional<Session> {
        if (gone()) return std::nullopt;
        return c->read(sessionProvider).state();
    };
    // A coroutine lambda reads its captures from the closure object, not from its own frame, so
    // the closure has to exist until the coroutine ends. That is why the lambdas that go on after
    // a wait are wrapped in keepClosureAlive().
    services.params = keepClosureAlive([c, gone, logTag]() -> QCoro::Task<SystemParams> {
        // Filled inside the try and judged after it, so that a failed load falls through to the
        // defaults instead of reaching the caller.
        std::optional<SystemParams> loaded;
        try {
            auto future = c->future(systemParamsProvider);
            loaded = (co_await std::move(future)).params;
        } catch (...) {
            log::warn(logTag, QStringLiteral("system params load failed"), exceptionText(std::current_exception()));
        }
        // Parameters that did arrive are returned even if the container went meanwhile, because
        // they are a copy of their own. Only the fallback has to read the container again, so it
        // comes after the check.
        if (loaded) co_return *loaded;
        if (gone()) co_return SystemParams{};
        co_return paramsOrDefaults(c->read(systemParamsProvider));
    });
    services.counterPermissions = [c, gone]() -> std::optional<CounterPermissionSet> {
        if (gone()) return std::nullopt;
        return c->read(counterPermissionsProvider);
    };
    services.counterOperator = [c, gone]() -> std::optional<CounterOperator> {
        if (gone()) return std::nullopt;
        return c->read(counterOperatorNotifierProvider).state();
    };
    // A null gateway therefore also stands for a container that has gone, and callers have to be
    // ready for it.
    services.invoices = [c, gone]() -> std::shared_ptr<InvoiceGateway> {
        return gone() ? nullptr : c->read(invoiceGatewayProvider);
    };
    services.orders = [c, gone]() -> std::shared_ptr<OrderGateway> {
        return gone() ? nullptr : c->read(orderGatewayProvider);
    };
    services.localPages =
        keepClosureAlive([c, gone](LocalOrderFilter filter) -> QCoro::Task<std::shared_ptr<OrderPageSource>> {
            if (gone()) co_return std::shared_ptr<OrderPageSource>();
            const std::shared_ptr<db::PosDatabase> database = c->read(databaseProvider);
            // A reference into the provider's state, so the account id is copied out here, before
            // the co_await below gives that state a chance to change. Without a session the id is
            // empty.
            const auto& session = c->read(sessionProvider).state();
            const QString accountId = session ? session->accountId : QString();
            // Indexes on the main connection; the query itself on a reader off the
            // UI thread, so that a long range never stalls the screen.
            auto pages = std::make_shared<LocalOrderPages>(*database, accountId);
            // The worker gets the path, account and filter as copies and touches neither the
            // container nor the main connection.
            const QString path = database->path();
            std::vector<QString> ids;
            if (!database->isSharedFile()) {
                ids = pages->matchingIds(filter);  // in memory: no second connection sees it
            } else {
                auto work = [path, accountId, filter] {
                    return LocalOrderPages::matchingIdsOnReader(path, accountId, filter);
                };
                QFuture<std::vector<QString>> future = QtConcurrent::run(std::move(work));
                ids = co_await future;
            }
            // The pages object was built over a reference to the database, so the shared pointer
            // is handed on together with it.
            co_return localOrderPageSource(pages, std::move(ids), database);
        });
    services.clock = [] { return DateTime::now(); };
    services.texts = []() -> const AppLocalizations& { return appL10n(); };
    return services;
}

// These callables carry no alive check, so they are to be called only while the container exists.
OrderActions::Services orderActionServicesOf(ProviderContainer& container) {
    ProviderContainer* c = &container;
    OrderActions::Services services;
    services.session = [c] { return c->read(sessionProvider).state(); };
    // Empty until the settings have a value; afterwards the caller gets a copy that later changes
    // do not touch.
    services.settings = [c]() -> std::optional<PosSettings> {
        const PosSettings* value = c->read(posSettingsProvider).value();
        return value ? std::optional(*value) : std::nullopt;
    };
    services.params = [c] { return loadedSystemParams(c->read(systemParamsProvider)); };
    services.copies = [c] { return invoiceCopies(*c); };
    // The captured pointer is used only before the wait. After it the coroutine needs just the
    // gateway and the id, which live in its own frame. Without a gateway the answer is empty.
    services.locationDetail = [c](QString locationId) -> QCoro::Task<std::optional<LocationInfo>> {
        const std::shared_ptr<AuthGateway> gateway = c->read(authGatewayProvider);
        if (!gateway) co_return std::nullopt;
        co_return co_await gateway->getLocationDetail(locationId);
    };
    // The inner callable looks up the session when it runs, so the categories are those of the
    // location signed in at that time, or are asked for with an empty location id when there is
    // none.
    services.customerCategoryName = [c](QString categoryId) {
        return customerCategoryNameFor(
            [c] {
                const auto& session = c->read(sessionProvider).state();
                return c->read(customerRepositoryProvider)->categories(session ? session->locationId : QString());
            },
            categoryId);
    };
    // Points at the container's own sale, not a copy: changes made through it are changes to the
    // current cart, and the caller must not delete it.
    services.cart = [c]() -> CurrentSale* { return &c->read(currentSaleProvider); };
    services.sendReceipt = [](ThermalReceiptRequest request) { return sendThermalReceipt(std::move(request)); };
    // The printer is derived from the settings passed in, not from the provider, so a sheet goes
    // where the caller's settings say even if they change during the print.
    services.printSheet = [](PosSettings settings, PdfLayoutCallback layout, QPageLayout format,
                             QString name) -> QCoro::Task<void> {
        const PrinterTarget target = receiptPrinterTarget(settings);
        co_await SheetPrinter::printPdf(target, std::move(layout), std::move(format), std::move(name));
    };
    services.texts = []() -> const AppLocalizations& { return appL10n(); };
    return services;
}

// Both callables come from the caller, so whatever they capture has to live as long as the bundle.
BackOfficeServices backOfficeServicesOf(ProviderContainer& container, std::function<bool(const QUrl&)> openUrl,
                                        std::function<void(const QString&)> snack) {
    ProviderContainer* c = &container;
    BackOfficeServices services;
    services.session = [c] { return c->read(sessionProvider).state(); };
    services.gateway = [c] { return c->read(backOfficeGatewayProvider); };
    services.token = [c] { return c->read(authTokenProvider).state().value_or(QString()); };
    // Before the settings are loaded, the address comes from a default-constructed PosSettings, so
    // there is a value from the start.
    services.apiBaseUrl = [c] {
        const PosSettings* settings = c->read(posSettingsProvider).value();
        return settings ? settings->apiConfig.v3BaseUrl : PosSettings{}.apiConfig.v3BaseUrl;
    };
    services.openUrl = std::move(openUrl);
    services.snack = std::move(snack);
    services.texts = []() -> const AppLocalizations& { return appL10n(); };
    return services;
}

}  // namespace vyk
