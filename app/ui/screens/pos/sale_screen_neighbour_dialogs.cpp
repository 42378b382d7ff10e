/*
 * Fills the hooks through which a sale screen opens dialogs that belong to other parts of the
 * application. One binder lambda receives a container and assigns the hooks: openers with the
 * plain signature go through neighbourDialog, while those with arguments or a result get a lambda
 * of their own. The hooks refer to the container and ask the host for its anchor when they run, so
 * they follow the window as it is then. Booking a table also borrows the customer picker and
 * editor from the screen's service table.
 */
#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"

#include <QPointer>
#include <QWidget>

#include "application/sale/sale_screen_host.h"
#include "application/sale/sale_screen_services.h"
#include "application/sale/sale_screen_neighbours.h"
#include "domain/sale/sale_document.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "ui/app_router.h"
#include "ui/screens/manage/customer_edit_dialog.h"
#include "ui/screens/manage/product_edit_dialog.h"
#include "ui/screens/orders/back_office_opener.h"
#include "ui/screens/print/print_server_dialog.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include "ui/screens/settings/sync_config_dialog.h"
#include "ui/screens/status/statistics_dialog.h"
#include "ui/screens/status/status_dialogs.h"
#include "ui/widgets/booking/arrange_table_dialog.h"
#include "ui/widgets/booking/book_table_dialog.h"
#include "ui/widgets/group_create_dialog.h"

