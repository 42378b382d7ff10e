#pragma once

#include <optional>
#include <vector>

#include "application/restaurant/restaurant_browse_rules.h"
#include "domain/category/product_category.h"
#include "domain/sale/sale_document.h"
#include "domain/search/product_search.h"

namespace vyk {

/// What the browsing workspaces show, collected by the screen from its
/// providers at each refresh (a value still loading counts as empty).
struct RestaurantBrowseData {
    std::vector<Area> areas{};
    std::vector<DiningTable> tables{};
    TableSets sets{};
    ProductSearchIndex products{};
    bool productsLoading = false;
    QString productsError{};
    std::vector<ProductCategory> categories{};
    std::vector<FavouriteGroup> favorites{};
    std::vector<Customer> customers{};
    bool customersLoading = false;
    QString customersError{};
    std::optional<QString> selectedTableId{};
    std::optional<SaleDocument> order{};
    bool mapExpanded = false;
    bool compact = false;
    int screenWidth = 1280;
    DateTime now{};
};

}  // namespace vyk
