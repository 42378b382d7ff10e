#pragma once

#include <stdexcept>

#include <QString>

struct sqlite3;

namespace vyk::db {

/// A failure reported by SQLite (or by reading its results), passed to the
/// caller of the database operation unchanged.
class SqlError : public std::runtime_error {
public:
    /// Not an SQLite code: a NULL was read where the row field cannot hold one.
    static constexpr int kNullInNonNullColumn = -1;
    /// Not an SQLite code: single-or-none found more than one row.
    static constexpr int kTooManyRows = -2;
    /// Not an SQLite code: a result was read by a column name it does not have.
    static constexpr int kNoSuchColumn = -3;

    SqlError(int code, int extendedCode, const QString& message)
        : std::runtime_error(message.toStdString()), _code(code), _extendedCode(extendedCode), _message(message) {}

    /// The error SQLite holds for `connection` after `rc`; `context` (the SQL
    /// text, never its arguments) is appended to the message.
    static SqlError fromCode(int rc, sqlite3* connection, const QString& context);

    /// Primary result code (SQLITE_CONSTRAINT, …) or one of the constants above.
    int code() const { return _code; }
    /// Extended result code (SQLITE_CONSTRAINT_PRIMARYKEY, …).
    int extendedCode() const { return _extendedCode; }
    const QString& message() const { return _message; }

private:
    int _code;
    int _extendedCode;
    QString _message;
};

/// A change set failed the integrity check; nothing reached SQLite.
class InvalidDataError : public std::invalid_argument {
public:
    explicit InvalidDataError(const QString& message)
        : std::invalid_argument(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

}  // namespace vyk::db
