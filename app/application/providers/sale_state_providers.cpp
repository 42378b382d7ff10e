/*
 * Wires the state around a sale in progress: uploads, shift control, held sales, paused invoices
 * and the shift stamp on a document. Two kinds of access are mixed deliberately. A watched value
 * rebuilds the object when it changes, while a lambda that reads the container looks the value up
 * at call time, so a long-lived object follows the session without being rebuilt.
 */
#include "application/providers/sale_state_providers.h"

#include "application/container/stream_cell.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/sync_providers.h"
#include "core/local_sale_uploads.h"
#include "core/sync_engine_uploads.h"
#include "data/local/pos_database.h"
#include "domain/shift/work_session.h"

namespace vyk {

// The engine is watched even when it is null, so the local fallback gives way to the engine-backed
// uploads as soon as one appears.
const Cell<std::shared_ptr<SaleUploads>> saleUploadsProvider("saleUploadsProvider", [](const Ref& ref) {
    if (auto engine = ref.watch(syncEngineProvider)) {
        return std::shared_ptr<SaleUploads>(std::make_shared<SyncEngineUploads>(engine));
    }
    ProviderContainer& container = ref.container();
    auto alive = container.aliveToken();
    return std::shared_ptr<SaleUploads>(std::make_shared<LocalSaleUploads>(
        ref.watch(databaseProvider), [alive, &container]() -> std::optional<Session> {
            // The lambda may be called after the container is gone, so the token is checked before
            // the captured reference is touched; the caller then gets the same nullopt as when
            // signed out.
            if (!alive.lock()) return std::nullopt;
            return container.read(sessionProvider).state();
        }));
});

const Cell<std::shared_ptr<WorkSessionController>> workSessionControllerProvider(
    "workSessionControllerProvider", [](const Ref& ref) {
        // Nothing is watched here, so the controller is not rebuilt on a sign-in or a change of
        // store; each reader fetches the current object when called, and its result should not be
        // assumed equal between two calls.
        ProviderContainer* container = &ref.container();
        WorkSessionController::Readers readers;
        readers.session = [container] { return container->read(sessionProvider).state(); };
        readers.shifts = [container] { return container->read(workSessionRepositoryProvider); };
        readers.orders = [container] { return container->read(orderRepositoryProvider); };
        readers.uploads = [container] { return container->read(saleUploadsProvider); };
        return std::make_shared<WorkSessionController>(readers);
    });

// Kept in a cell of its own that watches nothing, so its contents do not depend on the life of the
// notifier below or on the session.
const Cell<std::shared_ptr<HeldSalesByStore>> _heldSalesByStoreProvider("_heldSalesByStoreProvider", [](const Ref&) {
    return std::make_shared<HeldSalesByStore>();
});

const NotifierCell<HeldSales> heldSalesProvider(
    "heldSalesProvider",
    [](const Ref& ref) {
        ProviderContainer* container = &ref.container();
        return std::make_unique<HeldSales>(ref.read(_heldSalesByStoreProvider),
                                           [container] { return container->read(orderRepositoryProvider); });
    },
    [](HeldSales& held, const Ref& ref) {
        // Only the pair of account and location is selected, so a session change that leaves both
        // alone, such as a new full name, causes no rebinding. Signed out, the pair is two empty
        // strings.
        const auto store = ref.watch(sessionProvider.select([](const SessionNotifier& n) {
            return n.state() ? std::pair(n.state()->accountId, n.state()->locationId) : std::pair<QString, QString>();
        }));
        held.bind(store.first, store.second, ref.read(saleUploadsProvider)->invoiceCodeAdopted());
        // The old binding's subscription goes with this build.
        HeldSales* target = &held;
        ref.onDispose([target] { target->unbind(); });
    });

const Cell<std::shared_ptr<const std::vector<SaleDocument>>> visibleHeldSalesProvider(
    "visibleHeldSalesProvider", [](const Ref& ref) {
        // Only the cart's id is selected, so editing lines of the same cart does not recompute the
        // list. Each build makes a new const vector, so a reader holding an earlier pointer keeps
        // an unchanged snapshot.
        const QString cartId =
            ref.watch(currentSaleProvider.select([](const CurrentSale& sale) { return sale.state().id; }));
        return std::make_shared<const std::vector<SaleDocument>>(
            visibleHeldSales(ref.watch(heldSalesProvider).state(), cartId));
    });

const Cell<std::shared_ptr<PausedInvoices>> pausedInvoicesProvider("pausedInvoicesProvider", [](const Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto alive = container->aliveToken();
    PausedInvoices::Parts parts;
    // A change in the database, orders or uploads builds a new object, whereas the gateway and
    // identity below are looked up at each call.
    parts.database = ref.watch(databaseProvider);
    parts.orders = ref.watch(orderRepositoryProvider);
    parts.uploads = ref.watch(saleUploadsProvider);
    parts.invoiceGateway = [container] { return container->read(invoiceGatewayProvider); };
    parts.identity = [alive, container]() -> std::optional<PosIdentity> {
        if (!alive.lock()) return std::nullopt;
        const auto& session = container->read(sessionProvider).state();
        return session ? std::optional<PosIdentity>(session->identity()) : std::nullopt;
    };
    return std::make_shared<PausedInvoices>(parts);
});

// Uses read rather than watch: the document gets the cashier and shift as they are at this moment,
// and later changes do not reach it.
void stampWorkSessionOf(ProviderContainer& container, SaleDocument& document) {
    const auto& shift = container.read(currentWorkSessionProvider);
    const auto& session = container.read(sessionProvider).state();
    std::optional<QString> cashier;
    // With an empty full name and the username "till1", the cashier is "till1"; signed out, it
    // stays nullopt.
    if (session) cashier = session->fullName.isEmpty() ? session->username : session->fullName;
    std::optional<QString> shiftId;
    // The outer check asks whether the stream has a value yet, the inner one whether a shift is
    // open. If either fails, no shift id is passed on, so a document stamped before the first
    // value arrives gets none.
    if (shift.value && *shift.value) shiftId = (*shift.value)->id;
    stampWorkSession(document, cashier, shiftId);
}

}  // namespace vyk
