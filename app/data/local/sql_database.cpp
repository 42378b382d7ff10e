/*
 * Runs SQL on one SQLite connection, which opens on first use, and keeps track of what the writes
 * changed. Queries and writes go through Statement, which borrows a prepared statement from the
 * cache in prepare and gives it back when it ends. After a write, tableChanged raises the table's
 * count and either notifies the watchers at once or, inside a transaction, keeps the table in the
 * innermost level until the outermost commit. Writers on a shared file coordinate through
 * WriteTurns: takeTurn comes before the write lock is asked for, lockWaitEnded after a possible
 * wait, and lockReleased once the write is over.
 */
#include "data/local/sql_database.h"

#include <QDir>
#include <algorithm>
#include <cstring>
#include <QFileInfo>
#include <thread>

#include <sqlite3.h>

#include "data/local/sql_unicode_lower.h"
#include "data/local/wal_checkpointer.h"
#include "data/local/write_turns.h"
#include "domain/log.h"

namespace vyk::db {

namespace {

constexpr qsizetype kStatementCacheLimit = 256;
/// Rowids listed per tracked table; past that many the older half is cut (a
/// reader that far behind loads the table again anyway).
constexpr std::size_t kRowJournalLimit = 4096;

}  // namespace

struct SqlDatabase::Watcher {
    QSet<QString> tables;
    std::function<void()> rerun;
    // Cleared on cancel, because a round of notifyWatchers works on a copy of the list and may
    // still hold a watcher cancelled meanwhile.
    bool active = true;
};

struct SqlDatabase::WatchRegistry {
    std::vector<std::shared_ptr<Watcher>> watchers;
};

/// A prepared statement in use: bound, stepped, and reset (cached) or
/// finalised (one-off) when it goes out of scope.
class SqlDatabase::Statement {
public:
    Statement(SqlDatabase& database, const QString& sql) : _database(database), _db(database.connection()), _sql(sql) {
        _statement = database.prepare(sql, _cached);
        // The count of hooked rows starts again with each statement, because tableChanged compares
        // it with sqlite3_changes64, which covers a single statement too.
        database._rowsHooked = 0;
        // A write outside a transaction takes the write lock for itself.
        _ownWrite = sqlite3_get_autocommit(_db) && !sqlite3_stmt_readonly(_statement);
    }
    ~Statement() {
        if (_cached) {
            // A statement left in the middle of its rows would stay busy, and prepare would not
            // hand it out again. The bindings are cleared separately, as a reset keeps them.
            sqlite3_reset(_statement);
            sqlite3_clear_bindings(_statement);
        } else {
            sqlite3_finalize(_statement);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return _statement; }

    void bind(const std::vector<SqlValue>& args, int first = 1) {
        const int expected = sqlite3_bind_parameter_count(_statement);
        // SQLite reads an unbound placeholder as NULL, so too few arguments would go unnoticed.
        // The check is skipped when binding starts at a later position, as args then cover only
        // part of the placeholders.
        if (first == 1 && static_cast<int>(args.size()) != expected) {
            throw SqlError(SQLITE_RANGE, SQLITE_RANGE,
                           QStringLiteral("%1 arguments given for %2 placeholders, while running: %3")
                               .arg(args.size())
                               .arg(expected)
                               .arg(_sql));
        }
        for (std::size_t i = 0; i < args.size(); ++i) bindValue(_statement, first + static_cast<int>(i), args[i]);
    }

    /// True while a row is available.
    bool step() {
        if (_ownWrite && !_stepped) _database.takeTurn();
        _stepped = true;
        const int rc = sqlite3_step(_statement);
        _database.lockWaitEnded();
        // After a row the statement is still running and may hold its lock, so lockReleased waits
        // for the end or an error.
        if (rc == SQLITE_ROW) return true;
        if (_ownWrite) _database.lockReleased();
        if (rc == SQLITE_DONE) return false;
        throw SqlError::fromCode(rc, _db, _sql);
    }

    void run() {
        while (step()) {
        }
    }

private:
    SqlDatabase& _database;
    sqlite3* _db;
    QString _sql;
    sqlite3_stmt* _statement = nullptr;
    bool _cached = false;
    bool _ownWrite = false;
    bool _stepped = false;
};

SqlDatabase::SqlDatabase(QString path) : _path(std::move(path)), _watchers(std::make_shared<WatchRegistry>()) {}

SqlDatabase::~SqlDatabase() {
    closeConnection();
}

void SqlDatabase::open() {
    connection();
}

// Sets how long onBusy keeps trying, and makes this connection claim a turn when it finds the
// database locked, instead of giving way in takeTurn.
void SqlDatabase::waitFirstForLock(std::chrono::milliseconds limit) {
    _busyLimit = limit;
    _waitsFirst = true;
}

sqlite3* SqlDatabase::connection() {
    switch (_state) {
        case State::Open:
        // SQL that prepareSchema runs through this class comes back here, so while opening it must
        // get the handle and not start a second opening.
        case State::Opening:
            return _db;
        case State::Failed:
            // A failed opening is not tried again: later uses throw the same exception.
            std::rethrow_exception(_failure);
        case State::Closed:
            break;
    }
    _state = State::Opening;
    try {
        openFile();
        prepareSchema();
        _state = State::Open;
    } catch (...) {
        _failure = std::current_exception();
        _state = State::Failed;
        // Levels begun while the schema was being prepared mean nothing once the connection is
        // closed.
        _levels.clear();
        closeConnection();
        throw;
    }
    return _db;
}

void SqlDatabase::openFile() {
    const QFileInfo file(_path);
    // A path with a leading colon, such as :memory:, names no file on disk, so no folder is made
    // for it.
    if (!_path.startsWith(u':') && !QDir().mkpath(file.absolutePath())) {
        throw SqlError(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                       QStringLiteral("Cannot create the folder of the database file %1").arg(_path));
    }
    const int rc = sqlite3_open_v2(_path.toUtf8().constData(), &_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The error is built from the handle, so this comes before the close. SQLite usually
        // supplies a handle even when opening fails, and it must be closed as well.
        SqlError error = SqlError::fromCode(rc, _db, QStringLiteral("open ") + _path);
        sqlite3_close_v2(_db);
        _db = nullptr;
        throw error;
    }
    sqlite3_extended_result_codes(_db, 1);
    if (isSharedFile()) _turns = WriteTurns::of(_path);
    // The callbacks get this object's address, so it must not move while the connection is open.
    sqlite3_busy_handler(_db, &SqlDatabase::onBusy, this);
    sqlite3_update_hook(_db, &SqlDatabase::onRowWritten, this);
    registerUnicodeLower(_db);
}

void SqlDatabase::copyLogInBackground() {
    if (_checkpointer || !_db || !isSharedFile()) return;
    _checkpointer = std::make_unique<WalCheckpointer>(_path);
    _checkpointer->serve(_db);
}

void SqlDatabase::closeConnection() {
    // The worker's connection goes first: the last one to close copies the
    // rest of the log and removes it, and that is this one.
    _checkpointer.reset();
    for (sqlite3_stmt* statement : std::as_const(_statements)) sqlite3_finalize(statement);
    _statements.clear();
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
    lockWaitEnded();
}

sqlite3_stmt* SqlDatabase::prepare(const QString& sql, bool& cached) {
    sqlite3* db = connection();
    if (sqlite3_stmt* statement = _statements.value(sql)) {
        // The cached statement may be in the middle of its rows, for instance when an onRow
        // callback runs the same query. Resetting it would break the outer loop, so a second one
        // is prepared, and since the text is already in the cache, that one is finalised after
        // use.
        if (!sqlite3_stmt_busy(statement)) {
            cached = true;
            return statement;
        }
    }
    sqlite3_stmt* statement = nullptr;
    const char16_t* tail = nullptr;
    const int rc = sqlite3_prepare16_v3(db, sql.utf16(), static_cast<int>(sql.size() * 2), SQLITE_PREPARE_PERSISTENT,
                                        &statement, reinterpret_cast<const void**>(&tail));
    lockWaitEnded();
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw SqlError::fromCode(rc, db, sql);
    }
    if (!statement) throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("No statement in: ") + sql);
    // The tail points just past the first statement. After "SELECT 1; " only a space is left,
    // which is accepted, whereas "SELECT 1; SELECT 2" throws, because the second part would
    // otherwise be skipped silently.
    const auto consumed = tail ? static_cast<qsizetype>(tail - reinterpret_cast<const char16_t*>(sql.utf16())) : 0;
    if (!QStringView(sql).mid(consumed).trimmed().isEmpty()) {
        sqlite3_finalize(statement);
        throw SqlError(SQLITE_MISUSE, SQLITE_MISUSE, QStringLiteral("More than one statement in: ") + sql);
    }
    cached = !_statements.contains(sql);
    if (cached) {
        if (_statements.size() >= kStatementCacheLimit) {
            // Statements built from varying text (lists of different lengths)
            // must not pile up: start the cache afresh, keeping those in use.
            for (auto it = _statements.begin(); it != _statements.end();) {
                if (sqlite3_stmt_busy(it.value())) {
                    ++it;
                } else {
                    sqlite3_finalize(it.value());
                    it = _statements.erase(it);
                }
            }
        }
        _statements.insert(sql, statement);
    }
    return statement;
}

