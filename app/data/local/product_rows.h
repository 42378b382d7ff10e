/*
 * Gives each catalogue table two plain structs: a full row, in which every column holds a value or
 * null, and a change set, in which a column may also be absent so that a write touches only some
 * of them. Both offer the same static pair, schema() for the table and fields() for a tuple of
 * member pointers, so shared row code can handle them without per-table functions. A
 * ProductsCompanion is built by insert() or member by member and ends in
 * ProductStore::upsertProduct. A new column has to be added to the table's schema, both structs
 * and both tuples together.
 */
#pragma once

// Rows and change sets of the catalogue tables products and product_units.
// Money amounts, percentages and unit factors are decimal text.

#include <optional>
#include <tuple>

#include <QString>

#include "data/local/pos_tables.h"
#include "data/local/sql_row.h"

namespace vyk::db {

/// One row of products.
struct Product {
    // Upserts and deletes in ProductStore find the stored row by this id; the code and name play
    // no part in the match.
    QString productId;
    QString productCode;
    QString productName;
    QString productType;
    // Being text, amounts compare by character: "10" and "10.00" are the same price but unequal
    // strings. Convert both to a decimal before comparing or sorting by value, since as text "9"
    // also sorts after "10".
    QString price;
    QString priceBigSale;
    QString wholesalePrice;
    QString defaultProductUnitId;
    // std::optional marks the columns that may be null. Null and empty text differ here:
    // std::nullopt never equals an optional holding "", whereas a null QString does equal an empty
    // one, so a plain QString can't carry that distinction.
    std::optional<QString> unitName;
    QString defaultProductCategoryId;
    std::optional<QString> categoryName;
    QString defaultTaxCategoryId;
    QString taxPercent;
    std::optional<QString> barcode;
    QString costPrice;
    std::optional<QString> manufactureName;
    std::optional<QString> note;
    std::optional<QString> imageData;
    std::optional<QString> locationId;
    QString dispStatus;
    std::optional<QString> shortDescription;
    std::optional<QString> productBalanceOption;
    std::optional<QString> productMaterialOption;

    // Static, so the schema can be asked for without an open database or a ProductsTable object.
    static const TableSchema& schema() { return ProductsTable::tableSchema(); }
    // The tuple holds member pointers without column names, so position is the only link it offers
    // to a column. Its 23 entries follow the declaration order above. Many neighbours share a
    // type, so swapping price and priceBigSale, for example, would still compile and put each
    // amount under the other's position.
    static constexpr auto fields() {
        return std::tuple{&Product::productId,
                          &Product::productCode,
                          &Product::productName,
                          &Product::productType,
                          &Product::price,
                          &Product::priceBigSale,
                          &Product::wholesalePrice,
                          &Product::defaultProductUnitId,
                          &Product::unitName,
                          &Product::defaultProductCategoryId,
                          &Product::categoryName,
                          &Product::defaultTaxCategoryId,
                          &Product::taxPercent,
                          &Product::barcode,
                          &Product::costPrice,
                          &Product::manufactureName,
                          &Product::note,
                          &Product::imageData,
                          &Product::locationId,
                          &Product::dispStatus,
                          &Product::shortDescription,
                          &Product::productBalanceOption,
                          &Product::productMaterialOption};
    }
    bool operator==(const Product& other) const { return rowEquals(*this, other); }
};

/// What a write to products sets.
struct ProductsCompanion {
    // Each member starts out absent, which is different from present and empty. When an upsert
    // meets an existing row, an absent column keeps its stored value, while one set to ""
    // overwrites it.
    Value<QString> productId = {};
    Value<QString> productCode = {};
    Value<QString> productName = {};
    Value<QString> productType = {};
    Value<QString> price = {};
    Value<QString> priceBigSale = {};
    Value<QString> wholesalePrice = {};
    Value<QString> defaultProductUnitId = {};
    // Nullable columns have three states: absent leaves the stored value alone, present with
    // std::nullopt sets null, and present with text sets that text.
    Value<std::optional<QString>> unitName = {};
    Value<QString> defaultProductCategoryId = {};
    Value<std::optional<QString>> categoryName = {};
    Value<QString> defaultTaxCategoryId = {};
    Value<QString> taxPercent = {};
    Value<std::optional<QString>> barcode = {};
    Value<QString> costPrice = {};
    Value<std::optional<QString>> manufactureName = {};
    Value<std::optional<QString>> note = {};
    Value<std::optional<QString>> imageData = {};
    Value<std::optional<QString>> locationId = {};
    Value<QString> dispStatus = {};
    Value<std::optional<QString>> shortDescription = {};
    Value<std::optional<QString>> productBalanceOption = {};
    Value<std::optional<QString>> productMaterialOption = {};
    // Has no counterpart in Product and is missing from fields(), so code that walks the tuple
    // does not see it.
    Value<std::int64_t> rowid = {};

