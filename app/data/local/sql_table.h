#pragma once

#include <vector>

#include <QString>

#include "data/local/result_row.h"
#include "data/local/sql_error.h"
#include "data/local/sql_expr.h"
#include "data/local/sql_row.h"
#include "data/local/table_schema.h"

namespace vyk::db {

class SqlDatabase;

/// A table of one database: its schema, the name it is addressed by (its SQL
/// name, or an alias) and the mapping of result rows to row objects.
class SqlTable {
public:
    SqlTable(SqlDatabase& database, const TableSchema& schema, QString alias = {})
        : _database(&database), _schema(&schema), _alias(std::move(alias)) {}
    virtual ~SqlTable() = default;
    SqlTable(const SqlTable&) = default;
    SqlTable& operator=(const SqlTable&) = default;

    SqlDatabase& database() const { return *_database; }
    const TableSchema& schema() const { return *_schema; }
    const QString& sqlName() const { return _schema->sqlName(); }
    const QString& alias() const { return _alias; }
    /// The alias when there is one, else the SQL name.
    const QString& addressedName() const { return _alias.isEmpty() ? _schema->sqlName() : _alias; }

    /// The same table addressed as `alias` (the insert-or-update statement
    /// uses "excluded").
    SqlTable createAlias(const QString& alias) const { return SqlTable(*_database, *_schema, alias); }

    /// A column by SQL name or field name; throws std::invalid_argument for a
    /// name the table does not have.
    Column column(QStringView name) const;
    Column column(int index) const { return Column(addressedName(), &_schema->columns().at(index)); }
    std::vector<Column> columns() const;
    std::vector<Column> primaryKeyColumns() const;

    /// Maps a raw result row: each column is read from "prefix.column" when a
    /// prefix is given, else from "column". A NULL in a non-nullable column
    /// throws SqlError.
    template <RowClass Row>
    Row mapRow(const ResultRow& result, const QString& prefix = {}) const {
        checkRowClass(Row::schema());
        std::vector<FieldValue> values;
        values.reserve(_schema->columns().size());
        for (const ColumnDef& column : _schema->columns()) {
            const QString name = prefix.isEmpty() ? column.sqlName : prefix + u'.' + column.sqlName;
            values.push_back(fromSqlValue(column.kind, result.value(name)));
        }
        return rowFromValues<Row>(std::move(values));
    }

    /// The integrity check of a change set or row: the failures found.
    template <typename Change>
    std::vector<IntegrityFailure> validateIntegrity(const Change& change, bool inserting) const {
        checkRowClass(Change::schema());
        return _schema->checkIntegrity(changeValues(change).values, inserting);
    }

    /// Throws std::logic_error when a row class of another table is used here.
    void checkRowClass(const TableSchema& schema) const;

private:
    SqlDatabase* _database;
    const TableSchema* _schema;
    QString _alias;
};

}  // namespace vyk::db
