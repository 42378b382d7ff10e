// CartPanelState::fromContainer: the panel's state over the providers.

#include "application/cart/cart_panel_state.h"
#include "application/catalog_extras/stock_checks.h"
#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/access/permission_guards.h"
#include "application/providers/cart_providers.h"
#include "application/providers/sale_completion_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/sale/sale_pay_flow.h"
#include "core/stock_guard.h"
#include "domain/log.h"

namespace vyk {

// The callbacks hold the container as a raw pointer and read its providers each time they run, so
// a new session or new parameters are seen without rebuilding the dependencies. The container must
// therefore outlive every copy of them.
CartPanelState::Dependencies CartPanelState::dependenciesOf(ProviderContainer& container) {
    ProviderContainer* c = &container;
    Dependencies deps;
    deps.completion = [c] { return c->read(saleCompletionProvider); };
    // Fills only what the container knows. The document, the editing and lock flags and compact
    // stay at their defaults here, and categories stays empty while its provider holds no value.
    deps.inputs = [c] {
        CartPanelInputs inputs;
        inputs.params = loadedSystemParams(c->read(systemParamsProvider));
        inputs.counter = c->read(counterPermissionsProvider);
        inputs.session = c->read(sessionProvider).state();
        if (const auto* categories = c->read(customerCategoryListProvider).valueOrNull()) inputs.categories = *categories;
        return inputs;
    };
    deps.ensureCounterAction = [c](GuardHost& guard, const QString& key) { return ensureCounterAction(guard, *c, key); };
    deps.ensureCanEditPrice = [c](GuardHost& guard) { return ensureCanEditPrice(guard, *c); };
    deps.ensureCanApplyReduction = [c](GuardHost& guard, bool invoice) {
        return ensureCanApplyReduction(guard, *c, invoice ? &deniedInvoiceReduction : &deniedLineReduction);
    };
    // The closure, not the coroutine, owns c. It is read before the first suspension; code added
    // after a co_await could use it only while the closure still exists.
    deps.ensureLineInStock = [c](GuardHost& guard, QString lineId, Decimal quantity) -> QCoro::Task<bool> {
        auto checks = c->read(stockChecksProvider);
        // Without a checker there is nothing to refuse with, so the quantity is accepted.
        if (!checks) co_return true;
        co_return co_await ensureCartLineQuantityInStock(guard, *checks, c->read(currentSaleProvider), lineId,
                                                         quantity);
    };
    // The flow is a local of the coroutine so that it lives until payFlow ends. A plain lambda
    // returning the task would destroy the flow while it is still running.
    deps.pay = [c](SaleScreenHost& screen) -> QCoro::Task<void> {
        SalePayFlow flow(salePayServicesOf(*c));
        co_await flow.payFlow(screen);
    };
    deps.printQr = [c](SaleScreenHost& screen) -> QCoro::Task<void> {
        SalePayFlow flow(salePayServicesOf(*c));
        co_await flow.printQr(screen);
    };
    deps.printBill = [c](SaleScreenHost& screen) -> QCoro::Task<void> {
        SalePayFlow flow(salePayServicesOf(*c));
        co_await flow.printBill(screen);
    };
    deps.logPrintError = [](const QString& error) { log::warn(log::tag::print, QStringLiteral("print failed"), error); };
    return deps;
}

std::unique_ptr<CartPanelState> CartPanelState::fromContainer(ProviderContainer& container, CartPanelHost& host,
                                                              bool compact) {
    auto state =
        std::make_unique<CartPanelState>(container.read(currentSaleProvider), dependenciesOf(container), host);
    state->_compact = compact;
    // The listeners need the object's own address: the unique_ptr is moved out on return, but the
    // state it points to stays in place.
    CartPanelState* target = state.get();
    // Takes any arguments because the four providers report values of different types; refresh
    // reads them anew anyway.
    auto refresh = [target](auto&&...) { target->refresh(); };
    state->_keepAlive.push_back(std::make_shared<Subscription>(container.listen(systemParamsProvider, refresh)));
    state->_keepAlive.push_back(std::make_shared<Subscription>(container.listen(counterPermissionsProvider, refresh)));
    state->_keepAlive.push_back(std::make_shared<Subscription>(container.listen(sessionProvider, refresh)));
    state->_keepAlive.push_back(std::make_shared<Subscription>(container.listen(customerCategoryListProvider, refresh)));
    // Runs once _compact is set, so the caller receives a state already computed for its layout.
    state->refresh();
    return state;
}

}  // namespace vyk
