/*
 * Builds the gear menu and the quick access of a sale screen from shared services, and prepares
 * what their entries run. Session, parameters and hooks are fetched again on each call, so a menu
 * follows the state at that moment. Route functions are passed on as they are, empty ones
 * included.
 */
#include "application/sale/sale_screen_menus.h"

namespace vyk {

// Never null: a missing service and one that returns null both give a set of empty hooks, so
// callers dereference the result unchecked.
std::shared_ptr<SaleScreenNeighbours> SaleScreenMenus::neighbours() const {
    auto hooks = _services.neighbours ? _services.neighbours() : nullptr;
    return hooks ? hooks : std::make_shared<SaleScreenNeighbours>();
}

std::vector<GearMenuEntry> SaleScreenMenus::gearEntries(GearMenuKind kind) const {
    return gearMenuEntries(kind, _services.session ? _services.session() : std::nullopt,
                           _services.params ? _services.params() : std::nullopt, *neighbours(), _services.can);
}

QCoro::Task<void> SaleScreenMenus::runGear(GearMenuKind kind, QString value, SaleScreenHost& host) const {
    GearMenuServices services;
    services.go = _routes.go;
    services.push = _routes.push;
    services.syncAll = _services.syncAll;
    services.signOut = _services.signOut;
    auto hooks = neighbours();
    services.neighbours = [hooks] { return hooks; };
    co_await runGearMenuValue(kind, value, host, services);
}

std::vector<QuickAccessGroup> SaleScreenMenus::quickAccessGroups(QuickAccessInputs inputs) const {
    inputs.params = _services.params ? _services.params() : std::nullopt;
    inputs.can = _services.can;
    // The qualifier is needed: inside the class the bare name finds this method, not the free
    // function.
    return vyk::quickAccessGroups(inputs, *neighbours());
}

QuickAccessServices SaleScreenMenus::quickAccessServices() const {
    QuickAccessServices services;
    services.go = _routes.go;
    services.push = _routes.push;
    services.ensurePermission = _services.ensurePermission;
    services.productCategoryNames = _services.productCategoryNames;
    services.customerCategoryNames = _services.customerCategoryNames;
    // Wrapped only when set, since a wrapper around an empty function would look bound and throw
    // when called.
    if (_services.syncAll) {
        auto sync = _services.syncAll;
        services.fullSync = [sync]() -> QCoro::Task<QString> { co_return co_await sync(true); };
    }
    auto hooks = neighbours();
    services.neighbours = [hooks] { return hooks; };
    return services;
}

}  // namespace vyk
