#pragma once

#include <functional>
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

class OrderCalculator;
class RestaurantHost;
class RestaurantScreenState;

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

/// The plain actions over the screen state alone: a table opens (a free one
/// with an empty ticket), a dish is added by the calculator, a customer is
/// put on the order; a looked-up order opens its table. Used until the order
/// edits are bound.
std::unique_ptr<RestaurantBrowseActions> basicBrowseActions(
    RestaurantScreenState& state, RestaurantHost& host,
    std::function<std::shared_ptr<const OrderCalculator>()> calculator,
    std::function<std::vector<DiningTable>()> tables, std::function<void()> showTables);

}  // namespace vyk
