#pragma once

#include <cstdint>

#include <QString>

#include "data/local/product_rows.h"

namespace vyk::db {

class PosDatabase;

/// The writes of the database that act on products alone, and the indexes
/// the catalogue lookups need.
class ProductStore {
public:
    explicit ProductStore(PosDatabase& database) : _database(database) {}

    /// Inserts the change set, or updates every column it carries on the row
    /// with the same product id. Gives SQLite's row number.
    std::int64_t upsertProduct(const ProductsCompanion& companion);
    /// Deletes the product row with exactly this id; its units stay. Gives
    /// the number of rows removed (0 or 1).
    std::int64_t deleteProduct(const QString& productId);

    /// Creates the indexes of the catalogue lookups when they are missing:
    /// unit barcodes compared case-blind, and the products of a location by
    /// name. Inside an open transaction it does nothing and gives false (an
    /// index made there would vanish with a rollback).
    static bool ensureIndexes(PosDatabase& database);

private:
    PosDatabase& _database;
};

}  // namespace vyk::db