// Lists the columns in schema order, so that column i of the result can be read with the kind of
// schema column i.
void SqlDatabase::selectRows(const SqlTable& table, const SelectQuery& query,
                             const std::function<void(std::vector<FieldValue>&)>& onRow) {
    const TableSchema& schema = table.schema();
    QString sql = QStringLiteral("SELECT ");
    for (std::size_t i = 0; i < schema.columns().size(); ++i) {
        if (i) sql += QStringLiteral(", ");
        sql += table.column(static_cast<int>(i)).sql();
    }
    sql += QStringLiteral(" FROM ") + quoteIdentifier(table.sqlName());
    if (!table.alias().isEmpty()) sql += QStringLiteral(" AS ") + quoteIdentifier(table.alias());
    std::vector<SqlValue> args;
    if (query.where && !query.where->isEmpty()) {
        sql += QStringLiteral(" WHERE ") + query.where->sql();
        args = query.where->args();
    }
    if (!query.orderBy.empty()) {
        sql += QStringLiteral(" ORDER BY ");
        for (std::size_t i = 0; i < query.orderBy.size(); ++i) {
            if (i) sql += QStringLiteral(", ");
            sql +=
                query.orderBy[i].sql + (query.orderBy[i].descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
    }
    if (query.limit || query.offset) {
        sql += QStringLiteral(" LIMIT ?");
        // SQLite takes OFFSET only after LIMIT, and a negative limit means none. An offset of 20
        // alone thus binds -1 and 20, after the arguments of the WHERE part.
        args.emplace_back(query.limit.value_or(-1));
        if (query.offset) {
            sql += QStringLiteral(" OFFSET ?");
            args.emplace_back(*query.offset);
        }
    }

    Statement statement(*this, sql);
    statement.bind(args);
    const auto& columns = schema.columns();
    std::vector<FieldValue> values;
    while (statement.step()) {
        // onRow gets the vector by reference and may move it away, so it is sized anew for each
        // row.
        values.resize(columns.size());
        for (std::size_t i = 0; i < columns.size(); ++i) {
            values[i] = readColumn(statement.get(), static_cast<int>(i), columns[i].kind);
        }
        onRow(values);
    }
}

const QString& SqlDatabase::insertSql(const SqlTable& table, const ChangeValues& values, WriteMode mode) {
    const TableSchema& schema = table.schema();
    // Bit 0 stands for the rowid and bit i + 1 for column i: without a rowid and with columns 0
    // and 2 present, the mask is 2 + 8 = 10.
    std::uint64_t mask = values.rowid ? 1 : 0;
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        if (values.values[i]) mask |= std::uint64_t(1) << (i + 1);
    }
    const InsertKey key{&schema, static_cast<int>(mode), mask};
    if (auto it = _insertSql.find(key); it != _insertSql.end()) return it->second;

    QStringList names;
    QStringList placeholders;
    if (values.rowid) {
        names << QStringLiteral("\"rowid\"");
        placeholders << QStringLiteral("?");
    }
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        if (!values.values[i]) continue;
        names << quoteIdentifier(schema.columns()[i].sqlName);
        placeholders << QStringLiteral("?");
    }
    QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(schema.sqlName());
    // An empty column list is not valid SQL, so an insert with nothing present takes the defaults,
    // and gets no conflict part either.
    if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
               placeholders.join(QStringLiteral(", ")) + u')';
    }
    if (mode == WriteMode::InsertOrUpdate && !names.isEmpty()) {
        // The update part assigns every present member from the row that was
        // to be inserted, addressed by the alias "excluded".
        const SqlTable excluded = table.createAlias(QStringLiteral("excluded"));
        QStringList keys;
        for (const Column& column : table.primaryKeyColumns()) keys << quoteIdentifier(column.sqlName());
        QStringList assignments;
        for (std::size_t i = 0; i < values.values.size(); ++i) {
            // Absent members are left out, so on a conflict the stored row keeps its values in
            // those columns.
            if (!values.values[i]) continue;
            assignments << quoteIdentifier(schema.columns()[i].sqlName) + QStringLiteral(" = ") +
                               excluded.column(static_cast<int>(i)).sql();
        }
        sql += QStringLiteral(" ON CONFLICT (") + keys.join(QStringLiteral(", ")) + QStringLiteral(") DO UPDATE SET ") +
               assignments.join(QStringLiteral(", "));
    }
    return _insertSql.emplace(key, sql).first->second;
}

