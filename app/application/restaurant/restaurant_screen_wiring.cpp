// RestaurantScreenState::fromContainer: the state over the providers.

#include <QTimer>

#include "application/catalog_extras/system_params_loader.h"
#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/database_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/providers/settings_providers.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "core/default_customer.h"
#include "core/session.h"
#include "data/local/pos_database.h"
#include "data/sync/sync_hub.h"
#include "domain/catalog/customer.h"
#include "domain/catalog/product.h"
#include "domain/sale/order_calculator.h"

namespace vyk {

namespace {

// Builds the restaurant screen state on top of the container's providers. Most dependencies are
// closures that read their provider at each call, so the state sees current values, with an empty
// fallback while a list or session has none; the writer and the database are read once, during the
// build. Afterwards sync events, changes of the occupied tables and a timer call into the state,
// until its teardown cuts the first two. The closures keep a plain pointer to the container, which
// must outlive the state.
template <typename T>
T valueOr(const AsyncState<T>& state, T fallback = {}) {
    return state.value ? *state.value : fallback;
}

/// The cart's pricing for a new customer: wholesale or retail prices by the
/// customer (hand-set prices stay), then totals and the invoice promotion.
void repriceAsInCart(ProviderContainer& container, SaleDocument& document) {
    // Without a calculator the document keeps its prices and totals untouched.
    const auto calculator = container.read(orderCalculatorProvider);
    if (!calculator) return;
    const auto params = loadedSystemParams(container.read(systemParamsProvider));
    // Stays retail unless the parameters are loaded and allow wholesale, the document names a
    // customer, and the loaded list marks that customer as wholesale. A customer list that is not
    // loaded therefore also means retail.
    bool wholesale = false;
    if (params && params->sellWholesale && !document.customerId.isEmpty()) {
        if (const auto* customers = container.read(customerListProvider).valueOrNull()) {
            for (const auto& customer : *customers) {
                if (customer.customerId == document.customerId) wholesale = customer.isWholesale;
            }
        }
    }
    // Null while the products are not loaded; the lookup below then finds no product for any id.
    const auto* products = container.read(productListProvider).valueOrNull();
    calculator->repriceForWholesale(
        document,
        [products](const QString& id) -> std::optional<Product> {
            if (!products) return std::nullopt;
            for (const auto& product : *products) {
                if (product.productId == id) return product;
            }
            return std::nullopt;
        },
        wholesale, [](const SaleLine&) -> std::optional<ProductUnitProduct> { return std::nullopt; });
    // Runs after the repricing, so the amounts come from the new line prices.
    calculator->calculateAmounts(document);
    calculator->setInvoicePromotion(document);
}

}  // namespace

std::unique_ptr<RestaurantScreenState> RestaurantScreenState::fromContainer(ProviderContainer& container,
                                                                            RestaurantHost& host) {
    ProviderContainer* c = &container;
    Dependencies deps{
        .controller = [c] { return c->read(restaurantControllerProvider); },
        .settings = [c]() -> std::optional<PosSettings> {
            // The settings are copied out, so the caller holds no pointer into the provider.
            const PosSettings* value = c->read(posSettingsProvider).value();
            return value ? std::optional(*value) : std::nullopt;
        },
        .params = [c] { return loadedSystemParams(c->read(systemParamsProvider)); },
        .viewer =
            [c] {
                const auto& session = c->read(sessionProvider).state();
                return session ? session->lookupViewer() : LookupViewer{};
            },
        .deleteRules =
            [c] {
                const auto& session = c->read(sessionProvider).state();
                return StoreDeleteRules::load(*c->read(settingsRepositoryProvider),
                                              session ? session->locationId : QString());
            },
        .canVoidOrder = [c] { return c->read(canProvider(Permission::voidOrder)); },
        .printedTables = [c] { return valueOr(c->read(provisionalPrintedTablesProvider)); },
        .occupiedTables = [c] { return valueOr(c->read(occupiedTablesProvider)); },
        .productPrinters = [c]() -> QCoro::Task<std::vector<ProductPrinter>> {
            co_return valueOr(c->read(productPrintersProvider));
        },
        .disabledPrinters = [c] { return c->read(disabledKitchenPrintersProvider).state(); },
        .tables = [c] { return valueOr(c->read(tablesProvider)); },
        .areas = [c] { return valueOr(c->read(areasProvider)); },
        .walkInCustomerId =
            [c] {
                const auto& info = c->read(defaultCustomerProvider).state();
                return info ? info->id : QString();
            },
        .repriceForCustomer = [c](SaleDocument& document) { repriceAsInCart(*c, document); },
        .clock = &DateTime::now,
        .writer = container.read(tableOrderWriterProvider),
    };
    auto state = std::make_unique<RestaurantScreenState>(std::move(deps), host);
    // Stays valid after the unique_ptr is returned, since the move does not relocate the object.
    RestaurantScreenState* self = state.get();

    SyncHub& hub = SyncHub::of(*container.read(databaseProvider));
    // With self as context, Qt also drops the connection when the state is destroyed; the handle
    // lets the teardown cut it earlier.
    const auto adopted = QObject::connect(&hub, &SyncHub::orderCodeAdopted, self,
                                          [self](const OrderCodeAdopted& event) { self->orderCodeAdopted(event); });
    const auto rejected = QObject::connect(&hub, &SyncHub::syncRejected, self,
                                           [self](const SyncRejected& event) { self->syncRejected(event); });
    // This listener has no QObject context, so it must be cancelled before self goes away. The
    // shared_ptr lets the teardown closure hold the subscription and remain copyable.
    auto occupied = std::make_shared<Subscription>(
        container.listen(occupiedTablesProvider, [self](const AsyncState<std::set<QString>>& sets) {
            // A loading or failed state still carries the previous set.
            if (sets.value) self->occupiedTablesChanged(*sets.value);
        }));
    // A child of the state, deleted along with it, which is why the teardown does not mention it.
    auto* timer = new QTimer(self);
    // In milliseconds: the first tick comes three seconds after the start, not at once.
    timer->setInterval(3000);
    QObject::connect(timer, &QTimer::timeout, self, [self] { self->tick(); });
    timer->start();
    self->_teardown.push_back([adopted, rejected, occupied] {
        QObject::disconnect(adopted);
        QObject::disconnect(rejected);
        occupied->cancel();
    });
    return state;
}

}  // namespace vyk
