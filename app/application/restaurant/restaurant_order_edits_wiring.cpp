// RestaurantOrderEdits::fromContainer: the edits over the providers.

#include "application/access/permission_guards.h"
#include "application/catalog_extras/stock_checks.h"
#include "application/container/provider_container.h"
#include "application/providers/cart_providers.h"
#include "application/providers/master_data_providers.h"
#include "application/providers/restaurant_providers.h"
#include "application/providers/sale_providers.h"
#include "application/providers/session_providers.h"
#include "application/restaurant/restaurant_edit_texts.h"
#include "application/restaurant/restaurant_order_edits.h"
#include "application/restaurant/restaurant_screen_state.h"
#include "core/current_sale.h"
#include "core/guard_host.h"
#include "core/member_points_book.h"
#include "core/session.h"
#include "data/sync/master_data_sync.h"

namespace vyk {

namespace {

/// The guards' snack bar is the restaurant screen's toast.
class RestaurantEditsGuardHost : public GuardHost {
public:
    // Keeps a plain reference, so the restaurant screen's host has to outlive this adapter and the
    // guard closures that share it.
    explicit RestaurantEditsGuardHost(RestaurantHost& host) : _host(host) {}
    bool isShown() const override { return _host.isShown(); }
    void showSnackBar(const QString& text) override { _host.toast(text); }

private:
    RestaurantHost& _host;
};

// Nullopt stands for three cases alike: the container is gone, there is no sync, or the refresh
// brought nothing back. The id is taken by value so that the coroutine frame owns it.
QCoro::Task<std::optional<Product>> restaurantFreshProduct(std::weak_ptr<void> alive, ProviderContainer* container,
                                                           QString productId) {
    // Comes before the first use of `container`, a raw pointer that only the token can vouch for.
    if (!alive.lock()) co_return std::nullopt;
    const std::shared_ptr<MasterDataSync> sync = container->read(masterDataSyncProvider);
    if (!sync) co_return std::nullopt;
    QStringList ids{std::move(productId)};
    // The local `sync` holds a share of the object while the refresh is suspended, and the
    // container is not touched after this point.
    const std::vector<Product> fresh = co_await sync->refreshProducts(std::move(ids));
    // `front()` on an empty vector is undefined, so an empty answer has to leave here.
    if (fresh.empty()) co_return std::nullopt;
    co_return fresh.front();
}

QCoro::Task<std::optional<std::int64_t>> restaurantMemberPoints(std::weak_ptr<void> alive,
                                                                ProviderContainer* container, QString customerId,
                                                                QString orderId) {
    // The order of the two tests matters: an expired token short-circuits before the container is
    // read for the session.
    if (!alive.lock() || !container->read(sessionProvider).state()) co_return std::nullopt;
    const auto book = container->read(memberPointsBookProvider);
    if (!book) co_return std::nullopt;
    const MemberPoints points = co_await book->before(std::move(customerId), std::move(orderId));
    co_return points.points;
}

}  // namespace

// The closures read their provider at each call instead of keeping its value, so they follow
// whatever it holds then. They capture the container as a raw pointer, so it must still exist when
// they run.
std::unique_ptr<RestaurantOrderEdits> RestaurantOrderEdits::fromContainer(ProviderContainer& container,
                                                                          RestaurantScreenState& state) {
    ProviderContainer* c = &container;
    // Shared by the three guard closures and freed with the last of them.
    auto guardHost = std::make_shared<RestaurantEditsGuardHost>(state.host());
    // Passed to the fresh product and member points closures, whose coroutines test it before
    // reading; the other closures go straight to the container.
    const std::weak_ptr<void> alive = container.aliveToken();
    Dependencies deps{
        .calculator = [c] { return c->read(orderCalculatorProvider); },
        .stock = [c] { return c->read(stockChecksProvider); },
        .canEditPrice = [c, guardHost] { return ensureCanEditPrice(*guardHost, *c); },
        .canApplyReduction =
            [c, guardHost](bool invoice) {
                return ensureCanApplyReduction(*guardHost, *c, invoice ? deniedInvoiceReduction : deniedLineReduction);
            },
        .canManageCustomers =
            [c, guardHost] {
                return ensurePermission(*guardHost, *c, Permission::manageCustomers,
                                        restaurant_edit_texts::notAuthorizedToAddCustomer());
            },
        .walkInCustomer = [c]() { return c->read(defaultCustomerProvider).ensureLoaded(); },
        .walkInCustomerNow = [c] { return c->read(defaultCustomerProvider).state(); },
        .memberPoints = [c, alive](QString customerId,
                                   QString orderId) { return restaurantMemberPoints(alive, c, customerId, orderId); },
        .markSellerPicked = [c](QString orderId) { c->read(tableSellerPickedProvider).add(orderId); },
        .freshProduct = [c, alive](QString productId) { return restaurantFreshProduct(alive, c, productId); },
        .productListStale = [c] { c->invalidate(productListProvider); },
        .cartHoldsOtherSale =
            [c](QString documentId) {
                const SaleDocument& cart = c->read(currentSaleProvider).state();
                // With two lines of document A in the cart, asking for A gives false and asking
                // for B gives true; an empty cart gives false whatever its id.
                return !cart.details.empty() && cart.id != documentId;
            },
        .loadIntoCart = [c](SaleDocument document) { c->read(currentSaleProvider).load(document, true); },
    };
    return std::make_unique<RestaurantOrderEdits>(state, std::move(deps));
}

}  // namespace vyk
