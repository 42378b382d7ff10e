#pragma once

// Builds database files as older versions of the application left them, from
// the upgrade step table: a table exists at version v unless a later step
// creates it, and a column exists unless a later step adds it. Written with
// the bare SQLite API, not through the layer under test.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <set>
#include <utility>

#include <sqlite3.h>

#include "data/local/pos_migrations.h"
#include "data/local/pos_tables.h"
#include "domain/log.h"

namespace vyk::db::test {

/// Runs SQL on a file directly.
class RawFile {
public:
    explicit RawFile(const QString& path) {
        EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                  SQLITE_OK);
    }
    ~RawFile() { sqlite3_close_v2(_db); }
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;

    void exec(const QString& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(_db, sql.toUtf8().constData(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (message ? message : "");
        sqlite3_free(message);
    }
    /// The first column of every row, as text ("NULL" for null).
    QStringList column(const QString& sql) {
        QStringList values;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(_db, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
            << sql.toStdString();
        while (statement && sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            values << (text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("NULL"));
        }
        sqlite3_finalize(statement);
        return values;
    }
    QString value(const QString& sql) {
        const QStringList values = column(sql);
        return values.isEmpty() ? QString() : values.front();
    }
    int version() { return value(QStringLiteral("PRAGMA user_version")).toInt(); }
    QStringList tables() {
        return column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY rowid"));
    }
    QStringList columns(const QString& table) {
        return column(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    }
    int count(const QString& table) { return value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }

private:
    sqlite3* _db = nullptr;
};

/// The tables and columns a file had at `version`, as the step table tells.
inline std::vector<std::pair<const TableSchema*, std::vector<ColumnDef>>> schemaAt(int version) {
    std::set<QString> laterTables;
    std::set<std::pair<QString, QString>> laterColumns;
    for (const MigrationStep& step : PosMigrations::steps()) {
        if (step.version <= version) continue;
        for (const MigrationAction& action : step.actions) {
            if (action.kind == MigrationAction::Kind::CreateTable) laterTables.insert(action.table->sqlName());
            if (action.kind == MigrationAction::Kind::AddColumn) {
                laterColumns.insert({action.table->sqlName(), action.column});
            }
        }
    }
    std::vector<std::pair<const TableSchema*, std::vector<ColumnDef>>> result;
    for (const TableSchema* table : posSchemaTables()) {
        if (laterTables.count(table->sqlName())) continue;
        std::vector<ColumnDef> columns;
        for (const ColumnDef& column : table->columns()) {
            if (!laterColumns.count({table->sqlName(), column.sqlName})) columns.push_back(column);
        }
        result.emplace_back(table, std::move(columns));
    }
    return result;
}

/// Writes a file at `version` with the tables of that version.
inline void buildFixture(const QString& path, int version) {
    RawFile file(path);
    for (const auto& [table, columns] : schemaAt(version)) {
        QStringList keys;
        for (int index : table->primaryKey()) keys << table->columns()[index].sqlName;
        const TableSchema old(table->sqlName(), table->rowClassName(), table->companionClassName(), columns, keys,
                              table->companionHasRowid());
        file.exec(old.createTableSql());
    }
    file.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

/// Keeps the warnings written while it lives.
class LogCapture {
public:
    struct Record {
        log::Level level;
        QString tag;
        QString message;
        QString error;
    };
    LogCapture() {
        records().clear();
        log::setSink(&sink);
    }
    ~LogCapture() { log::setSink(nullptr); }
    static std::vector<Record>& records() {
        static std::vector<Record> all;
        return all;
    }
    QStringList warnings() const {
        QStringList result;
        for (const Record& r : records()) {
            if (r.level == log::Level::Warn) result << r.tag + u' ' + r.message;
        }
        return result;
    }

private:
    static void sink(log::Level level, const QString& tag, const QString& message, const QString& error) {
        records().push_back({level, tag, message, error});
    }
};

}  // namespace vyk::db::test