// The arguments are collected in the order in which the SQL names them: the rowid, the present
// columns in schema order, then those of the condition. insertSql builds its placeholders in the
// same order, so the two must change together.
std::int64_t SqlDatabase::writeValues(const SqlTable& table, const ChangeValues& values, WriteMode mode,
                                      const SqlExpr* where) {
    const TableSchema& schema = table.schema();
    std::vector<SqlValue> args;
    args.reserve(values.values.size() + 1);
    if (values.rowid) args.emplace_back(*values.rowid);
    for (std::size_t i = 0; i < values.values.size(); ++i) {
        if (values.values[i]) args.push_back(toSqlValue(schema.columns()[i].kind, *values.values[i]));
    }

    std::int64_t result = 0;
    if (mode == WriteMode::Update) {
        // With nothing to set the SQL would be invalid, so no row is touched and no change is
        // reported.
        if (args.empty()) return 0;
        QStringList assignments;
        if (values.rowid) assignments << QStringLiteral("\"rowid\" = ?");
        for (std::size_t i = 0; i < values.values.size(); ++i) {
            if (values.values[i]) assignments << quoteIdentifier(schema.columns()[i].sqlName) + QStringLiteral(" = ?");
        }
        QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(schema.sqlName());
        if (!table.alias().isEmpty()) sql += QStringLiteral(" AS ") + quoteIdentifier(table.alias());
        sql += QStringLiteral(" SET ") + assignments.join(QStringLiteral(", "));
        if (where && !where->isEmpty()) {
            sql += QStringLiteral(" WHERE ") + where->sql();
            args.insert(args.end(), where->args().begin(), where->args().end());
        }
        // The statement's scope ends with this branch, so it is reset before tableChanged lets
        // watchers run their queries.
        Statement statement(*this, sql);
        statement.bind(args);
        statement.run();
        result = sqlite3_changes64(_db);
    } else {
        const QString& sql = insertSql(table, values, mode);
        Statement statement(*this, sql);
        statement.bind(args);
        statement.run();
        result = sqlite3_last_insert_rowid(_db);
    }
    tableChanged(schema.sqlName());
    return result;
}

