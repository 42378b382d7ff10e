#pragma once

#include <memory>
#include <vector>

#include "application/container/cell.h"
#include "application/container/notifier_cell.h"
#include "core/held_sales.h"
#include "core/paused_invoices.h"
#include "core/sale_uploads.h"
#include "core/work_session_controller.h"

namespace vyk {

class ProviderContainer;

/// The upload queue's entry points: the sync engine, or while none can be
/// built, the queue alone (its rows wait for an engine).
extern const Cell<std::shared_ptr<SaleUploads>> saleUploadsProvider;
/// Created once; holds the container and reads everything when called.
extern const Cell<std::shared_ptr<WorkSessionController>> workSessionControllerProvider;
/// The held-sale lists per store for the whole process.
extern const Cell<std::shared_ptr<HeldSalesByStore>> _heldSalesByStoreProvider;
/// The held sales of the account and store; rebound when either changes.
extern const NotifierCell<HeldSales> heldSalesProvider;
/// The paused held sales other than the cart's.
extern const Cell<std::shared_ptr<const std::vector<SaleDocument>>> visibleHeldSalesProvider;
extern const Cell<std::shared_ptr<PausedInvoices>> pausedInvoicesProvider;

/// Stamps the open shift's id and the signed-in cashier's name on a document.
void stampWorkSessionOf(ProviderContainer& container, SaleDocument& document);

}  // namespace vyk
