/*
 * Models the restaurant layout as three row structs and three matching change sets. Areas are
 * named by dining tables through areaId, and printer rows name a product through productId; these
 * links are plain ids that the structs do not check. Every struct gives its table through schema()
 * and its columns through fields(), leaving comparison to shared helpers. Within each pair the two
 * field lists share one order and must be edited together.
 */
#pragma once

// Rows and change sets of the restaurant layout tables: areas, dining_tables
// and product_printers.

#include <cstdint>
#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"

namespace vyk::db {

/// One row of areas.
struct Area {
    QString areaId;
    QString areaName;
    QString dispStatus;
    // Tables and printers carry a locationId of their own as well, so each can be selected by
    // location without going through its area or product.
    QString locationId;

    static const TableSchema& schema() { return AreasTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&Area::areaId, &Area::areaName, &Area::dispStatus, &Area::locationId};
    }
    bool operator==(const Area& other) const { return rowEquals(*this, other); }
};

/// What a write to areas sets.
struct AreasCompanion {
    // These change sets have no insert() helper, so the caller has to set every column a new row
    // needs; one that is forgotten stays absent without a compile error.
    Value<QString> areaId = {};
    Value<QString> areaName = {};
    Value<QString> dispStatus = {};
    Value<QString> locationId = {};
    // Left out of fields(), so the tuple covers the four table columns alone.
    Value<std::int64_t> rowid = {};

    static const TableSchema& schema() { return AreasTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&AreasCompanion::areaId, &AreasCompanion::areaName, &AreasCompanion::dispStatus,
                          &AreasCompanion::locationId};
    }
    bool operator==(const AreasCompanion& other) const { return companionEquals(*this, other); }
};

/// One row of dining_tables. The column table_name is the field tableLabel.
struct DiningTable {
    QString tableId;
    QString areaId;
    // Named differently from its column, so a search for table_name won't find it. The tuple in
    // fields() carries no names either; its third place is what stands for that column.
    QString tableLabel;
    // Initialised because a plain integer would otherwise start with an indeterminate value.
    std::int64_t capacity = 0;
    QString dispStatus;
    QString locationId;

    static const TableSchema& schema() { return DiningTablesTable::tableSchema(); }
    // capacity is the only integer among text members, so a slip around it changes the tuple's
    // type, but swapping two of the QString members would go unnoticed.
    static constexpr auto fields() {
        return std::tuple{&DiningTable::tableId,  &DiningTable::areaId,     &DiningTable::tableLabel,
                          &DiningTable::capacity, &DiningTable::dispStatus, &DiningTable::locationId};
    }
    bool operator==(const DiningTable& other) const { return rowEquals(*this, other); }
};

/// What a write to dining_tables sets.
struct DiningTablesCompanion {
    Value<QString> tableId = {};
    Value<QString> areaId = {};
    Value<QString> tableLabel = {};
    // Absent and 0 are different: setting 0 writes a capacity of zero, while leaving it absent
    // writes nothing.
    Value<std::int64_t> capacity = {};
    Value<QString> dispStatus = {};
    Value<QString> locationId = {};
    Value<std::int64_t> rowid = {};

    static const TableSchema& schema() { return DiningTablesTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&DiningTablesCompanion::tableId,    &DiningTablesCompanion::areaId,
                          &DiningTablesCompanion::tableLabel, &DiningTablesCompanion::capacity,
                          &DiningTablesCompanion::dispStatus, &DiningTablesCompanion::locationId};
    }
    bool operator==(const DiningTablesCompanion& other) const { return companionEquals(*this, other); }
};

/// One row of product_printers: a kitchen printer that prints a product.
struct ProductPrinter {
    // One row joins one printer to one product, so a printer serving three products appears in
    // three rows, with its name, address and paper size repeated in each. A change to the printer
    // itself therefore concerns all of its rows.
    QString printerId;
    QString productId;
    QString printerName;
    // Null when no address is recorded, so test it before use.
    std::optional<QString> ipAddress;
    std::optional<QString> paperSize;
    QString dispStatus;
    QString locationId;

    static const TableSchema& schema() { return ProductPrintersTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&ProductPrinter::printerId, &ProductPrinter::productId, &ProductPrinter::printerName,
                          &ProductPrinter::ipAddress, &ProductPrinter::paperSize, &ProductPrinter::dispStatus,
                          &ProductPrinter::locationId};
    }
    bool operator==(const ProductPrinter& other) const { return rowEquals(*this, other); }
};

/// What a write to product_printers sets.
struct ProductPrintersCompanion {
    Value<QString> printerId = {};
    Value<QString> productId = {};
    Value<QString> printerName = {};
    // To remove a stored address, set this to std::nullopt; leaving it absent keeps the old one.
    Value<std::optional<QString>> ipAddress = {};
    Value<std::optional<QString>> paperSize = {};
    Value<QString> dispStatus = {};
    Value<QString> locationId = {};
    Value<std::int64_t> rowid = {};

    static const TableSchema& schema() { return ProductPrintersTable::tableSchema(); }
    // Seven entries in the order of ProductPrinter::fields(), with rowid left out.
    static constexpr auto fields() {
        return std::tuple{&ProductPrintersCompanion::printerId,   &ProductPrintersCompanion::productId,
                          &ProductPrintersCompanion::printerName, &ProductPrintersCompanion::ipAddress,
                          &ProductPrintersCompanion::paperSize,   &ProductPrintersCompanion::dispStatus,
                          &ProductPrintersCompanion::locationId};
    }
    bool operator==(const ProductPrintersCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
