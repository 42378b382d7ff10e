/*
 * Forwards the edits started while browsing to a RestaurantOrderEdits and adds no rule of its own.
 * Callers get the adapter through the factory as the plain interface. By-value arguments are moved
 * on, and the coroutine methods hand back the callee's task directly.
 */
#include "application/restaurant/restaurant_browse_actions.h"

#include "application/restaurant/restaurant_order_edits.h"

namespace vyk {

namespace {

class OrderEditsBrowseActions : public RestaurantBrowseActions {
public:
    explicit OrderEditsBrowseActions(RestaurantOrderEdits& edits) : _edits(edits) {}

    QCoro::Task<void> addDish(Product product, std::optional<ProductUnitProduct> unit) override {
        return _edits.addDish(std::move(product), std::move(unit));
    }
    void assignCustomer(const Customer& customer) override { _edits.assignCustomer(customer); }
    QCoro::Task<void> addCustomer() override { return _edits.addCustomer(); }
    QCoro::Task<void> tapTable(DiningTable table, QString areaName, bool occupied) override {
        return _edits.tapTable(std::move(table), std::move(areaName), occupied);
    }
    QCoro::Task<void> openLookedUpOrder(SaleDocument document) override {
        return _edits.openLookedUpOrder(std::move(document));
    }

private:
    // Borrowed, not owned: the order edits must outlive this object.
    RestaurantOrderEdits& _edits;
};

}  // namespace

std::unique_ptr<RestaurantBrowseActions> orderEditsBrowseActions(RestaurantOrderEdits& edits) {
    return std::make_unique<OrderEditsBrowseActions>(edits);
}

}  // namespace vyk
