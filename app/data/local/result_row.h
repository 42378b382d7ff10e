#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "data/local/sql_value.h"

namespace vyk::db {

/// One row of a raw query's result: the values by column name or position.
class ResultRow {
public:
    ResultRow(std::shared_ptr<const QStringList> names, std::vector<SqlValue> values)
        : _names(std::move(names)), _values(std::move(values)) {}

    int size() const { return static_cast<int>(_values.size()); }
    const QStringList& names() const { return *_names; }
    const SqlValue& at(int index) const { return _values.at(static_cast<std::size_t>(index)); }
    bool has(QStringView name) const { return _names->indexOf(name) >= 0; }
    /// The value of the named column; throws SqlError when the result has no
    /// such column.
    const SqlValue& value(QStringView name) const;

    /// Reads by kind, as typed rows do (see fromSqlValue); nullopt for NULL.
    std::optional<QString> text(QStringView name) const;
    std::optional<std::int64_t> integer(QStringView name) const;
    std::optional<bool> boolean(QStringView name) const;
    std::optional<DateTime> dateTime(QStringView name) const;

private:
    std::shared_ptr<const QStringList> _names;
    std::vector<SqlValue> _values;
};

}  // namespace vyk::db
