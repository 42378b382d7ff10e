#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "domain/catalog/customer.h"
#include "domain/catalog/dining_table.h"
#include "domain/catalog/product.h"
#include "domain/catalog/product_unit_product.h"
#include "domain/sale/sale_document.h"

namespace vyk {

class RestaurantOrderEdits;

/// The edits the browsing workspaces start on the selected table's order:
/// a dish tapped or found by the search, a customer picked, a table tapped,
/// a document picked in the orders tab. The screen routes them through this
/// one interface so the order's editing rules live in one place.
class RestaurantBrowseActions {
public:
    virtual ~RestaurantBrowseActions() = default;

    virtual QCoro::Task<void> addDish(Product product, std::optional<ProductUnitProduct> unit) = 0;
    virtual void assignCustomer(const Customer& customer) = 0;
    /// Alt+A and the customers tab's "Add customer".
    virtual QCoro::Task<void> addCustomer() = 0;
    virtual QCoro::Task<void> tapTable(DiningTable table, QString areaName, bool occupied) = 0;
    virtual QCoro::Task<void> openLookedUpOrder(SaleDocument document) = 0;
};

/// The browsing edits as the order edits run them.
std::unique_ptr<RestaurantBrowseActions> orderEditsBrowseActions(RestaurantOrderEdits& edits);

}  // namespace vyk
