#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "data/local/table_schema.h"

namespace vyk::db {

/// A filter: SQL text with "?" placeholders and the arguments bound to them in
/// order. Built from columns; outside input only ever goes into the arguments.
class SqlExpr {
public:
    SqlExpr() = default;
    SqlExpr(QString sql, std::vector<SqlValue> args = {}) : _sql(std::move(sql)), _args(std::move(args)) {}

    const QString& sql() const { return _sql; }
    const std::vector<SqlValue>& args() const { return _args; }
    bool isEmpty() const { return _sql.isEmpty(); }

    friend SqlExpr operator&&(const SqlExpr& a, const SqlExpr& b) { return combine(a, b, QStringLiteral(" AND ")); }
    friend SqlExpr operator||(const SqlExpr& a, const SqlExpr& b) { return combine(a, b, QStringLiteral(" OR ")); }
    friend SqlExpr operator!(const SqlExpr& a) { return SqlExpr(QStringLiteral("NOT (") + a._sql + u')', a._args); }

private:
    static SqlExpr combine(const SqlExpr& a, const SqlExpr& b, const QString& op);

    QString _sql;
    std::vector<SqlValue> _args;
};

struct OrderTerm {
    QString sql;  ///< the qualified column
    bool descending = false;
};

/// A column of a table as addressed in a query ("table"."column", or the
/// alias in place of the table). Values given to its comparisons are field
/// values and are stored by the column's kind (a date-time as seconds).
class Column {
public:
    Column(QString qualifier, const ColumnDef* definition) : _qualifier(std::move(qualifier)), _def(definition) {}

    const ColumnDef& definition() const { return *_def; }
    const QString& sqlName() const { return _def->sqlName; }
    /// "\"pos_sessions\".\"session_id\"".
    QString sql() const;

    SqlExpr equals(const FieldValue& value) const { return compare(QStringLiteral(" = "), value); }
    SqlExpr notEquals(const FieldValue& value) const { return compare(QStringLiteral(" <> "), value); }
    SqlExpr lessThan(const FieldValue& value) const { return compare(QStringLiteral(" < "), value); }
    SqlExpr lessOrEqual(const FieldValue& value) const { return compare(QStringLiteral(" <= "), value); }
    SqlExpr greaterThan(const FieldValue& value) const { return compare(QStringLiteral(" > "), value); }
    SqlExpr greaterOrEqual(const FieldValue& value) const { return compare(QStringLiteral(" >= "), value); }
    SqlExpr isNull() const { return SqlExpr(sql() + QStringLiteral(" IS NULL")); }
    SqlExpr isNotNull() const { return SqlExpr(sql() + QStringLiteral(" IS NOT NULL")); }
    /// LIKE with "\" as the escape character: pass a pattern built with
    /// escapeLike() around outside text.
    SqlExpr like(const QString& pattern) const;
    /// Membership in a list; an empty list matches nothing.
    SqlExpr isIn(const std::vector<FieldValue>& values) const;

    OrderTerm asc() const { return {sql(), false}; }
    OrderTerm desc() const { return {sql(), true}; }

private:
    SqlExpr compare(const QString& op, const FieldValue& value) const;

    QString _qualifier;
    const ColumnDef* _def;
};

/// Escapes "%", "_" and "\" so the text matches itself in a LIKE pattern
/// whose escape character is "\".
QString escapeLike(const QString& text);

/// What a typed select reads: optional filter, ordering and limit.
struct SelectQuery {
    std::optional<SqlExpr> where = {};
    std::vector<OrderTerm> orderBy = {};
    std::optional<std::int64_t> limit = {};
    std::optional<std::int64_t> offset = {};
};

}  // namespace vyk::db