std::int64_t SqlDatabase::deleteWhere(const SqlTable& table, const std::optional<SqlExpr>& where) {
    QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table.sqlName());
    if (!table.alias().isEmpty()) sql += QStringLiteral(" AS ") + quoteIdentifier(table.alias());
    std::vector<SqlValue> args;
    if (where && !where->isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where->sql();
        args = where->args();
    }
    Statement statement(*this, sql);
    statement.bind(args);
    statement.run();
    // Read before tableChanged, since a watcher may write and so replace the count.
    const std::int64_t changed = sqlite3_changes64(_db);
    tableChanged(table.sqlName());
    return changed;
}

void SqlDatabase::runOnce(const QString& key, const std::function<void()>& setUp) {
    if (_ranOnce.contains(key)) return;
    setUp();
    // A rollback could undo a set-up made inside a transaction, so that one is not remembered and
    // runs again at the next call; setUp must allow for being repeated. One that throws is not
    // remembered either.
    if (!inTransaction()) _ranOnce.insert(key);
}

// Reports no table as changed, so SQL that writes watched tables belongs in rawUpdate or needs
// changedElsewhere after it.
void SqlDatabase::execute(const QString& sql, const std::vector<SqlValue>& args) {
    Statement statement(*this, sql);
    statement.bind(args);
    statement.run();
}

