/*
 * Turns column descriptions into SQL text and checks values against them before a write. The
 * ColumnDef factories fill in name, kind and constraints; TableSchema keeps the columns in order
 * and resolves primary key names to positions; the CREATE and ALTER statements are then joined
 * from each column's definitionSql. Column order matters beyond the SQL, since checkIntegrity
 * pairs values with columns by position. Nothing here runs a statement.
 */
#include "data/local/table_schema.h"

#include <stdexcept>

namespace vyk::db {

// Embedded double quotes are doubled so that they do not end the identifier: a"b becomes "a""b".
QString quoteIdentifier(QStringView name) {
    QString quoted = name.toString();
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Null is tested first, then the alternatives one by one. Text has its single quotes doubled, so
// it's becomes 'it''s'.
QString sqlLiteral(const FieldValue& value) {
    if (isNull(value)) return QStringLiteral("NULL");
    if (auto* text = std::get_if<QString>(&value)) {
        QString escaped = *text;
        escaped.replace(u'\'', QStringLiteral("''"));
        return u'\'' + escaped + u'\'';
    }
    if (auto* flag = std::get_if<bool>(&value)) return *flag ? QStringLiteral("1") : QStringLiteral("0");
    if (auto* number = std::get_if<std::int64_t>(&value)) return QString::number(*number);
    // Whatever is left must be a DateTime, stored as whole epoch seconds; an alternative not
    // handled above would make std::get throw std::bad_variant_access.
    return QString::number(toEpochSeconds(std::get<DateTime>(value)));
}

// Derives the field name: owner_account_id gives ownerAccountId. Letters not preceded by an
// underscore keep their case.
QString ColumnDef::camelCase(const QString& sqlName) {
    QString result;
    result.reserve(sqlName.size());
    bool upper = false;
    for (QChar c : sqlName) {
        if (c == u'_') {
            // A leading underscore is dropped without capitalising what follows, so _id gives id;
            // doubled underscores act as one.
            upper = !result.isEmpty();
            continue;
        }
        result += upper ? c.toUpper() : c;
        upper = false;
    }
    return result;
}

ColumnDef ColumnDef::make(const QString& sqlName, ColumnKind kind) {
    ColumnDef column;
    column.sqlName = sqlName;
    column.fieldName = camelCase(sqlName);
    column.kind = kind;
    return column;
}

ColumnDef ColumnDef::boolean(const QString& sqlName) {
    ColumnDef column = make(sqlName, ColumnKind::Boolean);
    // A NULL passes an SQL CHECK, so whether the column may be empty is decided by its NOT NULL
    // part alone.
    column.extraConstraint = QStringLiteral("CHECK (%1 IN (0, 1))").arg(quoteIdentifier(sqlName));
    return column;
}

// SQLite accepts AUTOINCREMENT only on a column declared INTEGER PRIMARY KEY, hence the fixed kind
// and the key inside the column's own constraint. The flag tells createTableSql not to add a
// table-level key.
ColumnDef ColumnDef::autoIncrementKey(const QString& sqlName) {
    ColumnDef column = make(sqlName, ColumnKind::Integer);
    column.extraConstraint = QStringLiteral("PRIMARY KEY AUTOINCREMENT");
    column.autoIncrement = true;
    return column;
}

// A non-null boolean column "active" with default true gives "active" INTEGER NOT NULL DEFAULT 1
// CHECK ("active" IN (0, 1)).
QString ColumnDef::definitionSql() const {
    // Decimals are kept as text, which preserves their digits; each kind other than these two is
    // declared INTEGER.
    const bool textType = kind == ColumnKind::Text || kind == ColumnKind::Decimal;
    QString sql = quoteIdentifier(sqlName) + (textType ? QStringLiteral(" TEXT") : QStringLiteral(" INTEGER"));
    sql += nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL");
    if (defaultValue) sql += QStringLiteral(" DEFAULT ") + sqlLiteral(*defaultValue);
    if (!extraConstraint.isEmpty()) sql += u' ' + extraConstraint;
    return sql;
}

TableSchema::TableSchema(QString sqlName, QString rowClassName, QString companionClassName,
                         std::vector<ColumnDef> columns, const QStringList& primaryKey, bool companionHasRowid)
    : _sqlName(std::move(sqlName)),
      _rowClassName(std::move(rowClassName)),
      _companionClassName(std::move(companionClassName)),
      _columns(std::move(columns)),
      _companionHasRowid(companionHasRowid) {
    // Runs after _columns is filled, because indexOf searches that member; the `columns` parameter
    // has already been moved from. An unknown key name stops construction instead of yielding a
    // table without its key.
    for (const QString& key : primaryKey) {
        const int index = indexOf(key);
        if (index < 0) throw std::invalid_argument("primary key names an unknown column");
        _primaryKey.push_back(index);
    }
}

bool TableSchema::hasAutoIncrementKey() const {
    for (const ColumnDef& column : _columns) {
        if (column.autoIncrement) return true;
    }
    return false;
}

// Exact, case-sensitive match, although SQLite itself ignores case in column names. Callers must
// check for -1 before indexing.
int TableSchema::indexOf(QStringView sqlName) const {
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        if (_columns[i].sqlName == sqlName) return static_cast<int>(i);
    }
    return -1;
}

// Takes the camel-case name, such as syncType, where indexOf takes sync_type.
int TableSchema::indexOfField(QStringView fieldName) const {
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        if (_columns[i].fieldName == fieldName) return static_cast<int>(i);
    }
    return -1;
}

