#pragma once

#include <QString>

#include "domain/catalog/area.h"
#include "domain/catalog/dining_table.h"

namespace vyk {

/// The restaurant layout. Deletes are soft (status "0"); deleting an area
/// also marks its tables.
class RestaurantRepository {
public:
    virtual ~RestaurantRepository() = default;

    virtual void upsertArea(const Area& area) = 0;
    virtual void deleteArea(const QString& areaId) = 0;
    virtual void upsertTable(const DiningTable& table) = 0;
    virtual void deleteTable(const QString& tableId) = 0;
};

}  // namespace vyk