std::vector<ResultRow> SqlDatabase::rawSelect(const QString& sql, const std::vector<SqlValue>& args) {
    Statement statement(*this, sql);
    statement.bind(args);
    const int count = sqlite3_column_count(statement.get());
    auto names = std::make_shared<QStringList>();
    for (int i = 0; i < count; ++i) {
        names->append(QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(statement.get(), i))));
    }
    std::shared_ptr<const QStringList> shared = names;
    std::vector<ResultRow> rows;
    while (statement.step()) {
        std::vector<SqlValue> values;
        values.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) values.push_back(readSqlValue(statement.get(), i));
        rows.emplace_back(shared, std::move(values));
    }
    return rows;
}

std::int64_t SqlDatabase::rawUpdate(const QString& sql, const std::vector<SqlValue>& args, const QStringList& tables,
                                    UpdateKind) {
    execute(sql, args);
    const std::int64_t changed = sqlite3_changes64(_db);
    // Outside a transaction each table sends its own notice, so a watch on two of them reruns
    // twice; inside one, the notices are merged until the commit.
    for (const QString& table : tables) tableChanged(table);
    return changed;
}

void SqlDatabase::changedElsewhere(const QStringList& tables) {
    for (const QString& table : tables) tableChanged(table);
}

Observable<std::vector<ResultRow>> SqlDatabase::watchRaw(const QString& sql, const std::vector<SqlValue>& args,
                                                         const QStringList& readsFrom) {
    return watchQuery<std::vector<ResultRow>>(readsFrom, [this, sql, args] { return rawSelect(sql, args); });
}

std::int64_t SqlDatabase::lastInsertRowid() {
    return sqlite3_last_insert_rowid(connection());
}

// ---- changed rows ----

void SqlDatabase::trackChangedRows(const QString& table) {
    for (const RowJournal& journal : _rowJournals)
        if (journal.table == table) return;
    // Earlier writes were not recorded, so knownFrom starts at the present count. If that is 7, a
    // reader at 6 gets nullopt and one at 7 gets the rows written from here on.
    _rowJournals.push_back(RowJournal{table, table.toUtf8(), _changeCounts.value(table), {}});
}

// SQLite calls this in the middle of a step, when the connection must not be used for other SQL,
// so it only notes the rowid.
void SqlDatabase::onRowWritten(void* database, int, const char*, const char* table, long long rowid) {
    auto* self = static_cast<SqlDatabase*>(database);
    ++self->_rowsHooked;
    for (RowJournal& journal : self->_rowJournals) {
        if (std::strcmp(journal.utf8Name.constData(), table) != 0) continue;
        // tableChanged raises the count only after the statement has run. At a count of 7 the rows
        // are tagged 8, so a reader that last read at 7 finds them.
        const std::uint64_t tag = self->_changeCounts.value(journal.table) + 1;
        if (journal.rows.size() >= kRowJournalLimit) {
            // The older half goes: readers that kept up with the recent
            // writes still learn which rows changed; only those further
            // behind read the whole table again.
            const auto kept = journal.rows.begin() + static_cast<std::ptrdiff_t>(kRowJournalLimit / 2);
            // At 4096 rows the first 2048 go. If the last of those is tagged 30, readers at 30 or
            // later miss nothing, as they ask only for higher tags.
            journal.knownFrom = std::max(journal.knownFrom, std::prev(kept)->first);
            journal.rows.erase(journal.rows.begin(), kept);
        }
        journal.rows.emplace_back(tag, rowid);
    }
}

// Gives the rowids written after the count since, sorted and without repeats, or nullopt when the
// table is not tracked or the journal does not reach back that far. A listed row may be gone, as
// the hook reports deletes too.
std::optional<std::vector<std::int64_t>> SqlDatabase::changedRowids(const QString& table, std::uint64_t since) const {
    for (const RowJournal& journal : _rowJournals) {
        if (journal.table != table) continue;
        if (since < journal.knownFrom) return std::nullopt;
        std::vector<std::int64_t> rowids;
        for (const auto& [tag, rowid] : journal.rows)
            if (tag > since) rowids.push_back(rowid);
        std::sort(rowids.begin(), rowids.end());
        rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
        return rowids;
    }
    return std::nullopt;
}

