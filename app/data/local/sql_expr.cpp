/*
 * Builds filter text and its bound arguments side by side, so that placeholders and values stay in
 * the same order.
 */
#include "data/local/sql_expr.h"

namespace vyk::db {

SqlExpr SqlExpr::combine(const SqlExpr& a, const SqlExpr& b, const QString& op) {
    // An empty side sets no condition, so the other passes through unchanged; two empty sides stay
    // empty.
    if (a.isEmpty()) return b;
    if (b.isEmpty()) return a;
    std::vector<SqlValue> args = a._args;
    args.insert(args.end(), b._args.begin(), b._args.end());
    // The parentheses keep an OR inside one side from regrouping when joined by AND.
    return SqlExpr(u'(' + a._sql + u')' + op + u'(' + b._sql + u')', std::move(args));
}

QString Column::sql() const {
    return quoteIdentifier(_qualifier) + u'.' + quoteIdentifier(_def->sqlName);
}

SqlExpr Column::compare(const QString& op, const FieldValue& value) const {
    return SqlExpr(sql() + op + u'?', {toSqlValue(_def->kind, value)});
}

SqlExpr Column::like(const QString& pattern) const {
    return SqlExpr(sql() + QStringLiteral(" LIKE ? ESCAPE '\\'"), {pattern});
}

SqlExpr Column::isIn(const std::vector<FieldValue>& values) const {
    // A constant false matches no row; negated with operator!, it matches every row, even where
    // the column is NULL.
    if (values.empty()) return SqlExpr(QStringLiteral("0"));
    QString placeholders;
    std::vector<SqlValue> args;
    args.reserve(values.size());
    for (const FieldValue& value : values) {
        if (!placeholders.isEmpty()) placeholders += QStringLiteral(", ");
        placeholders += u'?';
        args.push_back(toSqlValue(_def->kind, value));
    }
    return SqlExpr(sql() + QStringLiteral(" IN (") + placeholders + u')', std::move(args));
}

QString escapeLike(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        // The backslash needs escaping too, since it is the escape character itself: 5%_a becomes
        // 5\%\_a.
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace vyk::db
