#pragma once

#include <QString>

#include "domain/catalog/area.h"
#include "domain/catalog/dining_table.h"
#include "domain/repository/restaurant_repository.h"

namespace vyk {

namespace db {
class PosDatabase;
}

/// The restaurant layout of one location (tables areas and dining_tables).
/// Every row it writes is stamped with the location it was built with ("" when
/// nobody was signed in). Deletes are soft: the status becomes "0".
class LocalRestaurantRepository : public RestaurantRepository {
public:
    LocalRestaurantRepository(db::PosDatabase& database, QString locationId)
        : _database(database), _locationId(std::move(locationId)) {}

    const QString& locationId() const { return _locationId; }

    /// Writes the area under this repository's location.
    void upsertArea(const Area& area) override;
    /// Writes the table under this repository's location (the record's
    /// tableName into table_name).
    void upsertTable(const DiningTable& table) override;
    /// Marks the area and every table of it "0", whatever their location, in
    /// one transaction.
    void deleteArea(const QString& areaId) override;
    /// Marks the table "0".
    void deleteTable(const QString& tableId) override;

private:
    db::PosDatabase& _database;
    QString _locationId;
};

}  // namespace vyk
