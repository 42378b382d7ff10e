#include "ui/screens/pos/sale_screen_neighbour_dialogs.h"

#include <QWidget>

#include "application/sale/sale_screen_host.h"
#include "application/sale/sale_screen_neighbours.h"
#include "domain/sale/sale_document.h"
#include "ui/screens/orders/back_office_opener.h"
#include "ui/screens/orders/invoice_lookup_view.h"
#include "ui/screens/settings/sync_config_dialog.h"
#include "ui/screens/status/statistics_dialog.h"
#include "ui/screens/status/status_dialogs.h"

namespace vyk {

namespace {

using NeighbourOpener = QCoro::Task<> (*)(QWidget*, ProviderContainer&);

/// A hook opening `open` over the host's window.
SaleScreenNeighbours::Dialog neighbourDialog(ProviderContainer& container, NeighbourOpener open) {
    return [&container, open](SaleScreenHost& host) -> QCoro::Task<void> {
        QWidget* anchor = qobject_cast<QWidget*>(host.dialogAnchor());
        co_await open(anchor, container);
    };
}

}  // namespace

void installSaleScreenNeighbourDialogs() {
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
        hooks.invoiceLookupView = [&container](SaleScreenHost&,
                                               std::function<void(SaleDocument)> picked) -> QObject* {
            InvoiceLookupView::Options options;
            options.mode = LookupMode::invoices;
            options.onPicked = [picked](const SaleDocument& document) { picked(document); };
            return new InvoiceLookupView(container, options);
        };
        hooks.orderLookup = [&container](SaleScreenHost& host) -> QCoro::Task<std::optional<SaleDocument>> {
            QWidget* anchor = qobject_cast<QWidget*>(host.dialogAnchor());
            co_return co_await showOrderLookupDialog(anchor, container);
        };
    });
}

}  // namespace vyk
