#pragma once

#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/local/sql_value.h"

namespace vyk::db {

/// One column of a table: its SQL name, the row field that holds it, its kind,
/// nullability, default and extra constraint.
struct ColumnDef {
    QString sqlName;
    QString fieldName;
    ColumnKind kind = ColumnKind::Text;
    bool nullable = false;
    std::optional<FieldValue> defaultValue;
    /// The boolean CHECK, or "PRIMARY KEY AUTOINCREMENT" for an auto-increment key.
    QString extraConstraint;
    bool autoIncrement = false;

    static ColumnDef text(const QString& sqlName) { return make(sqlName, ColumnKind::Text); }
    static ColumnDef integer(const QString& sqlName) { return make(sqlName, ColumnKind::Integer); }
    /// Gets the constraint CHECK ("name" IN (0, 1)).
    static ColumnDef boolean(const QString& sqlName);
    static ColumnDef dateTime(const QString& sqlName) { return make(sqlName, ColumnKind::DateTime); }
    static ColumnDef decimal(const QString& sqlName) { return make(sqlName, ColumnKind::Decimal); }
    /// INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT.
    static ColumnDef autoIncrementKey(const QString& sqlName);

    ColumnDef orNull() const {
        ColumnDef copy = *this;
        copy.nullable = true;
        return copy;
    }
    ColumnDef withDefault(FieldValue value) const {
        ColumnDef copy = *this;
        copy.defaultValue = std::move(value);
        return copy;
    }
    /// A row field name other than the camelCase of the SQL name.
    ColumnDef field(const QString& name) const {
        ColumnDef copy = *this;
        copy.fieldName = name;
        return copy;
    }

    /// Required on insert: not nullable, no default, not auto-incremented.
    bool requiredOnInsert() const { return !nullable && !defaultValue && !autoIncrement; }
    /// "\"opening_cash\" TEXT NOT NULL DEFAULT '0'".
    QString definitionSql() const;

    /// "opening_cash" → "openingCash".
    static QString camelCase(const QString& sqlName);

private:
    static ColumnDef make(const QString& sqlName, ColumnKind kind);
};

/// A column failed the integrity check.
struct IntegrityFailure {
    QString field;
    QString message;
};

/// The static description of one SQL table: names of its classes, its columns
/// in declaration order and its primary key, and the SQL text made from them.
class TableSchema {
public:
    TableSchema(QString sqlName, QString rowClassName, QString companionClassName, std::vector<ColumnDef> columns,
                const QStringList& primaryKey, bool companionHasRowid = true);

    const QString& sqlName() const { return _sqlName; }
    const QString& rowClassName() const { return _rowClassName; }
    const QString& companionClassName() const { return _companionClassName; }
    const std::vector<ColumnDef>& columns() const { return _columns; }
    /// Indexes into columns(), in key order.
    const std::vector<int>& primaryKey() const { return _primaryKey; }
    bool companionHasRowid() const { return _companionHasRowid; }
    bool hasAutoIncrementKey() const;

    /// Index of the column with this SQL name, else -1.
    int indexOf(QStringView sqlName) const;
    /// Index of the column with this field name, else -1.
    int indexOfField(QStringView fieldName) const;

    /// CREATE TABLE IF NOT EXISTS "t" (…, PRIMARY KEY (…));
    QString createTableSql() const;
    /// DROP TABLE IF EXISTS "t";
    QString dropTableSql() const;
    /// ALTER TABLE "t" ADD COLUMN <definition>; throws std::invalid_argument
    /// for a column the table does not declare.
    QString addColumnSql(QStringView sqlName) const;

    /// The failures of one change (a value per column, nullopt = absent).
    std::vector<IntegrityFailure> checkIntegrity(const std::vector<std::optional<FieldValue>>& values,
                                                 bool inserting) const;
    /// "Sorry, <text form> cannot be used for that because: \n• field: message\n…".
    static QString integrityMessage(const QString& textForm, const std::vector<IntegrityFailure>& failures);

private:
    QString _sqlName;
    QString _rowClassName;
    QString _companionClassName;
    std::vector<ColumnDef> _columns;
    std::vector<int> _primaryKey;
    bool _companionHasRowid;
};

/// An SQL identifier in double quotes, inner quotes doubled.
QString quoteIdentifier(QStringView name);
/// An SQL literal for a column default: 'text' with quotes doubled, 1/0, digits.
QString sqlLiteral(const FieldValue& value);

}  // namespace vyk::db