namespace vyk {

namespace {

using NeighbourOpener = QCoro::Task<> (*)(QWidget*, ProviderContainer&);

/// A hook opening `open` over the host's window.
SaleScreenNeighbours::Dialog neighbourDialog(ProviderContainer& container, NeighbourOpener open) {
    // `open` is a plain function pointer, copied into the hook, so an opener must match
    // NeighbourOpener exactly. The container is held by reference and has to outlive the hook.
    return [&container, open](SaleScreenHost& host) -> QCoro::Task<void> {
        QWidget* anchor = qobject_cast<QWidget*>(host.dialogAnchor());
        co_await open(anchor, container);
    };
}

// Gives null when the host has no anchor or the anchor is not a widget; the callers pass that on
// as it is.
QWidget* neighbourAnchor(SaleScreenHost& host) { return qobject_cast<QWidget*>(host.dialogAnchor()); }

/// Opens `location` over the page below, through the router of the window
/// that holds `anchor` (the sharing dialog's "Printer Setting").
void pushFromNeighbourDialog(QPointer<QWidget> anchor, const QString& location) {
    // The button that leads here can be pressed long after the callback was made, so the anchor
    // may have been destroyed by then.
    if (!anchor) return;
    // findChild searches the window's whole widget tree, not just its direct children. If it finds
    // no router, nothing is opened.
    if (auto* router = anchor->window()->findChild<AppRouter*>()) router->push(location);
}

}  // namespace

void installSaleScreenNeighbourDialogs() {
    // Capturing the reference parameter binds each hook to the container itself, not to the
    // parameter, so the hooks stay usable after this lambda returns, for as long as the container
    // lives.
    installSaleScreenNeighboursBinder([](ProviderContainer& container, SaleScreenNeighbours& hooks) {
        hooks.support = neighbourDialog(container, &showSupportDialog);
        hooks.version = neighbourDialog(container, &showAppVersionDialog);
        hooks.statistics = neighbourDialog(container, &showStatisticsDialog);
        hooks.syncConfiguration = neighbourDialog(container, &showSyncConfigDialog);
        hooks.openBackOffice = neighbourDialog(container, &openBackOfficeFrom);
        hooks.invoiceLookup = [&container](SaleScreenHost& host) -> QCoro::Task<std::optional<SaleDocument>> {
            QWidget* anchor = qobject_cast<QWidget*>(host.dialogAnchor());
            co_return co_await showInvoiceLookupDialog(anchor, container);
        };
        // Returns a view rather than opening a dialog, which is why the host is unused. The view
        // is created without a parent being passed, so the caller must place it in a widget tree
        // or delete it.
        hooks.invoiceLookupView = [&container](SaleScreenHost&,
                                               std::function<void(SaleDocument)> picked) -> QObject* {
            InvoiceLookupView::Options options;
            options.mode = LookupMode::invoices;
            // `picked` is copied into the view's options and outlives this call. It is called
            // without a test, and an empty std::function would throw, so the caller has to supply
            // one.
            options.onPicked = [picked](const SaleDocument& document) { picked(document); };
            return new InvoiceLookupView(container, options);
        };
        hooks.orderLookup = [&container](SaleScreenHost& host) -> QCoro::Task<std::optional<SaleDocument>> {
            QWidget* anchor = qobject_cast<QWidget*>(host.dialogAnchor());
            co_return co_await showOrderLookupDialog(anchor, container);
        };
        hooks.productEditor = [&container](SaleScreenHost& host,
                                           ProductEditorRequest request) -> QCoro::Task<std::optional<Product>> {
            co_return co_await showProductEditorFor(neighbourAnchor(host), container, std::nullopt,
                                                    request.initialCategory, request.isService);
        };
        hooks.customerEditor = [&container](SaleScreenHost& host,
                                            std::optional<QString> initialGroup) -> QCoro::Task<std::optional<Customer>> {
            co_return co_await showCustomerEditDialog(neighbourAnchor(host), container, std::nullopt, initialGroup);
        };
        // Captures no container: the prompt works from the anchor, the existing names and the
        // title alone.
        hooks.groupName = [](SaleScreenHost& host, QStringList existing,
                             QString title) -> QCoro::Task<std::optional<QString>> {
            co_return co_await showGroupCreateDialog(neighbourAnchor(host), existing, title);
        };
        hooks.printSharing = [&container](SaleScreenHost& host) -> QCoro::Task<void> {
            // Kept as a QPointer because the callback below uses it while the sharing dialog is
            // open, when the widget can go away.
            QPointer<QWidget> anchor = neighbourAnchor(host);
            // Named, not a temporary: g++ 12 destroys a temporary converted
            // to a coroutine's parameter inside a co_await expression twice,
            // and the guarded screen's tracking went with the second one.
            std::function<void()> openPrintSettings = [anchor] {
                pushFromNeighbourDialog(anchor, QStringLiteral("/settings/print"));
            };
            co_await showPrintServerDialog(anchor, container, std::move(openPrintSettings));
        };
        hooks.bookTable = [&container](SaleScreenHost& host) -> QCoro::Task<void> {
            // The same picker and customer editor as the screen's own, rights check included.
            const SaleScreenServices services = saleScreenServices(container, host.screenKind());
            BookTableCustomers customers;
            // An unbound picker leaves `pick` empty, whereas `add` falls back to the edit dialog
            // below, so a customer can be added in either case.
            if (services.pickCustomer.bound()) {
                // Copies the function out of the table, so the booking dialog's callbacks do not
                // depend on the local `services`.
                customers.pick = [run = services.pickCustomer.run](QWidget* context) { return run(context); };
            }
            if (services.createCustomer.bound()) {
                customers.add = [run = services.createCustomer.run](QWidget* context, std::optional<QString> initialName) {
                    return run(context, std::move(initialName));
                };
            } else {
                customers.add = [&container](QWidget* context, std::optional<QString> initialName)
                    -> QCoro::Task<std::optional<Customer>> {
                    co_return co_await showCustomerEditDialog(context, container, std::nullopt, std::nullopt, initialName);
                };
            }
            co_await showBookTableDialog(neighbourAnchor(host), container, host, std::move(customers));
        };
        hooks.arrangeTable = [&container](SaleScreenHost& host) -> QCoro::Task<void> {
            co_await showArrangeTableDialog(neighbourAnchor(host), container);
        };
    });
}

}  // namespace vyk
