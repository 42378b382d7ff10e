/*
 * Connects the cart to the rest of the application. CurrentSale is built once with a bundle of
 * callbacks that fetch session, operator, customers, products and parameters from the container
 * when called, so the cart sees current values without being rebuilt. Its build step restarts the
 * sale when the session scope changes and passes on changes of operator, loyalty program and
 * default customer as events. The cells for the default customer and the member points follow the
 * session in their own way, one keeping its object and the other making a new one.
 */
#include "application/providers/cart_providers.h"

#include "application/providers/counter_providers.h"

#include "application/catalog_extras/product_units.h"
#include "application/container/async_cell.h"
#include "application/providers/database_providers.h"
#include "application/providers/gateway_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "data/local/pos_database.h"
#include "data/sync/master_data_sync.h"
#include "domain/catalog/customer.h"
#include "domain/gateway/master_data_gateway.h"
#include "domain/promotion/loyalty_program.h"

namespace vyk {
namespace {

/// A reader of the container that answers `fallback` once the container is
/// gone (follow-ups of the cart may end after it).
template <typename F, typename R>
auto whileAlive(ProviderContainer& container, F read, R fallback) {
    // The container pointer is used only after the token has been locked. Both returns must deduce
    // the same type, which is why callers spell out fallbacks such as std::optional<Session>()
    // instead of std::nullopt. The lambda returns by value, so a state read from the container is
    // copied and does not dangle.
    return [alive = container.aliveToken(), container = &container, read = std::move(read), fallback](auto&&... args) {
        if (!alive.lock()) return fallback;
        return read(*container, std::forward<decltype(args)>(args)...);
    };
}

/// The selling units of a product, for repricing lines sold in another unit;
/// none once the container is gone.
QCoro::Task<std::vector<ProductUnitProduct>> cartProductUnits(std::weak_ptr<void> alive, ProviderContainer* container,
                                                              QString productId) {
    // The parameters are taken by value because they must live in the coroutine frame. Once the
    // wait is over the container is not touched again, so one check at the start is enough.
    if (!alive.lock()) co_return std::vector<ProductUnitProduct>{};
    std::vector<ProductUnitProduct> units = co_await container->future(productUnitsProvider(productId));
    co_return units;
}

/// The server's fresh copy of a product just added to the cart, through the
/// master-data sync (which stores it); none without that sync or once the
/// container is gone.
QCoro::Task<std::vector<Product>> refreshCartProduct(std::weak_ptr<void> alive, ProviderContainer* container,
                                                     QString productId) {
    if (!alive.lock()) co_return std::vector<Product>{};
    // The shared_ptr in the frame keeps the sync object alive until its answer has arrived, even
    // if its cell is rebuilt meanwhile.
    const std::shared_ptr<MasterDataSync> sync = container->read(masterDataSyncProvider);
    if (!sync) co_return std::vector<Product>{};
    QStringList ids;
    ids.append(std::move(productId));
    std::vector<Product> fresh = co_await sync->refreshProducts(std::move(ids));
    co_return fresh;
}

// Gathers what the cart needs as callbacks. They use read and not watch: none of them makes the
// cart depend on a provider, so a new product list or parameter set does not rebuild the cart.
CurrentSale::Services servicesOf(ProviderContainer& container) {
    CurrentSale::Services services;
    services.calculator = [&container] { return container.read(orderCalculatorProvider); };
    services.session = whileAlive(
        container, [](ProviderContainer& c) { return c.read(sessionProvider).state(); }, std::optional<Session>());
    services.counterOperator = whileAlive(
        container, [](ProviderContainer& c) { return c.read(counterOperatorProvider); },
        std::optional<CounterOperator>());
    services.defaultCustomer = whileAlive(
        container, [](ProviderContainer& c) { return c.read(defaultCustomerProvider).state(); },
        std::optional<DefaultCustomerInfo>());
    services.isSettling = whileAlive(
        container,
        [](ProviderContainer& c, const QString& id) { return c.read(settlingSaleIdsProvider)->contains(id); }, false);
    services.systemParams = whileAlive(
        container, [](ProviderContainer& c) { return loadedSystemParams(c.read(systemParamsProvider)); },
        std::optional<SystemParams>());
    // Searches the loaded customer list from the start. A list that has not loaded yet and an id
    // that is not in it both answer false, so such a customer counts as not wholesale.
    services.isWholesaleCustomer = whileAlive(
        container,
        [](ProviderContainer& c, const QString& id) {
            const auto* customers = c.read(customerListProvider).valueOrNull();
            if (!customers) return false;
            for (const auto& customer : *customers) {
                if (customer.customerId == id) return customer.isWholesale;
            }
            return false;
        },
        false);
    // Hands out a copy of the list. An empty result can mean an empty catalog or a list that has
    // not loaded; the caller cannot tell these apart.
    services.productList = whileAlive(
        container,
        [](ProviderContainer& c) {
            const auto* products = c.read(productListProvider).valueOrNull();
            return products ? *products : std::vector<Product>{};
        },
        std::vector<Product>{});
    services.memberPoints = [&container](QString customerId, QString documentId) {
        return container.read(memberPointsBookProvider)->before(customerId, documentId);
    };
    // The token, the pointer and the id are passed by value into a named coroutine, so they do not
    // depend on this closure staying alive during the wait.
    services.productUnits = [alive = container.aliveToken(), &container](QString productId) {
        return cartProductUnits(alive, &container, std::move(productId));
    };
    services.refreshProduct = [alive = container.aliveToken(), &container](QString productId) {
        return refreshCartProduct(alive, &container, std::move(productId));
    };
    // Invalidating makes the product list load again, for instance after a refreshed product was
    // stored; after the container's end the call does nothing.
    services.productListStale = [alive = container.aliveToken(), &container] {
        if (alive.lock()) container.invalidate(productListProvider);
    };
    return services;
}

}  // namespace

// Gives the bare value in place of the notifier, so a listener such as the cart receives the
// operator itself.
const Cell<std::optional<CounterOperator>> counterOperatorProvider("counterOperatorProvider", [](const Ref& ref) {
    return ref.watch(counterOperatorNotifierProvider).state();
});

const NotifierCell<DefaultCustomer> defaultCustomerProvider(
    "defaultCustomerProvider",
    [](const Ref& ref) {
        ProviderContainer& container = ref.container();
        auto session = whileAlive(
            container, [](ProviderContainer& c) { return c.read(sessionProvider).state(); }, std::optional<Session>());
        // The gateway is looked up inside the callback, so a lookup that throws does so when the
        // gateway is needed and does not prevent the customer object from being created.
        auto gateway = [&container] { return container.read(masterDataGatewayProvider); };
        return std::make_unique<DefaultCustomer>(ref.read(databaseProvider), session, gateway);
    },
    [](DefaultCustomer& customer, const Ref& ref) {
        // Only the account id is watched: a change of store or user within the same account does
        // not cause another refresh. Signing out turns the id into an empty string, which is a
        // change as well.
        ref.watch(sessionProvider.select(
            [](const SessionNotifier& n) { return n.state() ? n.state()->accountId : QString(); }));
        customer.refresh();
    });

// The book can be built without a gateway. The lookup error is kept and thrown only when points
// are requested from the server, so whatever the book does with the database alone still works.
const Cell<std::shared_ptr<MemberPointsBook>> memberPointsBookProvider("memberPointsBookProvider", [](const Ref& ref) {
    const auto session = ref.watch(sessionProvider).state();
    std::shared_ptr<MasterDataGateway> gateway;
    std::exception_ptr missing;
    try {
        gateway = ref.watch(masterDataGatewayProvider);
    } catch (...) {
        missing = std::current_exception();
    }
    auto serverPoints = [session, gateway, missing](QString customerId) -> QCoro::Task<std::optional<std::int64_t>> {
        // The test for an account comes first: signed out, the answer is "no points known", and a
        // missing gateway is not reported as an error.
        if (!session || session->accountId.isEmpty()) co_return std::nullopt;
        if (missing) std::rethrow_exception(missing);
        co_return co_await gateway->getLoyaltyPoint(session->identity(), customerId);
    };
    return std::make_shared<MemberPointsBook>(ref.watch(databaseProvider), serverPoints);
});

// Watches nothing, so a session change does not empty the set: a sale whose settling began before
// the change is still found in it.
const Cell<std::shared_ptr<SettlingSaleIds>> settlingSaleIdsProvider("settlingSaleIdsProvider", [](const Ref&) {
    return std::make_shared<SettlingSaleIds>();
});

const NotifierCell<CurrentSale> currentSaleProvider(
    "currentSaleProvider", [](const Ref& ref) { return std::make_unique<CurrentSale>(servicesOf(ref.container())); },
    [](CurrentSale& sale, const Ref& ref) {
        // A change of account, user or store always starts an empty sale.
        ref.watch(sessionScopeProvider);
        // Also runs on the first build. It comes before the listeners are registered, so the
        // events below meet a sale that has already been reset.
        sale.restart();
        CurrentSale* cart = &sale;
        // These are listened to and not watched. A watch would rerun this build, and with it
        // restart(), so a mere change of operator would empty a cart in progress.
        ref.listen(counterOperatorProvider,
                   [cart](const std::optional<CounterOperator>& op) { cart->operatorChanged(op); });
        ref.listen(loyaltyProgramProvider, [cart](const AsyncState<std::optional<LoyaltyProgram>>& state) {
            // During a reload the state can still carry the earlier value; such states are passed
            // over until loading ends. The value may itself be empty, so the cart is also told
            // when there is no loyalty program.
            if (state.hasValue() && !state.isLoading) cart->loyaltyLoaded();
        });
        ref.listen(defaultCustomerProvider,
                   [cart](DefaultCustomer& customer) { cart->defaultCustomerLoaded(customer.state()); });
    });

}  // namespace vyk
