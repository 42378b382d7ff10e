#pragma once

#include <vector>

#include <QString>

#include "domain/category/product_category.h"

namespace vyk {

/// The category list of each location.
class ProductCategoryRepository {
public:
    virtual ~ProductCategoryRepository() = default;

    /// Empty for an empty location id.
    virtual std::vector<ProductCategory> categories(const QString& locationId) = 0;
    virtual void replace(const QString& locationId, const std::vector<ProductCategory>& categories) = 0;
};

}  // namespace vyk
