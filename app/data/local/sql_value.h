#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QString>

#include "domain/date_time.h"
#include "domain/json_fwd.h"

struct sqlite3_stmt;

namespace vyk::db {

/// What a column holds, and so how SQLite keeps it.
enum class ColumnKind {
    Text,      ///< TEXT: the text
    Integer,   ///< INTEGER: a 64-bit integer
    Boolean,   ///< INTEGER 1/0 with a CHECK constraint
    DateTime,  ///< INTEGER: whole seconds since the epoch, read back as local time
    Decimal,   ///< TEXT: the decimal's shortest plain text, parsed by the owning repository
};

/// A value as SQLite binds or returns it.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

/// The value of one row field: null, text (also decimal columns), integer,
/// boolean or date-time.
using FieldValue = std::variant<std::monostate, QString, std::int64_t, bool, DateTime>;

/// Optional text to its stored form: the text, or null.
inline SqlValue textOrNull(const std::optional<QString>& text) {
    return text ? SqlValue(*text) : SqlValue();
}

inline bool isNull(const FieldValue& value) {
    return std::holds_alternative<std::monostate>(value);
}
inline bool isNull(const SqlValue& value) {
    return std::holds_alternative<std::monostate>(value);
}

/// Field value to stored value by the column's kind (a date-time loses the
/// fraction of its second; a boolean becomes 1 or 0).
SqlValue toSqlValue(ColumnKind kind, const FieldValue& value);
/// Stored value to field value by the column's kind: a text column gives the
/// stored value's text, an integer column truncates a real and parses a text,
/// a boolean is false only for 0, a date-time is the local time of its second.
FieldValue fromSqlValue(ColumnKind kind, const SqlValue& value);
/// Same as fromSqlValue, read straight from a result column.
FieldValue readColumn(sqlite3_stmt* statement, int index, ColumnKind kind);
/// Any result column as it is stored.
SqlValue readSqlValue(sqlite3_stmt* statement, int index);
/// Binds one positional argument (1-based).
void bindValue(sqlite3_stmt* statement, int index, const SqlValue& value);

/// Plain text form used by the row and change-set text forms: text as it is,
/// "null", "true"/"false", integers in digits, date-times as
/// "2024-03-05 14:30:00.000" in the value's own zone.
QString plainText(const FieldValue& value);
/// JSON form of a field: string, number, true/false, milliseconds since the
/// epoch for a date-time, null.
Json toJson(const FieldValue& value);
/// Reads a JSON member back by kind; nullopt when the JSON has the wrong type.
/// A date-time accepts milliseconds or a date-time text.
std::optional<FieldValue> fieldFromJson(ColumnKind kind, const Json& value);

/// Whole seconds since the epoch of an instant (floor for instants before it).
std::int64_t toEpochSeconds(const DateTime& value);
/// The local date-time of a second since the epoch.
DateTime fromEpochSeconds(std::int64_t seconds);

bool fieldEquals(const FieldValue& a, const FieldValue& b);
std::size_t fieldHash(const FieldValue& value);

// Conversions between row field types and FieldValue.
inline FieldValue toField(const QString& v) {
    return v;
}
inline FieldValue toField(std::int64_t v) {
    return v;
}
inline FieldValue toField(bool v) {
    return v;
}
inline FieldValue toField(const DateTime& v) {
    return v;
}
template <typename T>
FieldValue toField(const std::optional<T>& v) {
    return v ? toField(*v) : FieldValue();
}

/// Throws the SqlError of a NULL read from a non-nullable column.
[[noreturn]] void throwNullRead(const QString& column);

/// Converts (and empties) a field value to a row field type; `ok` becomes false when the
/// value is NULL (or of another kind) and the type cannot hold it.
template <typename T>
struct FieldReader;
template <>
struct FieldReader<QString> {
    static QString read(FieldValue&& v, bool& ok) {
        if (auto* text = std::get_if<QString>(&v)) return std::move(*text);
        ok = false;
        return {};
    }
};
template <>
struct FieldReader<std::int64_t> {
    static std::int64_t read(FieldValue&& v, bool& ok) {
        if (auto* number = std::get_if<std::int64_t>(&v)) return *number;
        ok = false;
        return 0;
    }
};
template <>
struct FieldReader<bool> {
    static bool read(FieldValue&& v, bool& ok) {
        if (auto* flag = std::get_if<bool>(&v)) return *flag;
        ok = false;
        return false;
    }
};
template <>
struct FieldReader<DateTime> {
    static DateTime read(FieldValue&& v, bool& ok) {
        if (auto* time = std::get_if<DateTime>(&v)) return *time;
        ok = false;
        return {};
    }
};
template <typename T>
struct FieldReader<std::optional<T>> {
    static std::optional<T> read(FieldValue&& v, bool& ok) {
        if (isNull(v)) return std::nullopt;
        return FieldReader<T>::read(std::move(v), ok);
    }
};

}  // namespace vyk::db
