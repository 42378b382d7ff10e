// QuickSaleState over the provider container: the normal sale screen's
// dependencies plus the repeat's price list, and the subscriptions that
// tell the screen when an input outside the cart changed.

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/database_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/sale_state_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/providers/cart_providers.h"
#include "application/sale/product_search_index_provider.h"
#include "application/sale/quick/quick_sale_state.h"
#include "core/current_sale.h"
#include "core/session.h"
#include "domain/repository/product_repository.h"

namespace vyk {

// Builds closures that read the container when they run, so each call gets the current repository
// or calculator and not the one present at wiring time. They hold a plain pointer to the
// container, which must outlive the state.
QuickSaleState::Dependencies QuickSaleState::dependenciesOf(ProviderContainer& container) {
    ProviderContainer* c = &container;
    Dependencies d;
    d.sale = NormalSaleState::dependenciesOf(container);
    // With no repository the closure yields an empty list, so callers need no null check.
    d.activeProducts = [c](const QString& locationId) {
        auto repository = c->read(productRepositoryProvider);
        return repository ? repository->activeProducts(locationId) : std::vector<Product>{};
    };
    d.calculator = [c] { return c->read(orderCalculatorProvider); };
    d.reloadCustomers = [c] { c->invalidate(customerListProvider); };
    return d;
}

// The callbacks below hold a raw pointer to the state. It stays valid when the unique_ptr is
// returned, because the object itself does not move.
std::unique_ptr<QuickSaleState> QuickSaleState::fromContainer(ProviderContainer& container, QuickSaleHost& host) {
    auto state = std::make_unique<QuickSaleState>(container.read(currentSaleProvider), dependenciesOf(container), host);
    QuickSaleState* target = state.get();
    auto changed = [target](auto&&...) { emit target->changed(); };
    // Each subscription is stored in the state it notifies, so the listening lasts beyond this
    // function.
    auto keep = [target](Subscription subscription) {
        target->_keepAlive.push_back(std::make_shared<Subscription>(std::move(subscription)));
    };
    // The values passed to the listener are dropped; the screen is just told to look again.
    keep(container.listen(systemParamsProvider, changed));
    keep(container.listen(sessionProvider, changed));
    keep(container.listen(counterPermissionsProvider, changed));
    keep(container.listen(visibleHeldSalesProvider, changed));
    return state;
}

}  // namespace vyk
