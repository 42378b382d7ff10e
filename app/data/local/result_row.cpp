/*
 * Reads one result row by column name. The typed readers all go through value(), convert what it
 * returns to the kind asked for, and turn NULL into nullopt, while an unknown name throws.
 */
#include "data/local/result_row.h"

#include "data/local/sql_error.h"

namespace vyk::db {

const SqlValue& ResultRow::value(QStringView name) const {
    // The first match wins, with case respected: when a join yields two columns called id, the
    // second can be reached only by position with at().
    const qsizetype index = _names->indexOf(name);
    if (index < 0) {
        throw SqlError(SqlError::kNoSuchColumn, 0,
                       QStringLiteral("The result has no column \"%1\"").arg(name.toString()));
    }
    return _values[static_cast<std::size_t>(index)];
}

std::optional<QString> ResultRow::text(QStringView name) const {
    FieldValue v = fromSqlValue(ColumnKind::Text, value(name));
    if (isNull(v)) return std::nullopt;
    return std::get<QString>(v);
}

std::optional<std::int64_t> ResultRow::integer(QStringView name) const {
    FieldValue v = fromSqlValue(ColumnKind::Integer, value(name));
    if (isNull(v)) return std::nullopt;
    return std::get<std::int64_t>(v);
}

std::optional<bool> ResultRow::boolean(QStringView name) const {
    FieldValue v = fromSqlValue(ColumnKind::Boolean, value(name));
    if (isNull(v)) return std::nullopt;
    return std::get<bool>(v);
}

std::optional<DateTime> ResultRow::dateTime(QStringView name) const {
    FieldValue v = fromSqlValue(ColumnKind::DateTime, value(name));
    if (isNull(v)) return std::nullopt;
    return std::get<DateTime>(v);
}

}  // namespace vyk::db
