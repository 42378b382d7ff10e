/*
 * Resolves names and indexes to columns carrying the table's addressed name, and refuses a row
 * class whose schema belongs to another table.
 */
#include "data/local/sql_table.h"

#include <stdexcept>

namespace vyk::db {

Column SqlTable::column(QStringView name) const {
    int index = _schema->indexOf(name);
    // The SQL name wins; the field name is tried only when no SQL name matches.
    if (index < 0) index = _schema->indexOfField(name);
    if (index < 0) {
        throw std::invalid_argument(
            QStringLiteral("table %1 has no column %2").arg(sqlName(), name.toString()).toStdString());
    }
    return column(index);
}

std::vector<Column> SqlTable::columns() const {
    std::vector<Column> result;
    for (std::size_t i = 0; i < _schema->columns().size(); ++i) result.push_back(column(static_cast<int>(i)));
    return result;
}

std::vector<Column> SqlTable::primaryKeyColumns() const {
    std::vector<Column> result;
    for (int index : _schema->primaryKey()) result.push_back(column(index));
    return result;
}

void SqlTable::checkRowClass(const TableSchema& schema) const {
    // Identity is tested by address, so Row::schema() must return the very object this table was
    // built with; an equal copy would be refused.
    if (&schema != _schema) {
        throw std::logic_error(
            QStringLiteral("a row of %1 used with table %2").arg(schema.sqlName(), sqlName()).toStdString());
    }
}

}  // namespace vyk::db