    /// Id, code and name are required on insert; the rest absent.
    static ProductsCompanion insert(QString productId, QString productCode, QString productName) {
        // Assigning by name keeps these three right even if members are reordered. For example,
        // insert("p1", "C1", "Tea") followed by price = "12.50" carries four columns; upserted
        // onto an existing p1, it leaves the other nineteen as they were.
        ProductsCompanion change;
        change.productId = std::move(productId);
        change.productCode = std::move(productCode);
        change.productName = std::move(productName);
        return change;
    }

    static const TableSchema& schema() { return ProductsTable::tableSchema(); }
    // Same 23 columns in the same order as Product::fields(); keep the two lists in step, so that
    // one position means one column in both.
    static constexpr auto fields() {
        return std::tuple{&ProductsCompanion::productId,
                          &ProductsCompanion::productCode,
                          &ProductsCompanion::productName,
                          &ProductsCompanion::productType,
                          &ProductsCompanion::price,
                          &ProductsCompanion::priceBigSale,
                          &ProductsCompanion::wholesalePrice,
                          &ProductsCompanion::defaultProductUnitId,
                          &ProductsCompanion::unitName,
                          &ProductsCompanion::defaultProductCategoryId,
                          &ProductsCompanion::categoryName,
                          &ProductsCompanion::defaultTaxCategoryId,
                          &ProductsCompanion::taxPercent,
                          &ProductsCompanion::barcode,
                          &ProductsCompanion::costPrice,
                          &ProductsCompanion::manufactureName,
                          &ProductsCompanion::note,
                          &ProductsCompanion::imageData,
                          &ProductsCompanion::locationId,
                          &ProductsCompanion::dispStatus,
                          &ProductsCompanion::shortDescription,
                          &ProductsCompanion::productBalanceOption,
                          &ProductsCompanion::productMaterialOption};
    }
    bool operator==(const ProductsCompanion& other) const { return companionEquals(*this, other); }
};

/// One row of product_units: one selling unit of a product.
struct ProductUnit {
    // Repeats across rows, one for each selling unit of the product. Deleting a product leaves its
    // unit rows behind, so this id may name a product that no longer exists.
    QString productId;
    QString productUnitId;
    QString unitName;
    // Decimal text like the prices, so a factor such as 0.1 is kept exactly where a double would
    // round it.
    QString quantity;
    QString price;
    QString priceBigSale;
    QString wholesalePrice;
    // Looked up through lower("barcode"), which has its own index, so "AB12" and "ab12" answer to
    // the same key. Null when the unit has no barcode.
    std::optional<QString> barcode;
    // Needs an initialiser because a bool has no default value of its own, unlike the QString
    // members. Nothing in this struct limits a product to one default unit.
    bool isDefault = false;

    static const TableSchema& schema() { return ProductUnitsTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&ProductUnit::productId,      &ProductUnit::productUnitId, &ProductUnit::unitName,
                          &ProductUnit::quantity,       &ProductUnit::price,         &ProductUnit::priceBigSale,
                          &ProductUnit::wholesalePrice, &ProductUnit::barcode,       &ProductUnit::isDefault};
    }
    bool operator==(const ProductUnit& other) const { return rowEquals(*this, other); }
};

/// What a write to product_units sets.
struct ProductUnitsCompanion {
    Value<QString> productId = {};
    Value<QString> productUnitId = {};
    Value<QString> unitName = {};
    Value<QString> quantity = {};
    Value<QString> price = {};
    Value<QString> priceBigSale = {};
    Value<QString> wholesalePrice = {};
    Value<std::optional<QString>> barcode = {};
    Value<bool> isDefault = {};
    // Must stay the last member: insert() fills the struct by position and leaves this one absent
    // with its closing {}.
    Value<std::int64_t> rowid = {};

    /// Product id, unit id and unit name are required; the others absent
    /// unless given.
    static ProductUnitsCompanion insert(QString productId, QString productUnitId, QString unitName,
                                        Value<QString> quantity = {}, Value<QString> price = {},
                                        Value<QString> priceBigSale = {}, Value<QString> wholesalePrice = {},
                                        Value<std::optional<QString>> barcode = {}, Value<bool> isDefault = {}) {
        // Aggregate initialisation goes by position: nine arguments, then {} for rowid, in the
        // order the members are declared. quantity and the three prices share one type, so moving
        // a member without moving its argument here would compile and store amounts in the wrong
        // columns.
        return {std::move(productId),      std::move(productUnitId),
                std::move(unitName),       std::move(quantity),
                std::move(price),          std::move(priceBigSale),
                std::move(wholesalePrice), std::move(barcode),
                std::move(isDefault),      {}};
    }

    static const TableSchema& schema() { return ProductUnitsTable::tableSchema(); }
    static constexpr auto fields() {
        return std::tuple{&ProductUnitsCompanion::productId,      &ProductUnitsCompanion::productUnitId,
                          &ProductUnitsCompanion::unitName,       &ProductUnitsCompanion::quantity,
                          &ProductUnitsCompanion::price,          &ProductUnitsCompanion::priceBigSale,
                          &ProductUnitsCompanion::wholesalePrice, &ProductUnitsCompanion::barcode,
                          &ProductUnitsCompanion::isDefault};
    }
    bool operator==(const ProductUnitsCompanion& other) const { return companionEquals(*this, other); }
};

}  // namespace vyk::db
