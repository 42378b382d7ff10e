#pragma once

#include <vector>

#include <QString>

#include "domain/category/product_category.h"
#include "domain/repository/product_category_repository.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The product categories of each location. They have no table: each
/// location's list is one JSON array in the settings store.
class LocalProductCategoryRepository : public ProductCategoryRepository {
public:
    explicit LocalProductCategoryRepository(db::PosDatabase& database) : _database(database) {}

    /// "catalog.productCategories." followed by the location id.
    static QString key(const QString& locationId);

    /// The stored list of the location, in stored order. Empty for an empty
    /// location id, no or an empty stored value, and for a stored value that
    /// is not a JSON array (logged as "product categories unreadable").
    /// Elements that are not objects are skipped.
    std::vector<ProductCategory> categories(const QString& locationId) override;
    /// Stores the list as compact JSON under key(locationId), replacing the
    /// earlier one (an empty id writes under the bare prefix).
    void replace(const QString& locationId, const std::vector<ProductCategory>& categories) override;

private:
    db::PosDatabase& _database;
};

}  // namespace vyk