void SqlDatabase::throwTooManyRows(const SqlTable& table) {
    throw SqlError(SqlError::kTooManyRows, 0,
                   QStringLiteral("Expected at most one row from %1, found more").arg(table.sqlName()));
}

// ---- watchers ----

void SqlDatabase::tableChanged(const QString& table) {
    for (RowJournal& journal : _rowJournals) {
        // SQLite names no row of a delete it runs as a truncation: readers
        // must read the whole table again.
        if (journal.table == table && sqlite3_changes64(_db) > _rowsHooked) {
            // Deleting 3 rows this way gives 3 changes but 0 hooked rows. At a count of 7,
            // knownFrom becomes 8, so a reader at 7 gets nullopt, and after reading again at 8 it
            // can use the journal.
            journal.rows.clear();
            journal.knownFrom = _changeCounts.value(table) + 1;
        }
    }
    ++_changeCounts[table];
    if (_levels.empty()) {
        notifyWatchers({table});
    } else {
        // Held back until the outermost commit; a rollback drops the set together with its level,
        // and watchers hear nothing.
        _levels.back().insert(table);
    }
}

void SqlDatabase::notifyWatchers(const QSet<QString>& tables) {
    _pendingNotice.unite(tables);
    if (_notifying) return;  // the loop below picks them up
    _notifying = true;
    while (!_pendingNotice.isEmpty()) {
        // Taking the whole set merges notices, so a watcher of two changed tables runs once per
        // round. A rerun that writes causes another round, so it must not change its own tables
        // each time, or the loop would not end.
        const QSet<QString> changed = std::exchange(_pendingNotice, {});
        const auto watchers = _watchers->watchers;  // listeners may add or cancel watches
        for (const auto& watcher : watchers) {
            if (!watcher->active || !watcher->tables.intersects(changed)) continue;
            // One failing query must not keep the others from running, nor leave _notifying set,
            // which would hold back later notices.
            try {
                watcher->rerun();
            } catch (const std::exception& error) {
                log::warn(log::tag::db, QStringLiteral("watched query failed"), QString::fromUtf8(error.what()));
            } catch (...) {
                log::warn(log::tag::db, QStringLiteral("watched query failed"));
            }
        }
    }
    _notifying = false;
}

Subscription SqlDatabase::addWatcher(const QStringList& tables, std::function<void()> rerun) {
    auto watcher = std::make_shared<Watcher>();
    watcher->tables = QSet<QString>(tables.begin(), tables.end());
    watcher->rerun = std::move(rerun);
    _watchers->watchers.push_back(watcher);
    std::weak_ptr<WatchRegistry> registry = _watchers;
    std::weak_ptr<Watcher> weak = watcher;
    // Holds only weak pointers, so cancelling after the database is gone does nothing.
    return Subscription([registry, weak] {
        auto watcher = weak.lock();
        if (!watcher) return;
        watcher->active = false;
        if (auto live = registry.lock()) std::erase(live->watchers, watcher);
    });
}

// ---- transactions ----

void SqlDatabase::runControl(const QString& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(connection(), sql.toUtf8().constData(), nullptr, nullptr, &message);
    lockWaitEnded();
    if (message) sqlite3_free(message);
    if (rc != SQLITE_OK) throw SqlError::fromCode(rc, _db, sql);
}

void SqlDatabase::beginLevel() {
    // Opening comes first because it sets _turns, which takeTurn reads, and may run transactions
    // of its own in prepareSchema.
    connection();
    if (_levels.empty()) {
        // The write lock is taken at once (waiting for another connection's
        // transaction to end): a transaction that read first could otherwise
        // not write after another connection's commit, and would fail.
        takeTurn();
        try {
            runControl(QStringLiteral("BEGIN IMMEDIATE"));
        } catch (const SqlError& error) {
            if (error.code() != SQLITE_BUSY) throw;
            throw SqlError(error.code(), error.extendedCode(),
                           QStringLiteral("Another connection kept the database locked for more than %1 s (%2)")
                               .arg(QString::number(static_cast<double>(_busyLimit.count()) / 1000.0))
                               .arg(error.message()));
        }
    } else {
        // The number is the depth before the new level is added: the first nested level is
        // vyk_level_1, which commitLevel and rollbackLevel find again as depth 2 - 1.
        runControl(QStringLiteral("SAVEPOINT vyk_level_%1").arg(_levels.size()));
    }
    _levels.emplace_back();
}