// IF NOT EXISTS leaves an existing table as it is, so a column added to the schema later reaches
// old databases only through addColumnSql.
QString TableSchema::createTableSql() const {
    QStringList definitions;
    for (const ColumnDef& column : _columns) definitions << column.definitionSql();
    QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdentifier(_sqlName) + QStringLiteral(" (") +
                  definitions.join(QStringLiteral(", "));
    // An auto-increment column already declares the primary key; a second declaration would make
    // SQLite reject the statement.
    if (!hasAutoIncrementKey() && !_primaryKey.empty()) {
        QStringList keys;
        for (int index : _primaryKey) keys << quoteIdentifier(_columns[index].sqlName);
        sql += QStringLiteral(", PRIMARY KEY (") + keys.join(QStringLiteral(", ")) + u')';
    }
    return sql + QStringLiteral(");");
}

QString TableSchema::dropTableSql() const {
    return QStringLiteral("DROP TABLE IF EXISTS ") + quoteIdentifier(_sqlName) + u';';
}

// Uses the same definition as CREATE TABLE. SQLite refuses to add a PRIMARY KEY column this way,
// or a NOT NULL column without a non-null default.
QString TableSchema::addColumnSql(QStringView sqlName) const {
    const int index = indexOf(sqlName);
    if (index < 0) throw std::invalid_argument("addColumnSql: unknown column " + sqlName.toString().toStdString());
    return QStringLiteral("ALTER TABLE ") + quoteIdentifier(_sqlName) + QStringLiteral(" ADD COLUMN ") +
           _columns[index].definitionSql() + u';';
}

// Tells an absent value from a given null. A given null fails on a non-nullable column for inserts
// and updates alike; an absent value fails only when inserting and the column requires one, since
// an update may leave columns untouched.
std::vector<IntegrityFailure> TableSchema::checkIntegrity(const std::vector<std::optional<FieldValue>>& values,
                                                          bool inserting) const {
    static const QString notNullable = QStringLiteral(
        "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.");
    static const QString required = QStringLiteral("This value was required, but isn't present");
    std::vector<IntegrityFailure> failures;
    for (std::size_t i = 0; i < _columns.size(); ++i) {
        const ColumnDef& column = _columns[i];
        // A list shorter than the columns counts as absent for the rest. The conditional yields a
        // temporary, which the const reference keeps alive for this turn of the loop.
        const std::optional<FieldValue>& value = i < values.size() ? values[i] : std::nullopt;
        if (value) {
            if (!column.nullable && isNull(*value)) failures.push_back({column.fieldName, notNullable});
        } else if (inserting && column.requiredOnInsert()) {
            failures.push_back({column.fieldName, required});
        }
    }
    return failures;
}

// Names fields by their camel-case name, one per line. An empty list still gives the opening
// sentence, so check for failures before calling.
QString TableSchema::integrityMessage(const QString& textForm, const std::vector<IntegrityFailure>& failures) {
    QString message = QStringLiteral("Sorry, ") + textForm + QStringLiteral(" cannot be used for that because: \n");
    for (const IntegrityFailure& failure : failures) {
        message += QStringLiteral("• ") + failure.field + QStringLiteral(": ") + failure.message + u'\n';
    }
    return message;
}

}  // namespace vyk::db
