#pragma once

// JSON form of row classes. Pulls in the JSON library: include in .cpp files.

#include <stdexcept>

#include "data/local/sql_row.h"
#include "domain/json.h"

namespace vyk::db {

/// An object with one member per field in declaration order, keyed by field
/// name; date-times as milliseconds since the epoch, absent values as null.
template <RowClass Row>
Json rowToJson(const Row& row) {
    const TableSchema& schema = Row::schema();
    Json object = Json::object();
    std::size_t i = 0;
    std::apply(
        [&](auto... member) {
            ((object[schema.columns()[i].fieldName.toStdString()] = toJson(toField(row.*member)), ++i), ...);
        },
        Row::fields());
    return object;
}

/// Reads the JSON form back. A missing key or null is accepted only for an
/// optional field; a value of the wrong type fails. Throws std::invalid_argument.
template <RowClass Row>
Row rowFromJson(const Json& object) {
    if (!object.is_object()) throw std::invalid_argument("row JSON must be an object");
    const TableSchema& schema = Row::schema();
    std::vector<FieldValue> values;
    for (const ColumnDef& column : schema.columns()) {
        const std::string key = column.fieldName.toStdString();
        const auto it = object.find(key);
        std::optional<FieldValue> value = it == object.end() ? FieldValue() : fieldFromJson(column.kind, *it);
        if (!value) throw std::invalid_argument("row JSON: wrong type for " + key);
        values.push_back(std::move(*value));
    }
    try {
        return rowFromValues<Row>(std::move(values));
    } catch (const std::exception& error) {
        throw std::invalid_argument(std::string("row JSON: ") + error.what());
    }
}

}  // namespace vyk::db