// Ends the innermost level even when it fails: once this has thrown, the level is already gone and
// the caller must not roll it back again.
void SqlDatabase::commitLevel() {
    const std::size_t depth = _levels.size();
    if (sqlite3_get_autocommit(_db)) {
        // SQLite itself rolled the whole transaction back after an error the
        // body caught: nothing of it can be committed.
        _levels.pop_back();
        if (depth == 1) lockReleased();
        throw SqlError(SQLITE_ABORT, SQLITE_ABORT,
                       QStringLiteral("The transaction was rolled back by SQLite before it could be committed"));
    }
    if (depth > 1) {
        const QString name = QStringLiteral("vyk_level_%1").arg(depth - 1);
        try {
            runControl(QStringLiteral("RELEASE ") + name);
        } catch (...) {
            rollbackLevel();
            throw;
        }
        QSet<QString> changed = std::move(_levels.back());
        _levels.pop_back();
        _levels.back().unite(changed);
        return;
    }
    try {
        runControl(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackLevel();
        throw;
    }
    // The turn is passed on and the level removed before watchers run, so a write made by one of
    // them is not taken for part of this transaction.
    lockReleased();
    const QSet<QString> changed = std::move(_levels.back());
    _levels.pop_back();
    if (!changed.isEmpty()) notifyWatchers(changed);
}

// Errors from the rollback are logged and not thrown, so they do not replace the failure that led
// here.
void SqlDatabase::rollbackLevel() {
    const std::size_t depth = _levels.size();
    _levels.pop_back();
    if (!_db || sqlite3_get_autocommit(_db)) {
        if (depth == 1) lockReleased();
        return;  // nothing left to roll back
    }
    try {
        if (depth > 1) {
            const QString name = QStringLiteral("vyk_level_%1").arg(depth - 1);
            runControl(QStringLiteral("ROLLBACK TO ") + name);
            // ROLLBACK TO undoes the work but leaves the savepoint in place, so it has to be
            // released as well.
            runControl(QStringLiteral("RELEASE ") + name);
        } else {
            runControl(QStringLiteral("ROLLBACK"));
        }
    } catch (const std::exception& error) {
        log::warn(log::tag::db, QStringLiteral("rollback failed"), QString::fromUtf8(error.what()));
    }
    if (depth == 1) lockReleased();
}

// ---- waiting for the write lock ----

int SqlDatabase::onBusy(void* database, int count) {
    auto* self = static_cast<SqlDatabase*>(database);
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts its calls for one lock from 0, so 0 marks a new wait and starts the clock.
    if (count == 0) self->_busySince = now;
    if (self->_waitsFirst && self->_turns && !self->_claimed) {
        self->_turns->claim();
        self->_claimed = true;
    }
    const auto waited = now - self->_busySince;
    // Returning 0 makes SQLite give up with SQLITE_BUSY, while 1 makes it try again.
    if (waited >= self->_busyLimit) return 0;
    // The last wait is cut to the time left: with a limit of 1000 ms and 990 ms gone, it is at
    // most 10 ms.
    const auto slice = std::min<std::chrono::steady_clock::duration>(WriteTurns::kSlice, self->_busyLimit - waited);
    if (self->_turns) {
        self->_turns->awaitRelease(slice);
    } else {
        std::this_thread::sleep_for(slice);
    }
    return 1;
}

void SqlDatabase::takeTurn() {
    // Must come before the write lock is asked for, as giving way while holding it would only
    // block the others.
    if (_turns && !_waitsFirst) _turns->giveWay(kGiveWayLimit);
}

// Called after SQLite calls that may have waited, whether they got the lock or not, so that a
// claim does not outlast its wait.
void SqlDatabase::lockWaitEnded() {
    if (!_claimed) return;
    _claimed = false;
    _turns->unclaim();
}

// Called when a write of its own or the outermost level ends, not for nested levels, whose
// transaction still holds the lock.
void SqlDatabase::lockReleased() {
    if (_turns) _turns->released();
}

}  // namespace vyk::db
