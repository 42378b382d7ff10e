#pragma once

#include <cstdint>

#include "data/local/restaurant_rows.h"

namespace vyk::db {

class PosDatabase;

/// The writes of the database on single areas and dining tables.
class RestaurantStore {
public:
    explicit RestaurantStore(PosDatabase& database) : _database(database) {}

    /// Inserts the area, or sets its present columns on the stored row with
    /// the same id, in place.
    std::int64_t upsertArea(const AreasCompanion& companion);
    /// The same on dining_tables, keyed by table id.
    std::int64_t upsertDiningTable(const DiningTablesCompanion& companion);

private:
    PosDatabase& _database;
};

}  // namespace vyk::db
