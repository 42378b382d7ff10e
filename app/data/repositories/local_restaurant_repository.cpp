/*
 * Writes the areas and dining tables of one location's floor plan. Upserts go through
 * RestaurantStore and stamp each row with the repository's own location id. Deletes remove no
 * rows: they update the display status directly, and deleting an area marks its tables as well.
 */
#include "data/repositories/local_restaurant_repository.h"

#include "data/local/pos_database.h"
#include "data/local/restaurant_rows.h"
#include "data/local/restaurant_store.h"

namespace vyk {

namespace {

const QString kDeleted = QStringLiteral("0");

}  // namespace

void LocalRestaurantRepository::upsertArea(const Area& area) {
    db::RestaurantStore(_database).upsertArea({
        .areaId = area.areaId,
        .areaName = area.areaName,
        .dispStatus = area.dispStatus,
        .locationId = _locationId,
    });
}

void LocalRestaurantRepository::upsertTable(const DiningTable& table) {
    // The domain's table name is stored as the label, and the location comes from the repository,
    // not from the table passed in.
    db::RestaurantStore(_database).upsertDiningTable({
        .tableId = table.tableId,
        .areaId = table.areaId,
        .tableLabel = table.tableName,
        .capacity = table.capacity,
        .dispStatus = table.dispStatus,
        .locationId = _locationId,
    });
}

void LocalRestaurantRepository::deleteArea(const QString& areaId) {
    const auto& areas = _database.areas();
    const auto& tables = _database.diningTables();
    // Together or not at all: an area marked deleted whose tables still show
    // would leave tables on the floor plan without their area.
    _database.transaction([&] {
        // The change set names only the status, and an id that matches no row changes nothing.
        _database.update(areas, areas.column(u"area_id").equals(areaId), db::AreasCompanion{.dispStatus = kDeleted});
        _database.update(tables, tables.column(u"area_id").equals(areaId),
                         db::DiningTablesCompanion{.dispStatus = kDeleted});
    });
}

// Marks this one table and leaves its area as it is.
void LocalRestaurantRepository::deleteTable(const QString& tableId) {
    const auto& tables = _database.diningTables();
    _database.update(tables, tables.column(u"table_id").equals(tableId),
                     db::DiningTablesCompanion{.dispStatus = kDeleted});
}

}  // namespace vyk
