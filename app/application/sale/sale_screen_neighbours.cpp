/*
 * Collects binders in one process-wide list and runs them in installation order over an empty hook
 * set, so a later binder can replace a hook an earlier one set.
 */
#include "application/sale/sale_screen_neighbours.h"

#include <vector>

#include "application/container/provider_container.h"

namespace vyk {

namespace {

std::vector<SaleScreenNeighboursBinder>& installedNeighbourBinders() {
    static std::vector<SaleScreenNeighboursBinder> binders;
    return binders;
}

}  // namespace

// Reaches only hook sets built afterwards; one already built is not filled again.
void installSaleScreenNeighboursBinder(SaleScreenNeighboursBinder binder) {
    installedNeighbourBinders().push_back(std::move(binder));
}

const Cell<std::shared_ptr<SaleScreenNeighbours>> saleScreenNeighboursProvider(
    "saleScreenNeighboursProvider", [](const Ref& ref) {
        auto hooks = std::make_shared<SaleScreenNeighbours>();
        for (const SaleScreenNeighboursBinder& bind : installedNeighbourBinders()) bind(ref.container(), *hooks);
        return hooks;
    });

}  // namespace vyk
