/*
 * Writes single rows by handing each companion to insertOrUpdate of the database with the matching
 * table, and passes its return value back unchanged.
 */
#include "data/local/restaurant_store.h"

#include "data/local/pos_database.h"

namespace vyk::db {

std::int64_t RestaurantStore::upsertArea(const AreasCompanion& companion) {
    return _database.insertOrUpdate(_database.areas(), companion);
}

std::int64_t RestaurantStore::upsertDiningTable(const DiningTablesCompanion& companion) {
    return _database.insertOrUpdate(_database.diningTables(), companion);
}

}  // namespace vyk::db
